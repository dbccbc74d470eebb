/*
 * Copies and edits text files line by line, converts text to the font's codes and lists the files
 * that match a mask. Routines that return a FileProblem write through CreateWholeFile and
 * FinishWholeFile, stop at the first failed write and hand the outcome back. The directory search
 * filters names first by mask and then by file type, and sorts before it cuts the list.
 */
#include "ui/file_utils.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "base/dos_path.hpp"
#include "base/text_file.hpp"
#include "platform/cp437.hpp"
#include "ui/messages.hpp"

namespace ui {
namespace {

// Given to ReadLine as the limit where a line must be copied uncut.
constexpr std::size_t WholeLine = std::numeric_limits<std::size_t>::max();
constexpr std::size_t MaxLineLength = 255;

// The cast matters for bytes from 0x80 up: std::tolower is undefined for negative values other
// than EOF, which a signed char could give.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// DOS-style wildcard match, letter case ignored: * any run of characters, ? any one character.
bool MatchesMask(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*") return true;  // every name, with or without an extension
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Names that differ only in case fall back to a plain comparison, so their order does not depend
// on the order the directory gave them.
bool NameOrder(const std::string& a, const std::string& b) {
    const auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), Lower);
        return s;
    };
    const std::string la = lower(a);
    const std::string lb = lower(b);
    return la != lb ? la < lb : a < b;
}

}  // namespace

void CopyTextFile(const std::string& source, const std::string& target) {
    base::TextFile in;
    // The source is tried before the target is created, so a missing source cannot cost the user
    // an existing target.
    if (!base::TryOpenTextFile(in, source)) {
        ShowNoticeAndWait(source + " does not exist");
        return;
    }
    base::CloseTextFile(in);
    base::OpenTextFile(in, source);
    base::TextFile out;
    base::CreateTextFile(out, target);
    while (!base::AtEndOfFile(in)) base::WriteLine(out, base::ReadLine(in, WholeLine));
    base::CloseTextFile(in);
    base::CloseTextFile(out);
}

base::FileProblem CopyTextFileWhole(const std::string& source, const std::string& target) {
    base::TextFile out;
    base::CreateWholeFile(out, target);
    base::TextFile in;
    base::OpenTextFile(in, source);
    while (!out.problem.Failed() && !base::AtEndOfFile(in))
        base::WriteLine(out, base::ReadLine(in, WholeLine));
    base::CloseTextFile(in);
    return base::FinishWholeFile(out);
}

void DeleteFileIfPresent(const std::string& name) {
    base::TextFile probe;
    // A file that cannot be opened counts as absent, and the routine returns without a message.
    if (!base::TryOpenTextFile(probe, name)) return;
    base::CloseTextFile(probe);
    base::DeleteFileChecked(name);
}

base::FileProblem ReplaceLineInFile(int n, const std::string& fileName, const std::string& newText) {
    base::TextFile in;
    base::OpenTextFile(in, fileName);
    // Written whole beside the file and renamed over it: the old file keeps its spelling on disk, is
    // never missing, and stays as it was when the new one cannot be written.
    base::TextFile out;
    base::CreateWholeFile(out, fileName);
    // The old line is read even when it is replaced, to move the input on. An n below 1 or past
    // the end never equals k, so every line is copied as it was.
    for (int k = 1; !out.problem.Failed() && !base::AtEndOfFile(in); ++k) {
        const std::string line = base::ReadLine(in, WholeLine);
        base::WriteLine(out, k == n ? newText : line);
    }
    base::CloseTextFile(in);
    return base::FinishWholeFile(out);
}

std::string ReadLineOfFile(const std::string& fileName, int n) {
    base::TextFile in;
    base::OpenTextFile(in, fileName);
    // Starting at 2 skips n - 1 lines: two for n = 3, none for n = 0 or 1.
    for (int k = 2; k <= n; ++k) base::SkipLine(in);
    const std::string line = base::ReadLine(in, MaxLineLength);
    base::CloseTextFile(in);
    return line;
}

// Each character or stray byte gives exactly one output byte, so the result's length is the number
// of glyphs drawn.
std::string FontText(std::string_view text, bool strict) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
        char32_t c = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
        // The length check comes before the loop, so a sequence cut off by the end of the text is
        // not read past it.
        bool wellFormed = lead >= 0x80 && length > 1 && i + length <= text.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            c = (c << 6) | (next & 0x3Fu);
        }
        if (lead < 0x80) {
            shown.push_back(static_cast<char>(lead));
            ++i;
        } else if (wellFormed) {
            const int code = platform::UnicodeToCp437(c);
            shown.push_back(code < 0 ? '?' : static_cast<char>(code));
            i += length;
        } else {
            shown.push_back(strict ? '?' : static_cast<char>(lead));
            // Only the one byte is passed over, so a valid character right after it is still
            // recognised.
            ++i;
        }
    }
    return shown;
}

std::vector<std::string> FindFiles(const std::string& mask, std::size_t maxCount, std::size_t* matched) {
    // Either slash ends the directory part: "INPUT\*.inp" splits into "INPUT\" and "*.inp".
    const std::size_t cut = mask.find_last_of("\\/");
    const std::string directory = cut == std::string::npos ? "" : mask.substr(0, cut + 1);
    const std::string pattern = cut == std::string::npos ? mask : mask.substr(cut + 1);
    const std::string hostDirectory = directory.empty() ? "." : base::HostPath(directory);

    std::vector<std::string> names;
    // Set before the directory is opened, so the caller reads zero when that fails.
    if (matched) *matched = 0;
    DIR* dir = opendir(hostDirectory.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.front() == '.' || !MatchesMask(name, pattern)) continue;
        struct stat info {};
        const std::string path = hostDirectory + "/" + name;
        // stat follows symbolic links, so a link to a regular file is listed, while an entry that
        // cannot be examined is left out.
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order, so sorting must precede the cut for the first names to be the
    // ones kept. The count is also taken before it: 120 matches with a limit of 100 report 120 and
    // return 100.
    std::sort(names.begin(), names.end(), NameOrder);
    if (matched) *matched = names.size();
    if (names.size() > maxCount) names.resize(maxCount);
    return names;
}

}  // namespace ui
