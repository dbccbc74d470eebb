#include "ui/input_fields.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/region_save.hpp"
#include "ui/ui_test_support.hpp"

namespace {

using namespace ui;
using headless::Right;
using testsupport::PaintTestPattern;
using testsupport::PixelsOf;
using testsupport::Screen;
using testsupport::ScreenPixel;
using testsupport::TextPixels;

class InputFields : public uitest::UiTest {};

TEST_F(InputFields, TextFieldAllowsItsSixtyThreeCharacters) {
    EXPECT_EQ(TextFieldChars.size(), 63u);
    EXPECT_NE(TextFieldChars.find('\x15'), std::string::npos);
    EXPECT_EQ(TextFieldChars.find('a'), std::string::npos);
    EXPECT_EQ(TextFieldChars.find('<'), std::string::npos);
}

TEST_F(InputFields, AskTextTurnsLettersToUpperCaseAndDropsWhatIsNotAllowed) {
    struct Case {
        const char* typed;
        const char* expected;
    };
    for (const Case& c : {Case{"abc\r", "ABC"}, Case{"a<b\r", "AB"}, Case{"\b\bx\by\r", "Y"},
                          Case{"pelor.inp\r", "PELOR.INP"},
                          Case{"\x1b"
                               "a\x01"
                               "b\r",
                               "AB"},
                          Case{"\r", "DEFAULT.INP"}}) {
        SetUp();
        headless::Script().Type(c.typed);
        const std::string result = AskText("File name:", "DEFAULT.INP");
        EXPECT_EQ(result, c.expected) << c.typed;
    }
}

TEST_F(InputFields, TheSectionSignIsTypedAsCode21) {
    headless::Script().Key(21).Enter();
    const std::string result = AskText("Label:", "");
    EXPECT_EQ(result, "\x15");
}

TEST_F(InputFields, AskRealReadsTheWholeTextOrGivesZero) {
    struct Case {
        const char* typed;
        float expected;
    };
    for (const Case& c :
         {Case{"3.9\r", 3.9f}, Case{".5\r", 0.5f}, Case{"-2.25\r", -2.25f}, Case{"+4\r", 4.0f},
          Case{"1.2.3\r", 0.0f}, Case{"1-2\r", 0.0f}, Case{"-\r", 0.0f}, Case{"--1\r", 0.0f},
          Case{".\r", 0.0f}, Case{"7.\r", 7.0f}, Case{"\r", 4.236f}, Case{"4x\r", 4.0f}}) {
        SetUp();
        headless::Script().Type(c.typed);
        const float result = AskReal("c/a:", 4.236f);
        EXPECT_EQ(result, c.expected) << c.typed;
    }
}

TEST_F(InputFields, AskIntegerKeepsTheLowSixteenBitsOfA32BitValue) {
    struct Case {
        const char* typed;
        int expected;
    };
    for (const Case& c : {Case{"7\r", 7}, Case{"-12\r", -12}, Case{"70000\r", 4464}, Case{"32768\r", -32768},
                          Case{"99999999999\r", 0}, Case{"1.5\r", 15}, Case{"+\r", 0}, Case{"\r", 3}}) {
        SetUp();
        headless::Script().Type(c.typed);
        const std::int16_t result = AskInteger("Number of vectors:", 3);
        EXPECT_EQ(result, c.expected) << c.typed;
    }
}

TEST_F(InputFields, RightButtonEndsTheEntryKeepingWhatWasTyped) {
    headless::Script().Type("12").Click(300, 300, Right);
    const std::int16_t result = AskInteger("Vectors:", 3);
    EXPECT_EQ(result, 12);
}

TEST_F(InputFields, LeftButtonDoesNothingInADialog) {
    headless::Script().Type("4").Click(300, 300).Type("2\r");
    const std::int16_t result = AskInteger("Vectors:", 3);
    EXPECT_EQ(result, 42);
}

TEST_F(InputFields, PromptLengthLimitsTheInput) {
    // 46 - 20 = 26 characters for a prompt of 20.
    headless::Script().Type(std::string(30, '7') + "\r");
    const std::string result = AskText("12345678901234567890", "");
    EXPECT_EQ(result, std::string(26, '7'));
}

TEST_F(InputFields, DialogPutsBackTheScreenAndItsMemory) {
    PaintTestPattern();
    const auto before = Screen();
    for (int i = 0; i < 100; ++i) {
        headless::Script().Type("x\r");
        AskText("Name:", "");
        ASSERT_EQ(Screen(), before) << i;
        ASSERT_EQ(RegionBytesHeld(), 0u) << i;
    }
    EXPECT_TRUE(headless::Pointer().visible);
}

TEST_F(InputFields, DialogWaitsTwoShortPauses) {
    headless::Script().Enter();
    const std::uint32_t start = platform::Milliseconds();
    AskText("Name:", "");
    EXPECT_GE(platform::Milliseconds() - start, 800u);
}

class EditFieldDrawing : public InputFields {
protected:
    void SetUp() override {
        InputFields::SetUp();
        SetFillStyle(SolidFill, Green);
        Bar(0, 0, 639, 479);
    }
};

TEST_F(EditFieldDrawing, TextOfATwentyCharacterPromptStartsAt306AndIsClearedTo516) {
    const std::string prompt = "12345678901234567890";
    headless::Script().Type("WXYZ\b\b\r");
    std::string text;
    EditField(prompt, TextFieldChars, text);
    EXPECT_EQ(text, "WX");
    // Cleared from 306 to 516, rows 224 to 256; the erased "YZ" leaves nothing behind.
    EXPECT_EQ(PixelsOf(LightCyan), TextPixels(306, 237, "WX"));
    EXPECT_EQ(PixelsOf(DarkGray).size() + PixelsOf(LightCyan).size(), 211u * 33u);
    EXPECT_EQ(ScreenPixel(305, 240), Green);
    EXPECT_EQ(ScreenPixel(517, 240), Green);
    EXPECT_EQ(ScreenPixel(306, 223), Green);
    EXPECT_EQ(ScreenPixel(306, 257), Green);
}

TEST_F(EditFieldDrawing, BackspaceOnAnEmptyFieldStillRedrawsIt) {
    headless::Script().Backspace().Enter();
    std::string text = "old";
    EditField("Name:", TextFieldChars, text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(PixelsOf(DarkGray).size(), (516u - 186u + 1u) * 33u);
    EXPECT_EQ(ScreenPixel(186, 224), DarkGray);
}

class EditLineTest : public InputFields {};

TEST_F(EditLineTest, EndsOnEnterOrAButtonAndCancelsOnTheRightButton) {
    struct Case {
        const char* name;
        std::function<void()> script;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"typed and Enter", [] { headless::Script().Type(" world\r"); }, "hello world"},
        {"left click accepts", [] { headless::Script().Type("!").Click(5, 5); }, "hello!"},
        {"right click cancels", [] { headless::Script().Type("!!!").Click(5, 5, Right); }, "hello"},
        {"emptied and Enter", [] { headless::Script().Type("\b\b\b\b\b\r"); }, "hello"},
        {"case kept, codes above 175 dropped", [] { headless::Script().Key(200).Key(27).Type("Ab\r"); },
         "helloAb"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.script();
        const std::string result = EditLine("hello", 30, 100, Yellow);
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST_F(EditLineTest, LineHoldsAtMostSeventyTwoCharactersButBackspaceStillWorks) {
    for (std::size_t length : {71u, 72u, 80u}) {
        SetUp();
        const std::string initial(length, 'a');
        headless::Script().Type("bc\r");
        std::string result = EditLine(initial, 30, 100, Yellow);
        EXPECT_EQ(result, length == 71 ? initial + "b" : initial) << length;

        SetUp();
        headless::Script().Type("\bz\r");
        result = EditLine(initial, 30, 100, Yellow);
        EXPECT_EQ(result, std::string(length - 1, 'a') + (length - 1 < 72 ? "z" : "")) << length;
    }
}

TEST_F(EditLineTest, RedrawsTheTextAndClearsToTheRightEdge) {
    SetFillStyle(SolidFill, Green);
    Bar(0, 0, 639, 479);
    SetColor(Yellow);
    OutTextXY(30, 100, "hello");
    headless::Script().Type("\b\b\r");
    const std::string result = EditLine("hello", 30, 100, Yellow);
    EXPECT_EQ(result, "hel");
    EXPECT_EQ(PixelsOf(Yellow), TextPixels(30, 100, "hel"));
    // Black from the end of the text (x 54) to 605, rows 100 to 108.
    EXPECT_EQ(PixelsOf(Black).size(), (605u - 54u + 1u) * 9u);
    EXPECT_EQ(ScreenPixel(606, 104), Green);
    EXPECT_TRUE(headless::Pointer().visible);  // it neither hides nor shows the pointer
}

}  // namespace
