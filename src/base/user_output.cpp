#include "base/user_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "base/dos_path.hpp"

namespace base {
namespace {

std::string Reason(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + PrintableName(path) + ": " + std::strerror(error > 0 ? error : EIO);
}

// A failed write to a stream. A pipe whose reader has gone (`| head`) is said as what it is: the
// program ignores SIGPIPE, so that it can remove its temporary files and say so.
std::string StreamReason(const UserOutput& out, int error) {
    if (out.path == "-") return StandardOutputFailure(error);
    return error == EPIPE ? "cannot write " + PrintableName(out.path) + ": the pipe was closed by its reader"
                          : Reason("cannot write", out.path, error);
}

}  // namespace

std::string StandardOutputFailure(int error) {
    return error == EPIPE ? "cannot write standard output: standard output was closed"
                          : Reason("cannot write", "standard output", error);
}

std::string FinalTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(length));
        if (target.front() != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
        }
        current = target;
    }
    return current;
}

bool IsNullDevice(const struct stat& info) {
    struct stat null {};
    return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && info.st_rdev == null.st_rdev;
}

bool IsStandardOutput(const std::string& path) {
    if (path == "-") return true;
    struct stat named {};
    struct stat out {};
    if (::stat(path.c_str(), &named) != 0 || ::fstat(1, &out) != 0) return false;
    // Any number of outputs may be thrown away together.
    if (IsNullDevice(named)) return false;
    return named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

namespace {

constexpr std::size_t LargeWrite = std::size_t{64} << 10;

// Text to a pipe or a device in writes of 64 KB, not of the 4 KB stdio takes from it: a sweep to
// /dev/null made 240 write calls. `buffer` outlives the stream. A terminal stays line by line.
void BufferInLargeWrites(std::FILE* stream, char* buffer) {
    if (!::isatty(::fileno(stream))) std::setvbuf(stream, buffer, _IOFBF, LargeWrite);
}

// Closes a stream of its own, unchecked: for a stream let go early.
void ReleaseStream(UserOutput& out) noexcept {
    if (out.stream && out.ownsStream) std::fclose(out.stream);
    out.stream = nullptr;
    out.ownsStream = false;
}

}  // namespace

UserOutput::UserOutput(UserOutput&& other) noexcept {
    *this = std::move(other);
}

UserOutput& UserOutput::operator=(UserOutput&& other) noexcept {
    if (this == &other) return *this;
    ReleaseStream(*this);
    path = std::move(other.path);
    file = std::move(other.file);
    stream = std::exchange(other.stream, nullptr);
    ownsStream = std::exchange(other.ownsStream, false);
    buffer = std::move(other.buffer);
    problem = std::move(other.problem);
    return *this;
}

UserOutput::~UserOutput() {
    ReleaseStream(*this);  // the file lets go of itself
}

std::string OpenUserOutput(UserOutput& out, const std::string& path) {
    out = UserOutput{};
    out.path = path;
    if (path == "-") {
        out.stream = stdout;
        static char standardOutputBuffer[LargeWrite];
        BufferInLargeWrites(out.stream, standardOutputBuffer);
        return {};
    }
    if (path.empty()) return out.problem = "an output needs a name";
    struct stat info {};
    errno = 0;
    const bool exists = ::stat(path.c_str(), &info) == 0;  // through links
    if (!exists && errno != ENOENT) return out.problem = Reason("cannot write", path, errno);
    if (exists && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
        // What a user who names a pipe or a device means: the text goes there, as it is made.
        errno = 0;
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0) return out.problem = Reason("cannot open", path, errno);
        out.stream = ::fdopen(descriptor, "wb");
        if (!out.stream) {
            const int error = errno;
            ::close(descriptor);
            return out.problem = Reason("cannot open", path, error);
        }
        out.buffer = std::make_unique<char[]>(LargeWrite);
        BufferInLargeWrites(out.stream, out.buffer.get());
        out.ownsStream = true;
        return {};
    }
    if (exists && S_ISDIR(info.st_mode)) return out.problem = Reason("cannot write", path, EISDIR);
    if (exists && !S_ISREG(info.st_mode))
        return out.problem = "cannot write " + PrintableName(path) + ": not a file, a pipe or a device";
    if (exists && ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
        return out.problem = "cannot write " + PrintableName(path) + ": the file is read-only";
    // A link is followed: its final target is replaced, and the link stays a link.
    const FileProblem created = CreateWholeHostFile(out.file, PrintableName(path), FinalTarget(path));
    if (created.Failed()) {
        out.problem = Reason("cannot create", path, created.osError);
        AbandonUserOutput(out);
    }
    return out.problem;
}

void WriteUserOutput(UserOutput& out, std::string_view text) {
    if (!out.problem.empty() || text.empty()) return;
    if (out.stream) {
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), out.stream) != text.size())
            out.problem = StreamReason(out, errno);
        return;
    }
    WriteText(out.file, text);
    if (out.file.problem.Failed()) out.problem = Reason("cannot write", out.path, out.file.problem.osError);
}

std::string FinishUserOutput(UserOutput& out) {
    if (out.stream) {
        errno = 0;
        const bool flushed = std::fflush(out.stream) == 0 && !std::ferror(out.stream);
        if (!flushed && out.problem.empty()) out.problem = StreamReason(out, errno);
        if (out.ownsStream) {
            errno = 0;
            if (std::fclose(out.stream) != 0 && out.problem.empty()) out.problem = StreamReason(out, errno);
        }
        out.stream = nullptr;
        return out.problem;
    }
    if (!out.problem.empty()) {
        AbandonUserOutput(out);
        return out.problem;
    }
    if (!out.file.temporary.empty()) {
        const FileProblem finished = FinishWholeFile(out.file);
        if (finished.Failed()) out.problem = Reason("cannot write", out.path, finished.osError);
    }
    return out.problem;
}

std::vector<std::string> FinishUserOutputsTogether(std::span<UserOutput* const> outputs) {
    std::vector<std::string> problems;
    std::vector<TextFile*> files;
    for (UserOutput* out : outputs) {
        if (out->stream) {
            if (const std::string problem = FinishUserOutput(*out); !problem.empty())
                problems.push_back(problem);
        } else if (!out->file.temporary.empty()) {
            if (out->problem.empty() && CompleteWholeFile(out->file).Failed())
                out->problem = Reason("cannot write", out->path, out->file.problem.osError);
            if (!out->problem.empty()) problems.push_back(out->problem);
            files.push_back(&out->file);
        } else if (!out->problem.empty()) {
            problems.push_back(out->problem);
        }
    }
    if (!problems.empty()) {
        for (UserOutput* out : outputs) AbandonUserOutput(*out);
        return problems;
    }
    if (PutInPlaceTogether(files).Failed())
        for (UserOutput* out : outputs)
            if (out->file.problem.Failed())
                problems.push_back(out->problem =
                                       Reason("cannot write", out->path, out->file.problem.osError));
    return problems;
}

void AbandonUserOutput(UserOutput& out) {
    if (out.stream) {
        if (out.ownsStream) std::fclose(out.stream);
        out.stream = nullptr;
        return;
    }
    if (out.file.temporary.empty()) return;
    // A failure now makes FinishWholeFile remove the temporary and leave the target alone.
    if (!out.file.problem.Failed()) out.file.problem = {EIO, "abandoned", out.path, {}};
    FinishWholeFile(out.file);
}

}  // namespace base
