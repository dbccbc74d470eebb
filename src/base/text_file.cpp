#include "base/text_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/dos_path.hpp"
#include "base/error_stop.hpp"

namespace base {
namespace {

// Keeps the first failure of a file that keeps its problems.
void Keep(TextFile& file, int osError, const char* what, const char* reason = nullptr) {
    if (file.problem.Failed()) return;
    const int code = osError > 0 ? osError : EIO;
    file.problem = {code, what, file.name, reason ? reason : std::strerror(code)};
}

// The register of temporary files, by absolute host path (the working directory may change
// between tests; the program itself never changes it). Runs on other threads write files too, so
// it is held only under its lock.
std::vector<std::string>& TemporaryFiles() {
    static std::vector<std::string> files;
    return files;
}
std::mutex& TemporaryFilesLock() {
    static std::mutex lock;
    return lock;
}

// True when a component of `path` is "." or "..".
bool HasDotComponent(std::string_view path) {
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..") return true;
        start = end + 1;
    }
    return false;
}

std::string RegisterKey(const std::string& hostPath) {
    std::string key;
    if (hostPath.empty() || hostPath.front() != '/') {
        key.assign(PATH_MAX, '\0');
        if (::getcwd(key.data(), key.size()) == nullptr) return hostPath;
        key.resize(std::strlen(key.c_str()));
        if (key.back() != '/') key += '/';
    }
    key += hostPath;
    return HasDotComponent(key) ? std::filesystem::path(key).lexically_normal().string() : key;
}

// Adds `key` to the register; its lock is held.
void RegisterLocked(const std::string& key) {
    std::vector<std::string>& files = TemporaryFiles();  // made before the hook, so it outlives it
    static bool exitHookInstalled = false;
    if (!exitHookInstalled) {
        exitHookInstalled = true;
        std::atexit(RemoveTemporaryFiles);
    }
    if (std::find(files.begin(), files.end(), key) == files.end()) files.push_back(key);
}

void Register(const std::string& hostPath) {
    const std::string key = RegisterKey(hostPath);
    TemporaryFiles();
    const std::lock_guard<std::mutex> lock(TemporaryFilesLock());
    RegisterLocked(key);
}

// Creates `hostPath` exclusively for writing and registers it under one hold of the register's
// lock, so that a signal's cleanup, which takes the lock, finds every temporary file there is.
int CreateRegistered(const std::string& hostPath) {
    const std::string key = RegisterKey(hostPath);
    TemporaryFiles();
    const std::lock_guard<std::mutex> lock(TemporaryFilesLock());
    const int descriptor = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) RegisterLocked(key);
    return descriptor;
}

// Takes `key` off the register; its lock is held.
void ForgetLocked(const std::string& key) {
    std::vector<std::string>& files = TemporaryFiles();
    files.erase(std::remove(files.begin(), files.end(), key), files.end());
}

void ForgetKey(const std::string& key) {
    TemporaryFiles();
    const std::lock_guard<std::mutex> lock(TemporaryFilesLock());
    ForgetLocked(key);
}

void Forget(const std::string& hostPath) {
    ForgetKey(RegisterKey(hostPath));
}

// Closes the file unchecked; a temporary file not yet put in place is removed and taken off the
// register. What a file let go early needs: nothing here throws or stops the program.
void Release(TextFile& file) noexcept {
    if (file.handle) std::fclose(file.handle);
    file.handle = nullptr;
    if (file.temporary.empty()) return;
    std::remove(file.temporary.c_str());
    try {
        ForgetKey(file.temporary);  // named by its key already: nothing to allocate
    } catch (...) {
        // Left on the register, whose lock failed: removing it again at exit does no harm.
    }
    file.temporary.clear();
}

// A file written whole that fails on the way takes its temporary file with it.
void DiscardTemporary(TextFile& file) {
    if (!file.temporary.empty()) Release(file);
}

void Fail(TextFile& file, int osError, const char* what) {
    if (!file.keepsProblems) {
        DiscardTemporary(file);
        FileErrorStop(osError, what, file.name);
    }
    Keep(file, osError, what);
}

