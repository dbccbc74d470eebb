// The one way the program stops on a failed file operation or a malformed number: a `Stop` thrown
// with the operation, the file and the reason. What a stop means is the entry's to say: the window
// program and the page print its report and end with its code, the batch tool reports it and what
// it had written, the Python module raises an OSError.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace base {

constexpr int MalformedNumberCode = 106;

struct Stop : std::runtime_error {
    Stop(int code, std::string_view operation, std::string_view file, std::string_view reason);

    int code;               // the exit status: the system's error number, or the program's own (106)
    std::string operation;  // what was done: "cannot create", "cannot read", ...
    std::string file;       // as the program names it
    std::string reason;     // the system's text for the code, or the program's own words
    // what(): "pelorantis: runtime error <code>: <operation> <file>: <reason>", the report.
};

// Throws the Stop.
[[noreturn]] void RuntimeErrorStop(int code, std::string_view what, std::string_view file,
                                   std::string_view reason);
// The same for an operating-system error number, whose text becomes the reason.
[[noreturn]] void FileErrorStop(int osError, std::string_view what, std::string_view file);

}  // namespace base
