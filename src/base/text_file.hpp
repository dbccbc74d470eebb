// Checked file operations on the program's DOS-style names. Every open, create, read, write, close,
// delete and rename is checked at once; a failure ends the program through the error stop, except
// on the files the user names or edits (OpenUserTextFile, CreateWholeFile), where it is kept for the
// caller to report. Text lines are written with CR LF; reading takes CR LF, LF or a lone CR as a
// line end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// A failed file operation that did not stop the program.
struct FileProblem {
    int osError = 0;     // the system's error number, or the program's own code (106)
    std::string what;    // "cannot create", "cannot write", "cannot open", ...; empty: no problem
    std::string file;    // as the program names it
    std::string reason;  // the system's text for osError, or the program's own words

    bool Failed() const { return !what.empty(); }
    // One line for a notice: "NODIR\X.DAT: cannot create (No such file or directory)".
    std::string Text() const;
};

// Owns what it opens: a file let go without CloseTextFile or FinishWholeFile (an error stop thrown,
// an early return) is closed, unchecked, and a file being written whole then takes its temporary
// file with it, leaving the target as it was. Those two are where a close is checked and a file is
// put in place; the destructor only keeps a path that leaves early from leaking.
struct TextFile {
    TextFile() = default;
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;  // lets go of what this one held, as the destructor does
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    std::FILE* handle = nullptr;
    std::string name;  // as the program names it, for the error report
    bool writing = false;
    int linesRead = 0;
    // A file the user names or edits: the first failure is kept here instead of stopping the
    // program, and what follows it does nothing (reads find the end of the file).
    bool keepsProblems = false;
    FileProblem problem;
    std::string temporary;   // written whole: the host path of the file that replaces `name`
    std::string hostTarget;  // written whole: the host path of `name`, found when it was created
    // Written whole: text not yet handed to the C library. A run's page comes a line at a time, and
    // in the browser every write call of the C library is a trip into the page's script.
    std::string pending;
    // Synced to the disk before it replaces the old file. The files the user names are; a run's
    // files and the screen copies, which the program makes again, are not: a sync costs
    // milliseconds, and a failed write is still found when the file is closed.
    bool durable = true;
};

// Written whole: a new temporary file beside the target, renamed over it by CloseTextFile, so a
// failure never leaves half a file or destroys the old one. `knownSize`: as for CreateWholeFile.
void CreateTextFile(TextFile& file, std::string_view dosName, std::size_t knownSize = 0);
void OpenTextFile(TextFile& file, std::string_view dosName);  // opened for reading
// Opens for reading without the error stop (existence probes); false when it cannot be opened.
bool TryOpenTextFile(TextFile& file, std::string_view dosName);
// Opens a file the user named for reading; it keeps its problems (see TextFile). Only regular
// files open.
FileProblem OpenUserTextFile(TextFile& file, std::string_view dosName);
// Opens a file of this system (a path, used as given) for reading, and only a regular file: it is
// opened without waiting, so that a FIFO named by mistake is refused rather than waited on, and
// what it is is asked of the file opened. The descriptor, or -1 with `error` (EISDIR for a folder,
// EINVAL for anything else that is no regular file, otherwise the system's) and `reason` ("not a
// regular file" with EINVAL, otherwise null: the system's text for the error).
int OpenRegularFile(const std::string& hostPath, int& error, const char*& reason);
// Closes; a file that keeps its problems keeps a failed close too.
void CloseTextFile(TextFile& file);
bool IsOpen(const TextFile& file);

void WriteText(TextFile& file, std::string_view text);
void WriteLine(TextFile& file, std::string_view text = {});

// Reading, with the behaviour of the classic text-file reads:
bool AtEndOfFile(TextFile& file);
// Up to `maxLength` characters, stopping before a line end (which stays unread).
std::string ReadChars(TextFile& file, std::size_t maxLength);
// Skips the rest of the current line and its line end.
void SkipLine(TextFile& file);
// A whole line: the rest of the current line cut to `maxLength`, then the line end is skipped.
std::string ReadLine(TextFile& file, std::size_t maxLength = 255);
// Skips characters of code 32 and below (blanks, tabs, line ends), then takes the following run of
// characters above code 32, at most `maxLength` of them. Empty at the end of the file.
std::string ReadWord(TextFile& file, std::size_t maxLength = 32);
// The number of line ends read so far (the current line is this plus one).
int LinesRead(const TextFile& file);