// Only regular files are read: a FIFO would block the open, a device would never end.
bool RegularFile(const std::string& hostPath, int& error, const char*& reason) {
    struct stat info {};
    errno = 0;
    if (::stat(hostPath.c_str(), &info) != 0) {
        error = errno;
        reason = nullptr;
        return false;
    }
    if (S_ISREG(info.st_mode)) return true;
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    reason = S_ISDIR(info.st_mode) ? nullptr : "not a regular file";
    return false;
}

std::atomic<int> temporaryCounter{0};

// The file a rename replaces is freed by the last close of it, and on a disk that discards freed
// blocks that close waits for the disk (a millisecond and more for a run's page). So the rename
// keeps a descriptor of the old file, and a thread of its own closes it while the program goes on.
#if defined(__EMSCRIPTEN__)
void CloseReplacedFile(int descriptor) {
    ::close(descriptor);  // the web build has no threads, and no disk to wait for
}
#else
class ReplacedFileCloser {
public:
    void Close(int descriptor) {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // A disk slower than the program must not fill the table of open files.
            if (pending_.size() >= 64) {
                ::close(descriptor);
                return;
            }
            // Descriptors already waiting mean the thread was woken for them and will take this too.
            wake = pending_.empty();
            pending_.push_back(descriptor);
            if (!started_) {
                started_ = true;
                std::thread([this] { Loop(); }).detach();
            }
        }
        if (wake) wake_.notify_one();
    }

private:
    void Loop() {
        std::vector<int> closing;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return !pending_.empty(); });
                closing.swap(pending_);
            }
            for (const int descriptor : closing) ::close(descriptor);
            closing.clear();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<int> pending_;
    bool started_ = false;
};

void CloseReplacedFile(int descriptor) {
    // Never destroyed: the thread may still wait on it while the program ends.
    static ReplacedFileCloser* closer = new ReplacedFileCloser;
    closer->Close(descriptor);
}
#endif

// Renames `from` over `to`; the file it replaces is let go by the closer thread. The page has no
// disk to wait for: there the rename is the one call.
int ReplaceFile(const std::string& from, const std::string& to) {
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
    const int old = ::open(to.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
#else
    const int old = -1;
#endif
    const int result = std::rename(from.c_str(), to.c_str());
    if (old >= 0) {
        const int error = errno;
        CloseReplacedFile(old);
        errno = error;
    }
    return result;
}

std::FILE* OpenChecked(std::string_view dosName, const char* mode, const char* what) {
    const std::string path = HostPath(dosName);
    errno = 0;
    std::FILE* handle = std::fopen(path.c_str(), mode);
    if (!handle) FileErrorStop(errno, what, dosName);
    return handle;
}

// Closes what the file had open and starts it afresh under `dosName`.
void Reset(TextFile& file, std::string_view dosName, bool writing) {
    if (file.handle) CloseTextFile(file);
    file = TextFile{};
    file.name = std::string(dosName);
    file.writing = writing;
}

// Opens a regular file for reading.
void Open(TextFile& file, std::string_view dosName, const char* what) {
    Reset(file, dosName, false);
    int error = 0;
    const char* reason = nullptr;
    if (!RegularFile(HostPath(dosName), error, reason)) {
        if (reason) RuntimeErrorStop(error, what, dosName, reason);
        FileErrorStop(error, what, dosName);
    }
    file.handle = OpenChecked(dosName, "rb", what);
}

int Peek(TextFile& file) {
    if (file.problem.Failed()) return EOF;
    errno = 0;
    const int c = std::getc(file.handle);
    if (c == EOF) {
        if (std::ferror(file.handle)) Fail(file, errno, "cannot read");
        return EOF;
    }
    std::ungetc(c, file.handle);
    return c;
}

int Get(TextFile& file) {
    if (file.problem.Failed()) return EOF;
    errno = 0;
    const int c = std::getc(file.handle);
    if (c == EOF && std::ferror(file.handle)) Fail(file, errno, "cannot read");
    return c;
}

bool IsLineEnd(int c) {
    return c == '\r' || c == '\n';
}

// Consumes one line end (CR LF, LF or CR) at the current position.
void ConsumeLineEnd(TextFile& file) {
    const int c = Get(file);
    if (c == '\r' && Peek(file) == '\n') Get(file);
    if (c != EOF) ++file.linesRead;
}

}  // namespace

