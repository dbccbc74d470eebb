// Outputs a user names on the command line or from a script: paths of this system, used exactly as
// given (no DOS lookup: no case folding, no backslash as a separator).
//   "-"                      standard output; every write and the final flush are checked
//   a new name, a regular file, or a symbolic link to either
//                            replaced whole: written into a temporary file beside the (link's final)
//                            target, synced, and renamed over it only when complete
//   a FIFO or a character device (a terminal, /dev/null, /dev/fd/N of a pipe)
//                            written to directly, as a shell's ">" would
// Refused before anything is written: a read-only file (its owner meant it), a directory, a socket,
// a block device, a path whose folder does not exist.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.hpp"

namespace base {

// Owns what it opens, as a TextFile does: let go unfinished (an error stop thrown, an early
// return), its stream is closed and a file replaced whole leaves its target as it was.
struct UserOutput {
    UserOutput() = default;
    UserOutput(UserOutput&& other) noexcept;
    UserOutput& operator=(UserOutput&& other) noexcept;
    UserOutput(const UserOutput&) = delete;
    UserOutput& operator=(const UserOutput&) = delete;
    ~UserOutput();

    std::string path;             // as given
    TextFile file;                // a file replaced whole: its temporary
    std::FILE* stream = nullptr;  // standard output, a FIFO or a device
    bool ownsStream = false;
    std::unique_ptr<char[]> buffer;  // the buffer of a stream of its own
    std::string problem;             // the first failure, as a message names it: "cannot write x.json: ..."
};

// Opens `path` for writing; the reason it is refused, or empty.
std::string OpenUserOutput(UserOutput& out, const std::string& path);
// Writes `text`; after a failure nothing more is written and the failure is kept.
void WriteUserOutput(UserOutput& out, std::string_view text);
// Flushes and closes; a file replaced whole takes its target's place only now. The first failure,
// or empty.
std::string FinishUserOutput(UserOutput& out);
// Finishes every output of a command together: the streams flushed, the files replaced whole
// complete (written, synced, closed), and only when every output was written, every file put in
// its target's place, with a signal held off until the last rename (base::PutInPlaceTogether). One
// failure leaves every file's target as it was. The failures, one line each; none when all went.
std::vector<std::string> FinishUserOutputsTogether(std::span<UserOutput* const> outputs);
// Why standard output could not be written, as a message says it: "standard output was closed"
// when its reader went away (`| head`; the programs ignore SIGPIPE), the system's reason otherwise.
std::string StandardOutputFailure(int error);
// True when `info` (of stat) is the null device, where any number of outputs may be thrown away.
bool IsNullDevice(const struct stat& info);
// True for "-" and for a path that names the file standard output is (/dev/stdout, /dev/fd/1, a
// terminal it writes to, the file it was sent to); never for the null device.
bool IsStandardOutput(const std::string& path);
// The path a chain of symbolic links ends at (a link's relative target counts from the link's
// folder), or the path itself. A loop is left to the open to report.
std::string FinalTarget(const std::string& path);
// Gives up: a file replaced whole leaves its target as it was; a stream is closed.
void AbandonUserOutput(UserOutput& out);

}  // namespace base
