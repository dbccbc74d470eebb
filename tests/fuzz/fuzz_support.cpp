#include "fuzz_support.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace fuzz {
namespace {

fs::path scratch;
fs::path fuzzerDirectory;
std::set<std::string> workDirEntries;

void RemoveScratch() {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

void MakeScratchWorkDir() {
    const fs::path source = fs::path(PELORANTIS_SOURCE_DIR) / "workdir";
    for (const auto& entry : fs::recursive_directory_iterator(source))
        workDirEntries.insert(fs::relative(entry.path(), source).string());
    // In memory where there is such a file system: every file the program writes whole is synced.
    std::error_code error;
    const fs::path parent = fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                                ? fs::path("/dev/shm")
                                : fs::temp_directory_path();
    std::string pattern = (parent / "pelorantis-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fault("cannot make a scratch directory");
    scratch = pattern;
    fs::copy(source, scratch, fs::copy_options::recursive);
    std::atexit(RemoveScratch);
}

}  // namespace

Input::Input() {
    if (scratch.empty()) MakeScratchWorkDir();
    fuzzerDirectory = fs::current_path();
    fs::current_path(scratch);
    ProgramAfresh();
    std::error_code ignored;
    for (const std::string& path : FilesNotInWorkDir()) fs::remove_all(scratch / path, ignored);
}

Input::~Input() {
    fs::current_path(fuzzerDirectory);
}

void WriteFile(const std::string& relativePath, std::string_view bytes) {
    std::ofstream out(relativePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fault("cannot write " + relativePath);
}

std::string ReadFile(const std::string& relativePath) {
    std::ifstream in(relativePath, std::ios::binary);
    if (!in) Fault("cannot read " + relativePath);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(const std::string& relativePath) {
    return fs::exists(relativePath);
}

std::vector<std::string> FilesNotInWorkDir() {
    std::vector<std::string> found;
    for (auto entry = fs::recursive_directory_iterator(scratch); entry != fs::recursive_directory_iterator();
         ++entry) {
        const std::string relative = fs::relative(entry->path(), scratch).string();
        if (workDirEntries.count(relative)) continue;
        found.push_back(relative);
        if (entry->is_directory()) entry.disable_recursion_pending();
    }
    return found;
}

// One input frees far less than this; the default quarantine of 256 MB costs half the speed in
// fresh pages for nothing. ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

// Crash files land in the fuzzer's own working directory, not in the scratch directory where the
// input runs when it fails.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::string_view((*argv)[i]).starts_with("-artifact_prefix=")) return 0;
    static std::string prefix = "-artifact_prefix=" + fs::current_path().string() + "/";
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(prefix.data());
    arguments.push_back(nullptr);
    *argv = arguments.data();
    ++*argc;
    return 0;
}

void Fault(const std::string& what) {
    std::fprintf(stderr, "FAULT: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

}  // namespace fuzz
