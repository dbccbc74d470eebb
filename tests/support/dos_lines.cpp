// Reading CR LF files in tests; kept apart from work_dir.cpp, which the benchmarks link without the
// test framework.
#include <gtest/gtest.h>

#include "support/work_dir.hpp"

namespace testsupport {

std::vector<std::string> ReadDosLines(const std::filesystem::path& path) {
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

}  // namespace testsupport
