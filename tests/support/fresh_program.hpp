// Every global of the program back to where a new process starts, for the start of every test.
#pragma once

namespace testsupport {

// The headless backend (screen closed, no script, clock at 0), the mouse driver (not yet found),
// the drawing state, the test's window (support/session.hpp), the saved regions and open message boxes and
// the register of temporary files.
void FreshProgram();

}  // namespace testsupport
