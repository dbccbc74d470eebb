// The window program: works in the current directory, exit status 0 after EXIT (2 outside a working
// directory, before the window opens). Its one argument is --version.
#include <cstdio>
#include <cstring>

#include "app/program.hpp"
#include "app/version.hpp"
#include "app/working_directory.hpp"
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
#if !defined(__EMSCRIPTEN__)  // the page makes its working directory before main starts
    // Told before the window opens: in a folder with none of the working directory's folders the
    // program could only open its window to fail on the first file.
    if (!app::InWorkingDirectory()) {
        std::fputs(app::NotWorkingDirectoryMessage("pelorantis").c_str(), stderr);
        return 2;
    }
    app::RemoveStaleTemporariesOfWorkingDirectory();
#endif
    base::IgnoreFileSizeSignal();
    // An error stop ends the window program with its report and code. (The page, built without
    // exception catching, ends it the same way from its host script: app/web_stop.cpp.)
    try {
        return app::RunProgram();
    } catch (const base::Stop& stop) {
        platform::Terminate(stop.code, stop.what());
    }
}
