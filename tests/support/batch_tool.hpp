// Running the batch tool as a user does, from a shell in the current directory.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

struct BatchOutcome {
    int status = -1;
    std::string output;  // standard output, and standard error unless the arguments redirect it
};

// A shell command's status and standard output.
inline BatchOutcome RunCommand(const std::string& command) {
    BatchOutcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
    const int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

// `arguments` go through the shell as written, so they may quote and redirect.
inline BatchOutcome RunBatchTool(const std::string& arguments, bool withErrors = true) {
    return RunCommand(std::string(PELORANTIS_BATCH) + " " + arguments + (withErrors ? " 2>&1" : ""));
}

}  // namespace testsupport
