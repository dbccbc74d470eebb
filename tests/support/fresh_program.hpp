// Every global of the program back to where a new process starts, for the start of every test.
#pragma once

namespace testsupport {

// The headless backend (screen closed, no script, clock at 0), the indexing state, the mouse
// driver (not yet found), the drawing state, the saved regions and open message boxes, the page
// writer and the register of temporary files.
void FreshProgram();

}  // namespace testsupport
