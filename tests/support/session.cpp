#include "support/session.hpp"

#include <stdexcept>
#include <string>

#include "mainscreen/command_loop.hpp"
#include "mainscreen/execute_run.hpp"
#include "mainscreen/main_screen.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "support/fresh_program.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"

namespace testsupport {

core::RunSession NewSession() {
    core::RunSession session;
    session.paramFileName = "pelor.inp";
    return session;
}

void StartMainScreen(const std::function<void()>& queue) {
    FreshProgram();
    if (queue) queue();
    ui::InitMouse();
    platform::OpenScreen();
    ui::InitGraph();
    ui::SetPointerShape(1);
    Window& window = TheWindow();
    window = {};
    mainscreen::DrawMainScreen(window.session, window.screen);
    window.session.paramFileName = "pelor.inp";
    mainscreen::LoadParametersOrNotify(window.session, window.screen, "pelor.inp");
    mainscreen::RedrawParameterPanel(window.session);
}

void RunCommands() {
    headless::Script().Click(560, 8);
    CommandLoop();
}

void CommandLoop() {
    mainscreen::CommandLoop(TheWindow().session, TheWindow().screen);
}

const core::RunResult& ExecuteRun() {
    return mainscreen::ExecuteRun(TheWindow().session, TheWindow().screen);
}

core::RunSession& WindowSession() {
    return TheWindow().session;
}
core::Parameters& WindowParameters() {
    return TheWindow().session.parameters;
}
mainscreen::ScreenState& WindowScreen() {
    return TheWindow().screen;
}

int SpotCount() {
    const std::optional<core::RunResult>& run = TheWindow().session.lastRun;
    return run ? 7 * static_cast<int>(run->vectors.size()) : 0;
}

const core::Spot& SpotOf(int number) {
    for (const core::VectorResult& vector : TheWindow().session.lastRun.value().vectors)
        for (const core::Spot& spot : vector.spots)
            if (spot.number == number) return spot;
    throw std::out_of_range("no spot " + std::to_string(number));
}

}  // namespace testsupport
