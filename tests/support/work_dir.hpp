// A fresh copy of workdir/ in a temporary directory, made the current directory for one test.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct WorkDir {
    std::filesystem::path previous;
    std::filesystem::path root;

    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    // The whole content of a file under the work directory (host path, e.g. "OUTPUT/pelor.dat").
    std::string Read(const std::string& relativePath) const;
    void Write(const std::string& relativePath, const std::string& content) const;
    // The temporary files the program left behind: anything in TMP but the .keep that keeps it in
    // git, the working copies and screen strips of the working directory, and a file being written
    // whole anywhere.
    std::vector<std::string> Leftovers() const;
};

// While it lives, a write that would make a file longer than `bytes` fails with EFBIG, as on a full
// disk (permissions stop nothing when the tests run as root).
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    rlim_t previousSoft;
    void (*previousHandler)(int);
};

// Splits at CR LF; the last line's CR LF does not start another line.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace testsupport
