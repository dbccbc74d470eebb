// What every fuzz target shares: a scratch copy of workdir/ as the working directory, the program
// back to a fresh start before each input, and a loud stop when an input breaks a promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// One input's run, from its start to its end: every global of the program as at start-up, and a
// scratch copy of workdir/ (made once per process, gone when it ends normally) as the working
// directory, as workdir/ left it (whatever the last input wrote is gone). The fuzzer's own working
// directory comes back at the end, for the corpus and crash files it names relatively.
struct Input {
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
};

// Writes `bytes` to a file of the scratch directory (host path relative to it, e.g. "INPUT/fuzz.inp").
void WriteFile(const std::string& relativePath, std::string_view bytes);
std::string ReadFile(const std::string& relativePath);
bool Exists(const std::string& relativePath);

// The relative paths of the files and directories in the scratch directory that workdir/ does not
// hold: what a screen left behind.
std::vector<std::string> FilesNotInWorkDir();

// Every global of the program as at start-up: fuzz_screens.cpp (the screens too, on the headless
// backend) or fuzz_core.cpp (what the computation and its files keep), whichever the target links.
void ProgramAfresh();

// The main screen's pointer state on an open screen filled with a pattern of all sixteen colours,
// as the screens that save and put back the screen find it.
void OpenPatternedScreen();

// The screen below the title bar is kept as a screen finds it; ScreenAsKept tells whether it was
// put back so.
void KeepScreen();
bool ScreenAsKept();

// Reports what went wrong on standard error and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Fault(const std::string& what);

// The lines of a text as the program's text reader sees them: CR LF, LF or a lone CR end a line,
// and a last line without its end is a line too.
std::vector<std::string> TextLines(std::string_view text);

}  // namespace fuzz
