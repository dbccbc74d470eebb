#include "base/dos_path.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <vector>

namespace base {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The entry of `directory` that `name` stands for, or `name` itself when none matches.
std::string MatchEntry(const std::string& directory, const std::string& name) {
    if (name == "." || name == "..") return name;
    // The name as written almost always exists: one lookup instead of reading the directory.
    struct stat info {};
    if (::lstat((directory + name).c_str(), &info) == 0) return name;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return name;
    std::string best;
    bool exact = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (entryName == name) {
            exact = true;
            break;
        }
        // Several spellings of one name: take the first in sorted order, so the choice is stable.
        if (SameIgnoringCase(entryName, name) && (best.empty() || entryName < best)) best = entryName;
    }
    closedir(dir);
    return exact || best.empty() ? name : best;
}

}  // namespace

std::string HostPath(std::string_view dosPath) {
    std::vector<std::string> parts;
    std::string part;
    const bool absolute = !dosPath.empty() && (dosPath.front() == '\\' || dosPath.front() == '/');
    for (char c : dosPath) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));

    std::string result = absolute ? "/" : "";
    for (const std::string& name : parts) {
        const std::string matched = MatchEntry(result, name);
        result += matched;
        if (&name != &parts.back()) result += '/';
    }
    return result;
}

std::string FileNameProblem(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/:") != std::string_view::npos)
        return "is not a plain file name";
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) return "holds a control character";
        if (code > 127) return "holds a character that is not plain ASCII";
    }
    if (name.front() == '.') return "starts with a dot (a hidden file)";
    if (name.size() > MaxFileNameLength)
        return "is longer than " + std::to_string(MaxFileNameLength) + " characters";
    return {};
}

bool IsPlainFileName(std::string_view name) {
    return FileNameProblem(name).empty();
}

std::string PrintableName(std::string_view name) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code < 127) {
            shown.push_back(c);
        } else {
            shown += "\\x";
            shown.push_back(Hex[code >> 4]);
            shown.push_back(Hex[code & 15]);
        }
    }
    return shown;
}

std::string EchoedValue(std::string_view value, std::size_t longest) {
    if (value.size() <= longest) {
        std::string whole = PrintableName(value);
        if (whole.size() <= longest) return whole;
    }
    // Cut between escapes, never inside one, with room for the "...".
    std::string shown;
    for (const char c : value) {
        const std::string next = PrintableName(std::string_view(&c, 1));
        if (shown.size() + next.size() + 3 > longest) break;
        shown += next;
    }
    return shown + "...";
}

}  // namespace base
