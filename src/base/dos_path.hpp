// The program names its files as relative paths with backslashes that ignore letter case
// ("OUTPUT\pelor.dat", "system\pelor.hlp"). This turns such a name into a host path.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Backslashes become slashes and each directory and file name is matched case-insensitively against
// what exists (an exact match first); a name that does not exist yet keeps its spelling.
std::string HostPath(std::string_view dosPath);

// True when `name` is a plain file name: not empty, not "." or "..", and without \ / or :.
bool IsPlainFileName(std::string_view name);

}  // namespace base