TextFile::TextFile(TextFile&& other) noexcept {
    *this = std::move(other);
}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this == &other) return *this;
    Release(*this);
    // Every field: what it owns (the handle, the temporary file) leaves `other` empty-handed.
    handle = std::exchange(other.handle, nullptr);
    name = std::move(other.name);
    writing = other.writing;
    linesRead = other.linesRead;
    keepsProblems = other.keepsProblems;
    problem = std::move(other.problem);
    temporary = std::move(other.temporary);
    other.temporary.clear();
    hostTarget = std::move(other.hostTarget);
    pending = std::move(other.pending);
    durable = other.durable;
    return *this;
}

TextFile::~TextFile() {
    Release(*this);
}

std::string FileProblem::Text() const {
    std::string text = file + ": " + what;
    if (!reason.empty()) text += " (" + reason + ")";
    return text;
}

// Written whole: into a new temporary file beside the target, renamed over it by CloseTextFile.
void CreateTextFile(TextFile& file, std::string_view dosName, std::size_t knownSize) {
    const FileProblem problem = CreateWholeFile(file, dosName, knownSize);
    file.keepsProblems = false;
    file.durable = false;
    if (problem.Failed()) FileErrorStop(problem.osError, problem.what, dosName);
}
void OpenTextFile(TextFile& file, std::string_view dosName) {
    Open(file, dosName, "cannot open");
}

bool TryOpenTextFile(TextFile& file, std::string_view dosName) {
    if (OpenUserTextFile(file, dosName).Failed()) return false;
    file.keepsProblems = false;
    return true;
}

FileProblem OpenUserTextFile(TextFile& file, std::string_view dosName) {
    Reset(file, dosName, false);
    file.keepsProblems = true;
    const std::string path = HostPath(dosName);
    int error = 0;
    const char* reason = nullptr;
    if (!RegularFile(path, error, reason)) {
        Keep(file, error, "cannot open", reason);
    } else {
        errno = 0;
        file.handle = std::fopen(path.c_str(), "rb");
        if (!file.handle) Keep(file, errno, "cannot open");
    }
    return file.problem;
}

void CloseTextFile(TextFile& file) {
    if (!file.temporary.empty()) {
        const FileProblem problem = FinishWholeFile(file);
        if (problem.Failed() && !file.keepsProblems) FileErrorStop(problem.osError, problem.what, file.name);
        return;
    }
    if (!file.handle) return;
    errno = 0;
    const bool failed = std::ferror(file.handle) != 0;
    const int result = std::fclose(file.handle);
    file.handle = nullptr;
    if (failed || result != 0) Fail(file, errno, file.writing ? "cannot write" : "cannot close");
}

bool IsOpen(const TextFile& file) {
    return file.handle != nullptr;
}

void WriteText(TextFile& file, std::string_view text) {
    if (text.empty() || file.problem.Failed()) return;
    // A file written whole is handed on in pieces of at least this size, in one call each.
    constexpr std::size_t WholeFilePiece = 64 * 1024;
    if (!file.temporary.empty() && file.pending.size() + text.size() < WholeFilePiece) {
        file.pending.append(text);
        return;
    }
    if (!file.pending.empty()) {
        file.pending.append(text);
        text = file.pending;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file.handle) != text.size())
        Fail(file, errno, "cannot write");
    file.pending.clear();
}

void WriteLine(TextFile& file, std::string_view text) {
    WriteText(file, text);
    WriteText(file, "\r\n");
}

bool AtEndOfFile(TextFile& file) {
    return Peek(file) == EOF;
}

std::string ReadChars(TextFile& file, std::size_t maxLength) {
    std::string text;
    while (text.size() < maxLength) {
        const int c = Peek(file);
        if (c == EOF || IsLineEnd(c)) break;
        text.push_back(static_cast<char>(Get(file)));
    }
    return text;
}

void SkipLine(TextFile& file) {
    for (int c = Peek(file); c != EOF && !IsLineEnd(c); c = Peek(file)) Get(file);
    ConsumeLineEnd(file);
}

