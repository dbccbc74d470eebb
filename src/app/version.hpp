// The versions, set in one place (cmake/version.cmake): the program's own, which its screens and
// files print, and the scripting interface's (the batch tool's options and outputs, the Python
// module, the JSON and CSV).
#pragma once

namespace app {

constexpr const char* Version = PELORANTIS_VERSION;
constexpr const char* InterfaceVersion = PELORANTIS_INTERFACE_VERSION;

}  // namespace app
