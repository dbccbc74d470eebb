#include "support/fresh_program.hpp"

#include "base/text_file.hpp"
#include "platform/headless/headless.hpp"
#include "support/session.hpp"
#include "ui/graphics.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/region_save.hpp"

namespace testsupport {

// Here rather than with the sessions, so that a fresh program starts with a fresh window too.
Window& TheWindow() {
    static Window window;
    return window;
}

void FreshProgram() {
    base::RemoveTemporaryFiles();
    ui::DiscardSavedRegions();
    ui::ForgetOpenMessageBoxes();
    TheWindow() = {};
    TheWindow().session.paramFileName = "pelor.inp";  // the window program's start file
    headless::Reset();
    ui::InitGraph();  // the drawing state as before start-up
    ui::CloseGraph();
    ui::MousePresent = false;
}

}  // namespace testsupport
