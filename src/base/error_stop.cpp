#include "base/error_stop.hpp"

#include <cstring>
#include <string>

#include "platform/platform.hpp"

namespace base {

void RuntimeErrorStop(int code, std::string_view what, std::string_view file, std::string_view reason) {
    std::string message = "pelorantis: runtime error " + std::to_string(code) + ": ";
    message.append(what).append(" ").append(file).append(": ").append(reason);
    platform::Terminate(code, message);
}

void FileErrorStop(int osError, std::string_view what, std::string_view file) {
    // An error without an OS code (a short read, say) still must not end with status 0.
    const int code = osError > 0 ? osError : 5;
    RuntimeErrorStop(code, what, file, std::strerror(code));
}

}  // namespace base
