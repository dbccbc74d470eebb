// Small routines on the program's text files (used by the report viewer and its line editor) and
// the directory search of the file picker. Names are the program's DOS-style names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.hpp"

namespace ui {

// Copies source line by line to target (created or replaced). A missing source is reported in a
// notice box ("<source> does not exist") and target is left alone.
void CopyTextFile(const std::string& source, const std::string& target);
// The same copy of a source that must be there, to a target the user named: target is written
// whole, so a target that cannot be written comes back as the problem and stays as it was.
base::FileProblem CopyTextFileWhole(const std::string& source, const std::string& target);
void DeleteFileIfPresent(const std::string& name);
// Rewrites the file with line n (from 1) replaced by newText; with no line n the file comes back
// unchanged. Other lines are copied whole, however long. The file must be there; when the new text
// cannot be written the file stays as it was and the problem comes back.
base::FileProblem ReplaceLineInFile(int n, const std::string& fileName, const std::string& newText);
// Line n (n = 0 and 1 both give the first line), cut to 255 characters; empty past the end.
std::string ReadLineOfFile(const std::string& fileName, int n);

// Text as the font shows it: each well-formed UTF-8 character becomes its code page 437 code, or '?'
// when it has none. Any other byte stays as it is (code page 437 text typed in the program), or
// becomes '?' as well when `strict`: for a name the system gave, which is never code page 437.
std::string FontText(std::string_view text, bool strict = false);

constexpr std::size_t MaxListedFiles = 100;

// The bare names of the regular, non-hidden files that match the mask ("INPUT\*.inp"): wildcards *
// and ?, letter case ignored, sorted by name, at most maxCount of them (the first ones). A mask whose
// directory does not exist gives an empty list. `matched`, when given, receives how many files match,
// including those beyond maxCount.
std::vector<std::string> FindFiles(const std::string& mask, std::size_t maxCount = MaxListedFiles,
                                   std::size_t* matched = nullptr);

}  // namespace ui
