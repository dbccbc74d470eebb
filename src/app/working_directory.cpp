#include "app/working_directory.hpp"

#include <filesystem>
#include <system_error>

#include "base/dos_path.hpp"
#include "base/text_file.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* WorkingFolders[] = {"INPUT", "OUTPUT", "PS", "SYSTEM", "TMP"};

// "A", "A and B", "A, B and C".
std::string ListOf(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

// A path as a shell takes it back: as it is when it holds nothing a shell would act on, otherwise
// in single quotes.
std::string ShellWord(const std::string& path) {
    if (!path.empty() &&
        path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+.,/:@%=") ==
            std::string::npos)
        return path;
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::vector<std::string> MissingWorkingFolders() {
    std::vector<std::string> missing;
    for (const char* folder : WorkingFolders) {
        std::error_code error;
        if (!fs::is_directory(base::HostPath(folder), error)) missing.push_back(folder);
    }
    return missing;
}

bool InWorkingDirectory() {
    return MissingWorkingFolders().size() < std::size(WorkingFolders);
}

void RemoveStaleTemporariesOfWorkingDirectory() {
    for (const char* folder : WorkingFolders) base::RemoveStaleTemporaries(base::HostPath(folder));
}

TemplateDir FindTemplateDir() {
    TemplateDir found;
    // The program's own file, with every link resolved, so that ".." leads where the install put it.
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    const fs::path installed =
        error ? fs::path(PELORANTIS_DATA_FROM_BIN) / "pelorantis/workdir"
              : (program.parent_path() / PELORANTIS_DATA_FROM_BIN / "pelorantis/workdir").lexically_normal();
    found.path = installed.string();
    if (!error && fs::is_directory(installed, error)) {
        found.where = TemplateDir::Installed;
    } else if (fs::is_directory(PELORANTIS_SOURCE_TEMPLATE, error)) {
        found.where = TemplateDir::SourceTree;
        found.path = PELORANTIS_SOURCE_TEMPLATE;
    }
    return found;
}

std::string NotWorkingDirectoryMessage(std::string_view program) {
    const std::vector<std::string> missing = MissingWorkingFolders();
    std::string message = std::string(program) +
                          ": this folder is not a working directory: " + ListOf(missing) +
                          (missing.size() == 1 ? " is" : " are") + " missing";
    const TemplateDir found = FindTemplateDir();
    if (found.where == TemplateDir::Missing)
        return message + ", and the template to copy is not where the install puts it (" + found.path +
               "): install the program again, or copy workdir/ of its sources\n";
    return message + "; make one from the " +
           (found.where == TemplateDir::Installed ? "installed template" : "template in the source tree") +
           " and start " + std::string(program) + " there:\n  cp -r " + ShellWord(found.path) +
           " ~/pelorantis && cd ~/pelorantis\n";
}

}  // namespace app
