#include "base/error_stop.hpp"

#include <cstring>

namespace base {
namespace {

std::string Report(int code, std::string_view operation, std::string_view file, std::string_view reason) {
    std::string message = "pelorantis: runtime error " + std::to_string(code) + ": ";
    message.append(operation).append(" ").append(file).append(": ").append(reason);
    return message;
}

}  // namespace

Stop::Stop(int code, std::string_view operation, std::string_view file, std::string_view reason)
    : std::runtime_error(Report(code, operation, file, reason)),
      code(code),
      operation(operation),
      file(file),
      reason(reason) {}

void RuntimeErrorStop(int code, std::string_view what, std::string_view file, std::string_view reason) {
    throw Stop(code, what, file, reason);
}

void FileErrorStop(int osError, std::string_view what, std::string_view file) {
    // An error without an OS code (a short read, say) still must not end with status 0.
    const int code = osError > 0 ? osError : 5;
    RuntimeErrorStop(code, what, file, std::strerror(code));
}

}  // namespace base
