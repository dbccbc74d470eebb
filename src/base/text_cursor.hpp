// Reading a text in memory with the classic text-file reads that base/text_file.hpp offers on an
// open file: the same line ends (CR LF, LF or a lone CR), the same words and the same line count.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

struct TextCursor {
    std::string_view text;
    std::size_t at = 0;
    int linesRead = 0;  // line ends read so far; the current line is this plus one

    bool AtEnd() const { return at >= text.size(); }
    bool AtLineEnd() const { return AtEnd() || text[at] == '\r' || text[at] == '\n'; }

    // Up to `maxLength` characters, stopping before a line end (which stays unread).
    std::string ReadChars(std::size_t maxLength) {
        const std::size_t start = at;
        while (at - start < maxLength && !AtLineEnd()) ++at;
        return std::string(text.substr(start, at - start));
    }
    // Skips the rest of the current line and its line end.
    void SkipLine() {
        while (!AtLineEnd()) ++at;
        ConsumeLineEnd();
    }
    // The rest of the current line cut to `maxLength`, then the line end is skipped.
    std::string ReadLine(std::size_t maxLength = 255) {
        std::string line = ReadChars(maxLength);
        SkipLine();
        return line;
    }
    // Skips characters of code 32 and below, then takes the following run of characters above
    // code 32, at most `maxLength` of them. Empty at the end of the text.
    std::string ReadWord(std::size_t maxLength = 32) {
        while (!AtEnd() && static_cast<unsigned char>(text[at]) <= 32) {
            if (AtLineEnd()) {
                ConsumeLineEnd();
            } else {
                ++at;
            }
        }
        const std::size_t start = at;
        while (!AtEnd() && static_cast<unsigned char>(text[at]) > 32 && at - start < maxLength) ++at;
        return std::string(text.substr(start, at - start));
    }

private:
    void ConsumeLineEnd() {
        if (AtEnd()) return;
        const char c = text[at++];
        if (c == '\r' && !AtEnd() && text[at] == '\n') ++at;
        ++linesRead;
    }
};

}  // namespace base
