// The window program: works in the current directory, exit status 0 after EXIT. Its one argument
// is --version.
#include <cstdio>
#include <cstring>

#include "app/program.hpp"
#include "app/version.hpp"
#include "base/error_stop.hpp"
#include "base/text_file.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("pelorantis %s\n", app::Version);
        return 0;
    }
    if (argc > 1) {
        std::fputs("pelorantis: takes no arguments but --version; it works in the current directory\n",
                   stderr);
        return 2;
    }
    base::IgnoreFileSizeSignal();
    // An error stop ends the window program with its report and code. (The page, built without
    // exception catching, ends it the same way from its host script: app/web_stop.cpp.)
    try {
        return app::RunProgram();
    } catch (const base::Stop& stop) {
        platform::Terminate(stop.code, stop.what());
    }
}
