#include "support/work_dir.hpp"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/fresh_program.hpp"

namespace fs = std::filesystem;

namespace testsupport {

WorkDir::WorkDir() : previous(fs::current_path()) {
    std::random_device random;
    root = fs::temp_directory_path() / ("pelorantis-test-" + std::to_string(random()));
    fs::copy(fs::path(PELORANTIS_SOURCE_DIR) / "workdir", root, fs::copy_options::recursive);
    fs::current_path(root);
    FreshProgram();
}

WorkDir::~WorkDir() {
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

std::string WorkDir::Read(const std::string& relativePath) const {
    std::ifstream in(root / relativePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + relativePath);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WorkDir::Write(const std::string& relativePath, const std::string& content) const {
    std::ofstream out(root / relativePath, std::ios::binary);
    out << content;
}

std::vector<std::string> WorkDir::Leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string name = relative.filename().string();
        // The run lock stays: it is the folder's, not a run's.
        const bool inTmp =
            relative.begin()->string() == "TMP" && name != ".keep" && name != ".pelorantis.lock";
        const bool screenFile = relative == relative.filename() &&
                                (name == "view.tmp" || name == "tmp.tmp" || name.rfind("v_", 0) == 0);
        if (inTmp || screenFile || name.rfind(".pelorantis-", 0) == 0) found.push_back(relative.string());
    }
    // TMP itself is no leftover.
    found.erase(std::remove(found.begin(), found.end(), "TMP"), found.end());
    return found;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft = limit.rlim_cur;
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previousSoft;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::map<std::string, std::string> WorkDir::Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path());
    return files;
}

ScratchDirectory::ScratchDirectory() {
    static std::mt19937_64 random{std::random_device{}()};
    previous = fs::current_path();
    for (;;) {
        path = fs::temp_directory_path() /
               ("pelorantis-ui-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000000));
        if (fs::create_directory(path)) break;
    }
    fs::current_path(path);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
    fs::remove_all(path, ignored);
}

void ScratchDirectory::Write(const std::string& relativePath, const std::string& bytes) const {
    const fs::path file = path / relativePath;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string ScratchDirectory::Read(const std::string& relativePath) const {
    return ReadBytes(path / relativePath);
}

std::string DosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace testsupport