std::string ReadLine(TextFile& file, std::size_t maxLength) {
    std::string text = ReadChars(file, maxLength);
    SkipLine(file);
    return text;
}

std::string ReadWord(TextFile& file, std::size_t maxLength) {
    for (int c = Peek(file); c != EOF && static_cast<unsigned char>(c) <= 32; c = Peek(file)) {
        if (IsLineEnd(c)) {
            ConsumeLineEnd(file);
        } else {
            Get(file);
        }
    }
    std::string word;
    for (int c = Peek(file); c != EOF && static_cast<unsigned char>(c) > 32 && word.size() < maxLength;
         c = Peek(file))
        word.push_back(static_cast<char>(Get(file)));
    return word;
}

int LinesRead(const TextFile& file) {
    return file.linesRead;
}

FileProblem CreateWholeFile(TextFile& file, std::string_view target, std::size_t knownSize) {
    return CreateWholeHostFile(file, target, HostPath(target), knownSize);
}

FileProblem CreateWholeHostFile(TextFile& file, std::string_view name, const std::string& hostTarget,
                                std::size_t knownSize) {
    Reset(file, name, true);
    file.keepsProblems = true;
    file.hostTarget = hostTarget;
    struct stat existing {};
    const bool replacing = ::stat(file.hostTarget.c_str(), &existing) == 0;
    // A directory in the target's place is refused before anything is written.
    if (replacing && S_ISDIR(existing.st_mode)) {
        Keep(file, EISDIR, "cannot create");
        return file.problem;
    }
    // Beside the target, so that the rename stays within one file system; hidden, so that the
    // file picker never lists it; never an existing file, whoever made it. Named by its absolute
    // path, which is also its key in the register.
    const std::filesystem::path directory = std::filesystem::path(RegisterKey(file.hostTarget)).parent_path();
    static const std::string processTag = ".pelorantis-" + std::to_string(::getpid()) + "-";
    int descriptor = -1;
    for (int attempt = 1; descriptor < 0; ++attempt) {
        file.temporary = (directory / (processTag + std::to_string(++temporaryCounter))).string();
        errno = 0;
        descriptor = CreateRegistered(file.temporary);
        if (descriptor < 0 && (errno != EEXIST || attempt == 100)) {
            Keep(file, errno, "cannot create");
            file.temporary.clear();
            return file.problem;
        }
    }
    // A replaced file keeps its permissions, as it did when it was rewritten in place. The new file
    // has them already unless the old one differs from what the file-creation mask left of 0666;
    // the new file's own mode tells, where reading the mask would mean changing it for every thread.
    if (replacing && S_ISREG(existing.st_mode)) {
        struct stat created {};
        if (::fstat(descriptor, &created) != 0 || (created.st_mode & 07777) != (existing.st_mode & 07777))
            static_cast<void>(::fchmod(descriptor, existing.st_mode & 07777));
    }
#if defined(__linux__)
    // Blocks placed now are not placed again when the rename flushes the new file (ext4 does that
    // for a file renamed over another). A failure here shows again in the write.
    if (knownSize > 0) static_cast<void>(::fallocate(descriptor, 0, 0, static_cast<off_t>(knownSize)));
#else
    static_cast<void>(knownSize);
#endif
    errno = 0;
    file.handle = ::fdopen(descriptor, "wb");
    if (!file.handle) {
        Keep(file, errno, "cannot create");
        ::close(descriptor);
    }
    return file.problem;
}

FileProblem CompleteWholeFile(TextFile& file) {
    if (file.handle) {
        errno = 0;
        int error = 0;
        if (!file.pending.empty() && !file.problem.Failed() &&
            std::fwrite(file.pending.data(), 1, file.pending.size(), file.handle) != file.pending.size())
            error = errno > 0 ? errno : EIO;
        file.pending.clear();
        if (error == 0 && (std::ferror(file.handle) || std::fflush(file.handle) != 0 ||
                           (file.durable && ::fsync(::fileno(file.handle)) != 0)))
            error = errno > 0 ? errno : EIO;
        errno = 0;
        if (std::fclose(file.handle) != 0 && error == 0) error = errno > 0 ? errno : EIO;
        file.handle = nullptr;
        if (error != 0) Keep(file, error, "cannot write");
    }
    return file.problem;
}

