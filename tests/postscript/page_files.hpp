// A throw-away working directory and a fresh screen for tests that draw and write pages, and the
// reading of what was written.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/indexing_state.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "postscript/ps_writer.hpp"
#include "support/work_dir.hpp"
#include "ui/graphics.hpp"

namespace pagetest {

// A copy of workdir/ as the current directory, the start values set, a black screen in the
// classic drawing state and the trace arcs' kept centre back at its start.
struct WorkDir : testsupport::WorkDir {
    WorkDir() {
        headless::Reset();
        ui::InitGraph();
        core::state.carry = {};
    }
    ~WorkDir() { postscript::PsClose(); }
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The lines of a CR LF file; a line end without CR, or a last line without its end, fails the test.
inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    const std::string bytes = ReadBytes(path);
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t lf = bytes.find('\n'); lf != std::string::npos; lf = bytes.find('\n', from)) {
        const bool crlf = lf > from && bytes[lf - 1] == '\r';
        EXPECT_TRUE(crlf) << "line " << lines.size() + 1 << " does not end in CR LF";
        lines.push_back(bytes.substr(from, crlf ? lf - 1 - from : lf - from));
        from = lf + 1;
    }
    EXPECT_EQ(from, bytes.size()) << "the last line has no line end";
    return lines;
}

inline int Pixel(int x, int y) {
    return platform::Framebuffer()[y * platform::ScreenWidth + x];
}

}  // namespace pagetest
