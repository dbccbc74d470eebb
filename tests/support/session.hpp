// Whole sessions of the window program in the headless backend.
#pragma once

#include <functional>

#include "core/run_result.hpp"
#include "core/run_session.hpp"
#include "mainscreen/screen_state.hpp"

namespace testsupport {

// A session as the window program starts it, with the start parameter file named.
core::RunSession NewSession();

// What the window program keeps while it runs, as the whole-session helpers below run it.
struct Window {
    core::RunSession session;
    mainscreen::ScreenState screen;
};
// The window of the current test: StartMainScreen starts it anew.
Window& TheWindow();

// The screen as start-up leaves it before the command loop: graphics open, main screen drawn, the
// start parameter file loaded. Use it inside a WorkDir. `queue` runs right after the backend's reset,
// for scripts that start-up itself meets.
void StartMainScreen(const std::function<void()>& queue = {});

// Runs the command loop over the script queued so far, followed by a click on EXIT.
void RunCommands();
// Runs the command loop over the script queued so far, and nothing more.
void CommandLoop();
// The execute button's run in the test's window.
const core::RunResult& ExecuteRun();

// Parts of the test's window.
core::RunSession& WindowSession();
core::Parameters& WindowParameters();
mainscreen::ScreenState& WindowScreen();
// The spots of the window's last run, as the readout numbers them: how many (0 before any run or
// after a load), and spot n (1..).
int SpotCount();
const core::Spot& SpotOf(int number);

}  // namespace testsupport