FileProblem FinishWholeFile(TextFile& file) {
    CompleteWholeFile(file);
    if (!file.temporary.empty()) {
        errno = 0;
        if (!file.problem.Failed() && ReplaceFile(file.temporary, file.hostTarget) != 0)
            Keep(file, errno, "cannot write");
        if (file.problem.Failed()) std::remove(file.temporary.c_str());
        Forget(file.temporary);
        file.temporary.clear();
    }
    return file.problem;
}

FileProblem PutInPlaceTogether(std::span<TextFile* const> files, void (*betweenRenames)()) {
    FileProblem first;
    for (TextFile* file : files)
        if (CompleteWholeFile(*file).Failed() && !first.Failed()) first = file->problem;
    if (!first.Failed()) {
        // Under the register's lock, which the thread that ends the program on a signal takes before
        // it removes the temporary files: a signal now waits until every rename is done.
        TemporaryFiles();
        const std::lock_guard<std::mutex> lock(TemporaryFilesLock());
        bool renamed = false;
        for (TextFile* file : files) {
            if (file->temporary.empty()) continue;
            if (renamed && betweenRenames) betweenRenames();
            errno = 0;
            if (ReplaceFile(file->temporary, file->hostTarget) != 0) {
                Keep(*file, errno, "cannot write");
                first = file->problem;
                break;
            }
            ForgetLocked(file->temporary);
            file->temporary.clear();
            renamed = true;
        }
    }
    // What was not put in place is removed; its target stays as it was.
    for (TextFile* file : files) DiscardTemporary(*file);
    return first;
}

