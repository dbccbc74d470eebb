// The one way the program stops on a failed file operation or a malformed number: it reports the
// operation, the file and the reason, and ends with the error code as exit status.
#pragma once

#include <string_view>

namespace base {

constexpr int MalformedNumberCode = 106;

// Writes "pelorantis: runtime error <code>: <what> <file>: <reason>" and ends the program with `code`.
[[noreturn]] void RuntimeErrorStop(int code, std::string_view what, std::string_view file,
                                   std::string_view reason);
// The same for an operating-system error number, whose text becomes the reason.
[[noreturn]] void FileErrorStop(int osError, std::string_view what, std::string_view file);

}  // namespace base
