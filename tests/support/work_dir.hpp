// Working directories for tests, and reading what the program wrote there.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// The program as a new process finds it (FreshProgram) in a fresh copy of workdir/, made the current
// directory for one test.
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
    // git and the run lock, the working copies and screen strips of the working directory, and a file being
    // written whole anywhere.
    std::vector<std::string> Leftovers() const;
    // Every regular file under the work directory with its content, by relative path.
    std::map<std::string, std::string> Files() const;
};

// A fresh empty directory made the working directory for the lifetime of the object.
struct ScratchDirectory {
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Writes a file (relative to the scratch directory) with exactly these bytes.
    void Write(const std::string& relativePath, const std::string& bytes) const;
    std::string Read(const std::string& relativePath) const;

    std::filesystem::path path;
    std::filesystem::path previous;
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
// Lines joined with CR LF, each ended by one.
std::string DosLines(const std::vector<std::string>& lines);

std::string ReadBytes(const std::filesystem::path& path);
// The lines of a CR LF file; a line end without CR, or a last line without its end, fails the test.
std::vector<std::string> ReadDosLines(const std::filesystem::path& path);

}  // namespace testsupport
