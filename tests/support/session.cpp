#include "support/session.hpp"

#include "core/indexing_state.hpp"
#include "mainscreen/command_loop.hpp"
#include "mainscreen/main_screen.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "support/fresh_program.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"

namespace testsupport {

void StartMainScreen(const std::function<void()>& queue) {
    FreshProgram();
    if (queue) queue();
    ui::InitMouse();
    platform::OpenScreen();
    ui::InitGraph();
    ui::SetPointerShape(1);
    mainscreen::InitialiseState();
    core::state.paramFileName = "pelor.inp";
    mainscreen::LoadParametersOrNotify("pelor.inp");
    mainscreen::RedrawParameterPanel();
}

void RunCommands() {
    headless::Script().Click(560, 8);
    mainscreen::CommandLoop();
}

}  // namespace testsupport
