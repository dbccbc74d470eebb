// The program names its files as relative paths with backslashes that ignore letter case
// ("OUTPUT\pelor.dat", "system\pelor.hlp"). This turns such a name into a host path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Backslashes become slashes and each directory and file name is matched case-insensitively against
// what exists (an exact match first); a name that does not exist yet keeps its spelling.
std::string HostPath(std::string_view dosPath);

// The longest name the save dialog can make: 29 typed characters and ".inp".
constexpr std::size_t MaxFileNameLength = 33;

// Why `name` is not a plain file name the program writes or reads, or empty when it is one: printable
// ASCII only (no NUL or other control character, which the system would cut the name at), not
// empty, not "." or "..", without \ / or :, not starting with "." (a hidden file the picker never
// lists), and at most MaxFileNameLength characters.
std::string FileNameProblem(std::string_view name);
bool IsPlainFileName(std::string_view name);
// The name as a message can show it: characters that are not printable ASCII as \xNN.
std::string PrintableName(std::string_view name);
// A value a message echoes, as PrintableName shows it but cut to `longest` characters ("..." at the
// end), so that a value of any length makes a message of a line.
std::string EchoedValue(std::string_view value, std::size_t longest = 80);

}  // namespace base