// A file written whole: the text goes into a new temporary file beside `target`, created
// exclusively, and FinishWholeFile renames it over the target only when all of it was written and
// closed without error. A failure therefore never leaves a half file or harms the old one. The file
// keeps its problems, so the caller decides what a failure means: a notice, or the error stop.
// `knownSize`, when the caller knows it, lets the file system place the file before it is written.
FileProblem CreateWholeFile(TextFile& file, std::string_view target, std::size_t knownSize = 0);
// The same for a target given as a path of this system, used as it is (no DOS lookup); `name` is
// how messages name it.
FileProblem CreateWholeHostFile(TextFile& file, std::string_view name, const std::string& hostTarget,
                                std::size_t knownSize = 0);
// Closes the temporary file and puts it in place of the target; after a failure removes it and
// leaves the target as it was. The first failure since CreateWholeFile comes back.
FileProblem FinishWholeFile(TextFile& file);
// The first half of FinishWholeFile: the rest of the text written and the temporary file closed,
// checked, but not put in place yet. For files that go into place together, each only once all of
// them are complete; FinishWholeFile then puts it in place (or, after a failure, removes it).
FileProblem CompleteWholeFile(TextFile& file);

// Files written whole put in place together: each completed (written, synced when durable,
// closed), and only when all of them are, every one renamed over its target, with the signals that
// end the program held off until the last rename: a signal or a failure before the renames leaves
// every target as it was. A rename that fails stops the renames; what was not put in place is
// removed. The first failure, or none. `betweenRenames` is for tests: called after each rename but
// the last.
FileProblem PutInPlaceTogether(std::span<TextFile* const> files, void (*betweenRenames)() = nullptr);

// Removes from a folder (a path of this system) the temporary files `.pelorantis-<process>-<n>` of
// processes that no longer exist, which a program killed outright (SIGKILL, a power cut) leaves; a
// living program's are left alone. How many were removed.
int RemoveStaleTemporaries(const std::string& hostFolder);

// A whole file from bytes in memory (a run's files, screen strips), written as CreateWholeFile
// does; a failure is the error stop.
void WriteWholeFile(std::string_view dosName, std::string_view bytes);
// The same, but a file that already holds exactly `bytes` is left as it is.
void WriteWholeFileIfChanged(std::string_view dosName, std::string_view bytes);
// True when dosName is a regular file that holds exactly `bytes`.
bool FileHolds(std::string_view dosName, std::string_view bytes);
void WriteBinaryFile(std::string_view dosName, const std::uint8_t* data, std::size_t size);
// At most maxSize + 1 bytes are read: a caller that knows the size tells a longer file at once.
std::vector<std::uint8_t> ReadBinaryFile(std::string_view dosName, std::size_t maxSize);

// Deleting or renaming a registered temporary file (below) also takes it off the register.
void DeleteFileChecked(std::string_view dosName);
void RenameFileChecked(std::string_view fromDosName, std::string_view toDosName);
bool FileExists(std::string_view dosName);

// The temporary files the program made and has not deleted yet (screen strips, the viewer's working
// copy, files being written whole). Whatever is left of them goes when the program ends, however
// it ends: the window closed or SIGTERM while a screen is open, or an error stop.
void RegisterTemporaryFile(std::string_view dosName);
// True when dosName, in whatever spelling, is one of them.
bool IsTemporaryFile(std::string_view dosName);
// Removes them all and empties the register; what the exit hook does.
void RemoveTemporaryFiles();
// From now on SIGTERM, SIGINT and SIGHUP remove them too and end the program with 128 + the signal.
// Call it before any other thread starts.
void RemoveTemporaryFilesOnSignals();

// An advisory lock on a file of the working directory (made when missing), held while the object
// lives: programs that share a folder write one run's files at a time. It waits for another
// holder, with a line on standard error once it has waited a second. Where the file cannot be made
// it holds nothing.
struct FileLock {
    int descriptor = -1;
    explicit FileLock(std::string_view dosName);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
};

// Past the file-size limit (ulimit -f) a write then fails with EFBIG and is reported like a full
// disk, instead of the signal killing the program and leaving its temporary files behind.
void IgnoreFileSizeSignal();

}  // namespace base
