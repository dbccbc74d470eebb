/*
 * Starts the toolkit afresh before each test and reads saved-region totals straight from ui,
 * keeping no copy.
 */
#include "ui/ui_test_support.hpp"

#include "support/fresh_program.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/region_save.hpp"

namespace uitest {

// GoogleTest calls this after construction, so the scratch member of UiFileTest already exists
// here.
void UiTest::SetUp() {
    testsupport::FreshProgram();
    ui::InitMouse();
    ui::InitGraph();
    ui::ShowPointer();
}

std::size_t UiTest::RegionsHeld() const {
    return ui::SavedRegionCount();
}
std::size_t UiTest::RegionBytesHeld() const {
    return ui::SavedRegionBytes();
}

}  // namespace uitest
