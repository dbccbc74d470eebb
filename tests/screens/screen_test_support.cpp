#include "screens/screen_test_support.hpp"

#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/region_save.hpp"

namespace screentest {

void ScreenTest::SetUp() {
    dir = std::make_unique<testsupport::WorkDir>();
    ui::InitMouse();
    ui::InitGraph();
    ui::SetPointerShape(1);
    ui::ShowPointer();  // as the main screen leaves it
}

void ScreenTest::TearDown() {
    ui::SetViewPort(0, 0, 639, 479, true);
    dir.reset();
}

}  // namespace screentest
