// The program in a browser page. Its waits unwind main through ASYNCIFY, so the value main returns
// at the end would be lost: the exit status is handed to exit() instead, which also runs the exit
// hooks and tells the page that the program has ended.
#include <cstdlib>

#include "app/program.hpp"

int main() {
    std::exit(app::RunProgram());
}