int RemoveStaleTemporaries(const std::string& hostFolder) {
    int removed = 0;
#if !defined(__EMSCRIPTEN__)
    DIR* folder = ::opendir(hostFolder.empty() ? "." : hostFolder.c_str());
    if (folder == nullptr) return 0;
    const std::string_view prefix = ".pelorantis-";
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        // .pelorantis-<process>-<number>, both in digits: nothing else is ours.
        const std::string_view rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        const auto digits = [](std::string_view part) {
            return !part.empty() && part.size() <= 9 &&
                   std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)))
            continue;
        const pid_t process = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
        // A process that exists, whoever's, may still rename its file: only one gone for good leaves
        // its files to us.
        if (process <= 0 || process == ::getpid() || ::kill(process, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        if (::unlinkat(::dirfd(folder), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(folder);
#else
    static_cast<void>(hostFolder);
#endif
    return removed;
}

int OpenRegularFile(const std::string& hostPath, int& error, const char*& reason) {
    error = 0;
    reason = nullptr;
    errno = 0;
    const int descriptor = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno > 0 ? errno : EIO;
        return -1;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) return descriptor;
    error = errno > 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (error == EINVAL) reason = "not a regular file";
    ::close(descriptor);
    return -1;
}

void WriteWholeFile(std::string_view dosName, std::string_view bytes) {
    TextFile file;
    CreateTextFile(file, dosName, bytes.size());
    WriteText(file, bytes);
    CloseTextFile(file);
}

bool FileHolds(std::string_view dosName, std::string_view bytes) {
    const int descriptor = ::open(HostPath(dosName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    bool same = false;
    if (descriptor >= 0) {
        struct stat info {};
        if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::size_t>(info.st_size) == bytes.size()) {
            std::string held(bytes.size() + 1, '\0');  // one more: a file that grew meanwhile differs
            std::size_t got = 0;
            for (ssize_t n;
                 got < held.size() && (n = ::read(descriptor, held.data() + got, held.size() - got)) > 0;)
                got += static_cast<std::size_t>(n);
            same = got == bytes.size() && std::string_view(held.data(), got) == bytes;
        }
        ::close(descriptor);
    }
    return same;
}

void WriteWholeFileIfChanged(std::string_view dosName, std::string_view bytes) {
    if (!FileHolds(dosName, bytes)) WriteWholeFile(dosName, bytes);
}

void WriteBinaryFile(std::string_view dosName, const std::uint8_t* data, std::size_t size) {
    WriteWholeFile(dosName, std::string_view(reinterpret_cast<const char*>(data), size));
}

std::vector<std::uint8_t> ReadBinaryFile(std::string_view dosName, std::size_t maxSize) {
    TextFile file;
    Open(file, dosName, "cannot open");
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[65536];
    errno = 0;
    // One byte past the bound tells a file that is too long from one that fits.
    for (std::size_t n;
         data.size() <= maxSize &&
         (n = std::fread(buffer, 1, std::min(sizeof buffer, maxSize + 1 - data.size()), file.handle)) > 0;)
        data.insert(data.end(), buffer, buffer + n);
    if (std::ferror(file.handle)) FileErrorStop(errno, "cannot read", dosName);
    // Only read, so nothing can be lost at its close: the file closes itself, unchecked.
    return data;
}

void DeleteFileChecked(std::string_view dosName) {
    const std::string path = HostPath(dosName);
    errno = 0;
    if (std::remove(path.c_str()) != 0) FileErrorStop(errno, "cannot delete", dosName);
    Forget(path);
}

void RenameFileChecked(std::string_view fromDosName, std::string_view toDosName) {
    const std::string from = HostPath(fromDosName);
    const std::string to = HostPath(toDosName);
    errno = 0;
    if (std::rename(from.c_str(), to.c_str()) != 0) FileErrorStop(errno, "cannot rename", fromDosName);
    Forget(from);
}

bool FileExists(std::string_view dosName) {
    struct stat info {};
    return ::stat(HostPath(dosName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void RegisterTemporaryFile(std::string_view dosName) {
    Register(HostPath(dosName));
}

bool IsTemporaryFile(std::string_view dosName) {
    const std::string path = HostPath(dosName);
    std::error_code error;
    const std::lock_guard<std::mutex> lock(TemporaryFilesLock());
    for (const std::string& file : TemporaryFiles())
        if (std::filesystem::equivalent(path, file, error)) return true;
    return false;
}

void RemoveTemporaryFiles() {
    // Runs at exit too: nothing here may stop the program.
    const std::lock_guard<std::mutex> lock(TemporaryFilesLock());
    for (const std::string& file : TemporaryFiles()) std::remove(file.c_str());
    TemporaryFiles().clear();
}

#if !defined(__EMSCRIPTEN__)
namespace {

// Removes the temporary files and ends the program still holding the register's lock, so that no
// other thread makes another one in between. (The page has no signals to end it.)
[[noreturn]] void RemoveTemporaryFilesAndExit(int status) {
    TemporaryFilesLock().lock();
    for (const std::string& file : TemporaryFiles()) std::remove(file.c_str());
    std::_Exit(status);
}

}  // namespace
#endif

void IgnoreFileSizeSignal() {
#if defined(SIGXFSZ)
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

FileLock::FileLock(std::string_view dosName) {
#if !defined(__EMSCRIPTEN__)
    const std::string path = HostPath(dosName);
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor < 0) return;  // no place for the lock: nothing to share it with either
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return;
    // Held by another program: wait, and say so once the wait is long enough to be noticed.
    for (int waited = 0; waited < 100; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return;
    }
    std::fprintf(stderr, "pelorantis: waiting for another program's run in this folder (%s)\n",
                 std::string(dosName).c_str());
    while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
    }
#else
    static_cast<void>(dosName);
#endif
}

FileLock::~FileLock() {
    if (descriptor >= 0) ::close(descriptor);  // the close lets the lock go
}

void RemoveTemporaryFilesOnSignals() {
#if !defined(__EMSCRIPTEN__)
    // The signals wait for a thread of their own instead of interrupting whatever runs: it may take
    // the register's lock and remove the files, which a handler may not. Blocked here, they stay
    // blocked in every thread started later.
    static sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
    if (::pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    std::thread([] {
        int signal = 0;
        while (::sigwait(&signals, &signal) != 0) {
        }
        RemoveTemporaryFilesAndExit(128 + signal);
    }).detach();
#endif
}

}  // namespace base
