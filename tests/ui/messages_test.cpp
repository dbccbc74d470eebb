#include "ui/messages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"
#include "ui/ui_test_support.hpp"

namespace {

using namespace ui;
using testsupport::PaintTestPattern;
using testsupport::PixelsOf;
using testsupport::Screen;
using testsupport::ScreenPixel;
using testsupport::TextPixels;

class Messages : public uitest::UiTest {};

TEST_F(Messages, DoneIsCentredWithItsShadowOnePixelFurther) {
    ShowMessage("Done !");
    // (400 - 48) / 2 = 176: the text at 120 + 176 + 1 = 297, its shadow at 298, one row down.
    const testsupport::Pixels text = TextPixels(297, 315, "Done !");
    EXPECT_EQ(PixelsOf(LightCyan), text);
    for (const auto& [x, y] : TextPixels(298, 316, "Done !")) {
        EXPECT_EQ(ScreenPixel(x, y), text.count({x, y}) ? LightCyan : Black);
    }
    // The box: a dark grey button with light grey edge.
    EXPECT_EQ(ScreenPixel(118, 320), LightGray);
    EXPECT_EQ(ScreenPixel(200, 310), DarkGray);
    HideMessage();
}

TEST_F(Messages, ShowDoneAndFlashMessagePutTheScreenBackAfterTheirTime) {
    PaintTestPattern();
    const auto before = Screen();
    std::uint32_t start = platform::Milliseconds();
    ShowDone();
    EXPECT_EQ(platform::Milliseconds() - start, 1000u);
    EXPECT_EQ(Screen(), before);
    start = platform::Milliseconds();
    FlashMessage("Saved");
    EXPECT_EQ(platform::Milliseconds() - start, 500u);
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(RegionsHeld(), 0u);
    EXPECT_EQ(headless::PollCount(), 0u);  // plain delays: no input is read
}

TEST_F(Messages, AnInnerBoxClosesBackToTheOuterOne) {
    PaintTestPattern();
    const auto before = Screen();
    ShowMessage("Loading the report");
    const auto withOuter = Screen();
    FlashMessage("Line too long");
    EXPECT_EQ(Screen(), withOuter);
    HideMessage();
    EXPECT_EQ(Screen(), before);
}

TEST_F(Messages, NoticeWaitsForAClickAndPutsTheScreenBack) {
    PaintTestPattern();
    const auto before = Screen();
    headless::Script().Wait(2000).Click(10, 10);
    const std::uint32_t start = platform::Milliseconds();
    ShowNoticeAndWait("x.dat does not exist");
    EXPECT_GE(platform::Milliseconds() - start, 2000u + 400u);  // until the click, then the pause
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(RegionsHeld(), 0u);
    EXPECT_TRUE(headless::Pointer().visible);
}

// The key closes the notice and does nothing behind it: "m" would open the measure screen.
TEST_F(Messages, TheKeysThatCloseTheNoticeCloseItAndDoNothingMore) {
    headless::Script().Type("mq");
    const auto before = Screen();
    ShowNoticeAndWait("Press a key");
    EXPECT_EQ(Screen(), before);
    EXPECT_FALSE(platform::KeyWaiting());
}

TEST_F(Messages, NoticeWithAButtonAlreadyHeldClosesAfterThePause) {
    headless::Script().Press(headless::Right);
    platform::PollMouse();  // the button goes down before the notice opens, and stays down
    const unsigned pollsBefore = headless::PollCount();
    const std::uint32_t start = platform::Milliseconds();
    ShowNoticeAndWait("Held");
    EXPECT_EQ(headless::PollCount() - pollsBefore, 1u);
    EXPECT_EQ(platform::Milliseconds() - start, 800u + headless::PollStepMs);
}

// The test pattern with light cyan turned cyan, so that a message's text is the only light cyan.
void PaintPatternWithoutLightCyan() {
    PaintTestPattern();
    std::uint8_t* pixels = platform::Framebuffer();
    std::replace(pixels, pixels + platform::ScreenWidth * platform::ScreenHeight, std::uint8_t{LightCyan},
                 std::uint8_t{Cyan});
}

// Up to 50 characters the box is the one it always was: compared with its drawing calls.
TEST_F(Messages, AMessageThatFitsOneLineDrawsTheOneLineBox) {
    for (const std::string& message :
         {std::string(), std::string("x.dat does not exist"), std::string(50, 'W'),
          std::string("INPUT\\pelor.inp line 1: phase 9 is not in 1..8 (x)")}) {
        ASSERT_LE(message.size(), 50u);
        PaintTestPattern();
        DrawButton(120, 300, 400, 40, DarkGray, LightGray, DarkGray, Black, "");
        DrawCentredShadowText(120, 520, 315, LightCyan, message);
        const auto expected = Screen();
        PaintTestPattern();
        const auto before = Screen();
        ShowMessage(message);
        EXPECT_EQ(Screen(), expected) << message;
        EXPECT_EQ(RegionBytesHeld(), ImageSize(115, 295, 525, 345)) << message;
        HideMessage();
        EXPECT_EQ(Screen(), before) << message;
    }
}

// A longer message wraps at blanks into lines of at most 48 characters (a word longer than that
// keeps its ends around "..."), 12 rows apart, centred; the box grows by 12 rows a line, half up and half
// down.
TEST_F(Messages, ALongMessageWrapsInsideItsBoxAndTheScreenComesBack) {
    struct Case {
        const char* name;
        std::string message;
        std::vector<std::string> lines;
    };
    const std::string sentence =
        "The report OUTPUT\\pelor.dat does not exist yet: press execute to write it, then open the viewer "
        "again. ";
    const Case cases[] = {
        {"76 characters",
         "INPUT\\pelor.inp line 4: report name \"..\\OUT\\xy.dat\" is not a plain file name",
         {"INPUT\\pelor.inp line 4: report name", "\"..\\OUT\\xy.dat\" is not a plain file name"}},
        {"255 characters",
         (sentence + sentence + sentence).substr(0, 255),
         {"The report OUTPUT\\pelor.dat does not exist yet:",
          "press execute to write it, then open the viewer", "again. The report OUTPUT\\pelor.dat does not",
          "exist yet: press execute to write it, then open", "the viewer again. The report OUTPUT\\pelor.dat",
          "does not exist yet: p"}},
        {"one word longer than a line keeps its ends",
         std::string(300, 'X'),
         {std::string(22, 'X') + "..." + std::string(23, 'X')}},
        {"a long file name keeps the reason after it",
         "INPUT\\" + std::string(231, 'n') + ".inp line 1:\nphase 12 is not in 1..8",
         {"INPUT\\" + std::string(16, 'n') + "..." + std::string(19, 'n') + ".inp",
          "line 1:", "phase 12 is not in 1..8"}},
        {"a line break of its own",
         "INPUT\\case.inp line 3:\nq 7 is not in 1..4",
         {"INPUT\\case.inp line 3:", "q 7 is not in 1..4"}},
        // The blank that opens a paragraph is no place to break it: breaking there would leave an
        // empty line and the word after it. The line is cut where it ends instead.
        {"a blank that opens a paragraph, then a word to the line's end",
         "INPUT\\case.inp line 2:\n " + std::string(48, 'w'),
         {"INPUT\\case.inp line 2:", " " + std::string(47, 'w'), "w"}},
        {"no more than 20 lines",
         [] {
             std::string many;
             for (int i = 0; i < 30; ++i) many += "a\n";
             return many;
         }(),
         std::vector<std::string>(20, "a")},
    };
    for (const auto& c : cases) {
        const int extra = 12 * (static_cast<int>(c.lines.size()) - 1);
        const int top = 295 - extra / 2;  // of the saved rectangle
        const int bottom = 345 + extra / 2;
        testsupport::Pixels text;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            // Centred in the 400 pixels from x 120: 120 + (400 - 8 n) / 2 + 1.
            const int x = 321 - 4 * static_cast<int>(c.lines[i].size());
            const testsupport::Pixels line = TextPixels(x, top + 20 + 12 * static_cast<int>(i), c.lines[i]);
            text.insert(line.begin(), line.end());
        }
        PaintPatternWithoutLightCyan();
        const auto before = Screen();
        ShowMessage(c.message);
        EXPECT_EQ(PixelsOf(LightCyan), text) << c.name;
        // Every text pixel lies inside the frame; nothing changes outside the saved rectangle.
        for (const auto& [x, y] : text) {
            EXPECT_TRUE(x >= 122 && x <= 518 && y >= top + 7 && y <= bottom - 7)
                << c.name << " " << x << "," << y;
        }
        EXPECT_EQ(ScreenPixel(118, top + 3), LightGray) << c.name << ": the outer frame, top";
        EXPECT_EQ(ScreenPixel(118, bottom - 3), LightGray) << c.name << ": the outer frame, bottom";
        const auto outsideSaved = [&](int x, int y) { return x < 115 || x > 525 || y < top || y > bottom; };
        EXPECT_EQ(testsupport::ChangedPixels(before, Screen(), outsideSaved), 0) << c.name;
        HideMessage();
        EXPECT_EQ(Screen(), before) << c.name;
        // The notice draws the same box and puts the screen back as well.
        headless::Script().Click(10, 10);
        ShowNoticeAndWait(c.message);
        EXPECT_EQ(Screen(), before) << c.name;
        EXPECT_EQ(RegionsHeld(), 0u) << c.name;
    }
}

