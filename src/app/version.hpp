// The program's version, set in one place: the project's version in CMakeLists.txt.
#pragma once

namespace app {

constexpr const char* Version = PELORANTIS_VERSION;

}  // namespace app
