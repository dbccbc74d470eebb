#include "app/program.hpp"

#include "core/run_session.hpp"
#include "mainscreen/command_loop.hpp"
#include "mainscreen/main_screen.hpp"
#include "mainscreen/screen_state.hpp"
#include "ui/graphics_startup.hpp"
#include "ui/mouse.hpp"

namespace app {

int RunProgram() {
    core::RunSession session;
    mainscreen::ScreenState screen;
    ui::InitMouse();
    ui::StartGraphics();
    mainscreen::DrawMainScreen(session, screen);
    session.paramFileName = "pelor.inp";
    // A refused start file is shown once the main screen is there; the start values stay.
    mainscreen::LoadParametersOrNotify(session, screen, "pelor.inp");
    mainscreen::RedrawParameterPanel(session);
    mainscreen::CommandLoop(session, screen);
    ui::FadeOutPalette();
    ui::StopGraphics();
    return 0;
}

}  // namespace app