TEST_F(Messages, BoxesOfDifferentHeightsNestAndCloseInOrder) {
    const std::string longMessage =
        "INPUT\\pelor.inp line 4: report name \"..\\OUT\\xy.dat\" is not a plain file name";
    std::string longer;  // six lines of words
    while (longer.size() < 250) longer += "LLLLLLL ";
    struct Case {
        std::string outer;
        std::string inner;
    };
    for (const Case& c : {Case{"loading file ...", longMessage}, Case{longMessage, "Line too long"},
                          Case{longMessage, longer}, Case{longer, longMessage}}) {
        PaintTestPattern();
        const auto before = Screen();
        ShowMessage(c.outer);
        const auto withOuter = Screen();
        FlashMessage(c.inner);
        EXPECT_EQ(Screen(), withOuter) << c.outer << " / " << c.inner;
        headless::Script().Click(10, 10);
        ShowNoticeAndWait(c.inner);
        EXPECT_EQ(Screen(), withOuter) << c.outer << " / " << c.inner;
        HideMessage();
        EXPECT_EQ(Screen(), before) << c.outer << " / " << c.inner;
        EXPECT_EQ(RegionsHeld(), 0u);
    }
}

TEST_F(Messages, BeepIsATenMillisecondToneOf5000Hz) {
    const std::uint32_t start = platform::Milliseconds();
    Beep();
    const auto& log = headless::SoundLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].frequencyHz, 5000);
    EXPECT_EQ(log[0].milliseconds, start);
    EXPECT_EQ(log[1].frequencyHz, 0);
    EXPECT_EQ(log[1].milliseconds, start + 10);
}

TEST_F(Messages, ShortPauseIsFourHundredMilliseconds) {
    const std::uint32_t start = platform::Milliseconds();
    ShortPause();
    EXPECT_EQ(platform::Milliseconds() - start, 400u);
}

}  // namespace
