#include "platform/headless/headless.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "support/fresh_program.hpp"

namespace {

using headless::Left;
using headless::Right;

class Headless : public ::testing::Test {
protected:
    // The backend's clock, script and screen outlive a single test, so each one begins from a
    // fresh program.
    void SetUp() override { testsupport::FreshProgram(); }
};

// A poll waits as the window's poll sleeps in the event queue: with nothing new since the poll before
// it began and no press or held button for the program, the time passes until the user's next step
// (or the moment given to WakeUpAt); a poll with news goes on at once. Delays only pass the time.
TEST_F(Headless, APollWaitsForTheUsersNextStepUnlessItHasNews) {
    const std::uint32_t start = platform::Milliseconds();
    platform::Delay(400);
    EXPECT_EQ(platform::Milliseconds() - start, 400u);

    headless::Script().Hold(1000).Click(1, 1).Hold(1000).Click(2, 2).Hold(1000).Press().Hold(300).Release();
    EXPECT_EQ(platform::PollMouse().buttons, 1u);
    EXPECT_EQ(platform::Milliseconds() - start, 400u + headless::PollStepMs + 1000u)
        << "waited for the click";
    platform::KeyWaiting();
    EXPECT_EQ(platform::Milliseconds() - start, 400u + 2 * headless::PollStepMs + 1000u)
        << "the click was news for the poll after it";
    EXPECT_EQ(platform::PollMouse().buttons, 1u);
    EXPECT_EQ(platform::Milliseconds() - start, 400u + headless::PollStepMs + 2000u)
        << "the next click, timed from the first";

    // WakeUpAt ends a wait early, and the poll after it goes on at once.
    platform::PollMouse();
    platform::WakeUpAt(platform::Milliseconds() + 200);
    const std::uint32_t waitFrom = platform::Milliseconds();
    EXPECT_EQ(platform::PollMouse().buttons, 0u);
    EXPECT_EQ(platform::Milliseconds() - waitFrom, 200u);
    EXPECT_EQ(platform::PollMouse().buttons, 0u);
    EXPECT_EQ(platform::Milliseconds() - waitFrom, 200u + headless::PollStepMs);

    // A button held and not acted on is an answer: the polls go on while it is down.
    while (platform::PollMouse(false).buttons == 0) {
    }
    const std::uint32_t pressed = platform::Milliseconds();
    platform::PollMouse(false);
    EXPECT_EQ(platform::Milliseconds() - pressed, headless::PollStepMs);
}

// The steps that a Hold times go on during the program's pauses, as a hand goes on while the window
// is busy; a step after the user's think time waits for the program, and its think time counts from
// the end of the pause.
TEST_F(Headless, TheHandGoesOnDuringAPauseButTheUserWaitsForTheProgram) {
    headless::Script().Click(10, 10).Hold(50).Click(10, 10).Click(30, 30);
    EXPECT_EQ(platform::PollMouse(false).buttons, 0u);
    const std::uint32_t first = platform::Milliseconds();
    platform::MouseSample click;
    ASSERT_TRUE(platform::TakeClick(click));
    platform::Delay(400);
    EXPECT_TRUE(platform::PressWaiting()) << "the second press came during the pause";
    EXPECT_EQ(platform::PeekMouse().x, 10) << "the third click waits for the program";
    platform::PollMouse(false);
    const std::uint32_t end = platform::Milliseconds();
    while (platform::PeekMouse().x != 30) platform::PollMouse(false);
    EXPECT_EQ(platform::Milliseconds(), first + 400 + headless::DefaultGapMs)
        << "think time from the end of the pause";
    EXPECT_GT(platform::Milliseconds(), end);
}

TEST_F(Headless, FramesArePacedAtSixtyPerSecond) {
    platform::PresentFrame();
    const std::uint32_t first = platform::Milliseconds();
    for (int i = 0; i < 60; ++i) platform::PresentFrame();
    // A frame lasts 1000 / 60 = 16.67 ms, which whole milliseconds cannot hold, hence the
    // tolerance of 1; rounding each frame to 17 would give 1020.
    EXPECT_NEAR(platform::Milliseconds() - first, 1000.0, 1.0);
    // The frame that set the starting point counts too: 1 + 60.
    EXPECT_EQ(headless::FramesPresented(), 61u);
    // A frame that comes late anyway is not delayed further.
    platform::Delay(100);
    // 100 ms is well over one frame of 16.67 ms, so the next frame is already due and must not add
    // time.
    const std::uint32_t before = platform::Milliseconds();
    platform::PresentFrame();
    EXPECT_EQ(platform::Milliseconds(), before);
}

TEST_F(Headless, QuickClickBetweenPollsIsReportedDownOnce) {
    // Press and release both happen before the first poll can look, so the backend has to remember
    // the press and show it in exactly one sample.
    headless::Script().Click(100, 50);
    const platform::MouseSample first = platform::PollMouse();
    EXPECT_EQ(first.buttons, 1u);
    EXPECT_EQ(first.x, 100);
    EXPECT_EQ(first.y, 50);
    EXPECT_EQ(platform::PollMouse().buttons, 0u);
    // Starting from -1 shows that the call fills in the position. Taking the presses also clears
    // the count, so the second call gives 0.
    int x = -1;
    int y = -1;
    EXPECT_EQ(platform::TakeButtonPresses(0, x, y), 1u);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(platform::TakeButtonPresses(0, x, y), 0u);
}

TEST_F(Headless, PressSeenByKeyPollIsStillReportedToTheNextMousePoll) {
    headless::Script().Click(7, 8, Right);
    // The key poll itself carries out the click, so the press has come and gone before the mouse
    // is first polled; it must be kept for that poll. Buttons are bits: left is 1, right is 2.
    EXPECT_FALSE(platform::KeyWaiting());
    EXPECT_EQ(platform::PollMouse().buttons, 2u);
}

TEST_F(Headless, HeldButtonStaysDownForTheHoldTime) {
    headless::Script().Move(10, 10).Press(Left).Hold(100).Release(Left);
    const std::uint32_t start = platform::Milliseconds();
    int downPolls = 0;
    while (platform::PollMouse().buttons & 1u) ++downPolls;
    // Pressed at the first poll, released at the first poll at least 100 ms later.
    EXPECT_EQ(downPolls, 100 / static_cast<int>(headless::PollStepMs));
    // Were the step 10 ms, the press would come at 10 and the release at 110: ten polls with the
    // button down, and 110 ms in all. The extra step is the poll that starts the press.
    EXPECT_EQ(platform::Milliseconds() - start, 100u + headless::PollStepMs);
}

TEST_F(Headless, StepsAreSeparatedByThinkTime) {
    // The read of the position right after a click must not see the next click's move.
    headless::Script().Click(100, 50).Click(300, 200);
    EXPECT_EQ(platform::PollMouse().buttons, 1u);
    const std::uint32_t first = platform::Milliseconds();
    platform::MouseSample after = platform::PollMouse();
    EXPECT_EQ(after.x, 100);
    EXPECT_EQ(after.buttons, 0u);
    while (platform::PollMouse().buttons == 0) {
    }
    EXPECT_EQ(platform::Milliseconds() - first, headless::DefaultGapMs);
    EXPECT_EQ(platform::PeekMouse().x, 300);
    EXPECT_EQ(platform::PeekMouse().y, 200);
}

TEST_F(Headless, AWaitForAPressLongAfterTakesNoIdlePolls) {
    headless::Script().Wait(3000).Click(5, 6);
    int emptyPolls = 0;
    while (platform::PollMouse().buttons == 0) ++emptyPolls;
    EXPECT_EQ(emptyPolls, 0) << "the first poll waits for the click";
    EXPECT_GE(platform::Milliseconds(), 3000u);
}

TEST_F(Headless, WaitingAfterTheScriptThrows) {
    headless::Script().Click(5, 6);
    EXPECT_EQ(platform::PollMouse().buttons, 1u);
    // The program may look around a little after the last step...
    for (int i = 0; i < headless::DefaultIdlePollLimit; ++i) ASSERT_NO_THROW(platform::PollMouse());
    // ...but a wait that goes on throws instead of hanging.
    EXPECT_THROW(
        {
            while (platform::PollMouse().buttons == 0) {
            }
        },
        headless::ScriptExhausted);
}

TEST_F(Headless, HeldButtonAtTheEndOfTheScriptStillEndsTheTest) {
    // Never released, so a program waiting for the button to come up would poll for good; the end
    // of the script has to stop it even while the button is down.
    headless::Script().Press(Left);
    EXPECT_THROW(
        {
            for (;;) platform::PollMouse();
        },
        headless::ScriptExhausted);
}

TEST_F(Headless, ReadingAKeyWithNothingLeftToTypeThrowsAtOnce) {
    // Unlike the polls, ReadKey has no allowance of idle calls: it cannot return without a key, so
    // it throws the first time.
    EXPECT_THROW(platform::ReadKey(), headless::ScriptExhausted);
    headless::Script().Click(1, 1).Type("a");
    // The click queued ahead of the key does not block the read, which works through the script
    // until a key turns up.
    EXPECT_EQ(platform::ReadKey(), 'a');
    EXPECT_THROW(platform::ReadKey(), headless::ScriptExhausted);
}

TEST_F(Headless, KeysStayWaitingUntilRead) {
    // The text is UTF-8 here but arrives as the single-byte codes of DOS code page 437: é is 130
    // and ½ is 171. The line feed arrives as Enter, 13.
    headless::Script().Type("Zé½\n").Backspace().Key(27);
    EXPECT_TRUE(platform::KeyWaiting());
    EXPECT_TRUE(platform::KeyWaiting());
    std::vector<int> read;
    // Keys can still be in the script while none is waiting, so the loop also runs on pending
    // items; the polls in its condition and body move the script on.
    while (platform::KeyWaiting() || headless::PendingScriptItems() > 0) {
        if (platform::KeyWaiting()) read.push_back(platform::ReadKey());
    }
    EXPECT_EQ(read, (std::vector<int>{'Z', 130, 171, 13, 8, 27}));
}

TEST_F(Headless, TypingACharacterWithoutCodeIsATestMistake) {
    // The euro sign has no code to be sent as, and the error is raised while the script is being
    // written, not later when it is played.
    EXPECT_THROW(headless::Script().Type("€"), std::invalid_argument);
}

TEST_F(Headless, TypedKeysDoNotCountAsIdlePolls) {
    // A long text typed at the end of the script is read in full.
    const std::string text(300, 'x');
    headless::Script().Type(text);
    int read = 0;
    // Ends at the first poll that finds no key, so a key arriving late would leave the count below
    // 300.
    for (;;) {
        platform::PollMouse();
        if (!platform::KeyWaiting()) break;
        platform::ReadKey();
        ++read;
    }
    EXPECT_EQ(read, 300);
}

TEST_F(Headless, ScriptAddedLaterStartsFromNow) {
    // Time that passed before the script was written must not be set against it; otherwise the 200
    // ms would already be over.
    platform::Delay(5000);
    headless::Script().Hold(200).Click(3, 4);
    const std::uint32_t start = platform::Milliseconds();
    while (platform::PollMouse().buttons == 0) {
    }
    // The hold starts at the first poll, one step after `start`, and the click follows 200 ms
    // later.
    EXPECT_EQ(platform::Milliseconds() - start, 200u + headless::PollStepMs) << "from the next poll";
}

TEST_F(Headless, SetDateTimeAdvancesWithTheVirtualClock) {
    // 23:59:59.50 plus 600 ms is 00:00:00.10 on the next day, and 2024 is a leap year, so that day
    // is 29 February. The weekday is given as 0 but comes back as 4, so it is worked out from the
    // date.
    headless::SetDateTime({2024, 2, 28, 23, 59, 59, 50, 0});
    platform::Delay(600);
    const platform::DateTime now = platform::Now();
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.month, 2);
    EXPECT_EQ(now.day, 29);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.minute, 0);
    EXPECT_EQ(now.second, 0);
    EXPECT_EQ(now.hundredths, 10);
    EXPECT_EQ(now.dayOfWeek, 4);  // a Thursday
}

TEST_F(Headless, SystemDateTimeByDefault) {
    const platform::DateTime now = platform::Now();
    // The real date is not known to the test, so only limits can be checked.
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

TEST_F(Headless, TerminateThrowsWithCodeAndMessage) {
    try {
        // Terminate leaves by an exception here, so a test survives it and can look at the exit
        // code; FAIL is reached only if it comes back.
        platform::Terminate(2, "pelorantis: runtime error 2");
        FAIL() << "Terminate returned";
    } catch (const platform::Terminated& t) {
        EXPECT_EQ(t.exitCode, 2);
        EXPECT_EQ(t.message, "pelorantis: runtime error 2");
    }
}

TEST_F(Headless, OpenScreenGivesBlackScreenAndStandardPalette) {
    // Pixel and palette are spoiled before opening, so the checks below show that OpenScreen
    // really resets them.
    platform::Framebuffer()[5] = 9;
    platform::SetPaletteEntry(1, {1, 2, 3});
    platform::OpenScreen();
    EXPECT_TRUE(headless::ScreenOpen());
    EXPECT_EQ(headless::PixelIndex(5, 0), 0);
    EXPECT_EQ(platform::GetPaletteEntry(1).blue, 42);
    // Opening again changes nothing.
    platform::Framebuffer()[5] = 9;
    platform::OpenScreen();
    EXPECT_EQ(headless::PixelIndex(5, 0), 9);
    platform::CloseScreen();
    EXPECT_FALSE(headless::ScreenOpen());
    // Closing keeps the picture, so a test can still examine it after the program has shut its
    // graphics.
    EXPECT_EQ(headless::PixelIndex(5, 0), 9);
}

TEST_F(Headless, PaletteComponentsAreSixBit) {
    platform::SetPaletteEntry(3, {70, 63, 0});
    // 70 is cut to the largest 6-bit value, 63; dropping the high bits instead would give 6.
    EXPECT_EQ(platform::GetPaletteEntry(3).red, 63);
    // The palette has entries 0 to 15. Setting entry 16 has no effect, and reading it gives black.
    platform::SetPaletteEntry(16, {1, 1, 1});
    EXPECT_EQ(platform::GetPaletteEntry(16).red, 0);
    EXPECT_EQ((headless::ShownRgb(0, 0)), (std::array<std::uint8_t, 3>{0, 0, 0}));
    platform::Framebuffer()[0] = 14;
    // Six-bit components are stretched to eight bits: 63 becomes 255 and 21 becomes 21 * 255 / 63
    // = 85, which makes the standard yellow of entry 14.
    EXPECT_EQ((headless::ShownRgb(0, 0)), (std::array<std::uint8_t, 3>{255, 255, 85}));
}

TEST_F(Headless, ResetForgetsEverything) {
    platform::OpenScreen();
    platform::Framebuffer()[0] = 3;
    platform::SetPaletteEntry(3, {0, 0, 0});
    headless::Script().Click(1, 1).Type("abc");
    // The poll carries out the click, so there is a recorded press for Reset to forget as well as
    // steps still in the queue.
    platform::PollMouse();
    platform::Delay(50);
    platform::SoundOn(5000);
    headless::Reset();
    EXPECT_FALSE(headless::ScreenOpen());
    EXPECT_EQ(headless::PixelIndex(0, 0), 0);
    EXPECT_EQ(platform::GetPaletteEntry(3).green, 42);
    EXPECT_EQ(headless::PendingScriptItems(), 0u);
    EXPECT_EQ(platform::Milliseconds(), 0u);
    EXPECT_TRUE(headless::SoundLog().empty());
    int x = 0;
    int y = 0;
    // The press made before Reset must not be handed out after it.
    EXPECT_EQ(platform::TakeButtonPresses(0, x, y), 0u);
    EXPECT_THROW(platform::ReadKey(), headless::ScriptExhausted);
}

TEST_F(Headless, SoundIsLoggedWithTheVirtualTime) {
    platform::Delay(30);
    platform::SoundOn(5000);
    platform::Delay(10);
    platform::SoundOff();
    ASSERT_EQ(headless::SoundLog().size(), 2u);
    EXPECT_EQ(headless::SoundLog()[0].milliseconds, 30u);
    EXPECT_EQ(headless::SoundLog()[0].frequencyHz, 5000);
    EXPECT_EQ(headless::SoundLog()[1].milliseconds, 40u);
    // Switching the sound off is logged as frequency 0, so a tone's length is the difference of
    // two times: 40 - 30 = 10 ms.
    EXPECT_EQ(headless::SoundLog()[1].frequencyHz, 0);
}

TEST_F(Headless, PointerOverlayFollowsTheHostWithinItsConfinement) {
    // Each word is one row of 16 pixels with the leftmost in the top bit. Row 0 has its first
    // pixel masked out and then set, which gives white; in row 15 the 0x4000 bit inverts the
    // second pixel.
    const std::uint16_t screen[16] = {0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const std::uint16_t cursor[16] = {0x8000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x4000};
    platform::SetPointerImage(screen, cursor, 0, 0);
    // The first two numbers limit x to 100..600 and the last two y to 50..60, so the move to (20,
    // 400) below stops at (100, 60).
    platform::SetPointerConfinement(600, 100, 50, 60);  // corners in any order
    platform::SetPointerOverlay(true, 200, 55);
    headless::Script().Move(20, 400);
    platform::PollMouse();
    EXPECT_EQ(headless::Pointer().x, 100);
    EXPECT_EQ(headless::Pointer().y, 60);
    // The pointer is drawn over the framebuffer, never into it: white (0 AND 0 XOR 15) at its hot
    // spot, the inverted colour where both masks are 1.
    platform::Framebuffer()[75 * 640 + 101] = 1;
    EXPECT_EQ((headless::ShownRgb(100, 60)), (std::array<std::uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ((headless::ShownRgb(100, 60, false)), (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(headless::PixelIndex(100, 60), 0);
    EXPECT_EQ((headless::ShownRgb(101, 75)), (std::array<std::uint8_t, 3>{255, 255, 85}));  // 1 XOR 15
}

// Reads a PNG back: width, height and the RGB bytes.
struct PngPicture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<png_byte> rgb;
};

// An unreadable file gives a picture of width and height 0, which the size checks of the caller
// then report.
PngPicture ReadPng(const std::string& path) {
    PngPicture picture;
    png_image image{};
    // libpng's simplified reader refuses an image whose version field is not set.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    // The format has to be chosen before PNG_IMAGE_SIZE, which works out the buffer from it: 640 *
    // 480 * 3 bytes for RGB.
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) picture.rgb.clear();
    return picture;
}

TEST_F(Headless, ScreenIsWrittenAsPngWithAndWithoutThePointer) {
    platform::OpenScreen();
    for (int x = 0; x < 640; ++x) platform::Framebuffer()[10 * 640 + x] = 4;  // a red line on row 10
    // Clearing under the whole image and setting only two rows makes a white bar on rows 0 and 1
    // above a black block on rows 2 to 15.
    const std::uint16_t screen[16] = {};
    const std::uint16_t cursor[16] = {0xFFFF, 0xFFFF};
    platform::SetPointerImage(screen, cursor, 0, 0);
    platform::SetPointerOverlay(true, 0, 10);

    const auto dir = std::filesystem::temp_directory_path();
    // The process number keeps tests that run at the same time from writing to the same file.
    const std::string with = (dir / ("pelorantis_png_with_" + std::to_string(getpid()) + ".png")).string();
    const std::string without =
        (dir / ("pelorantis_png_without_" + std::to_string(getpid()) + ".png")).string();
    headless::WriteScreenPng(with, true);
    headless::WriteScreenPng(without, false);

    const PngPicture a = ReadPng(with);
    const PngPicture b = ReadPng(without);
    // Removed before the first check, because a failing ASSERT leaves the test at once and the
    // files would stay behind.
    std::filesystem::remove(with);
    std::filesystem::remove(without);
    ASSERT_EQ(a.width, 640u);
    ASSERT_EQ(a.height, 480u);
    ASSERT_EQ(b.rgb.size(), 640u * 480u * 3u);
    auto rgb = [](const PngPicture& p, int x, int y) {
        // Three bytes a pixel: (5, 10) begins at (10 * 640 + 5) * 3 = 19215.
        const std::size_t i = (std::size_t(y) * 640 + x) * 3;
        return std::array<int, 3>{p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
    };
    // Red in the standard palette is 42 of 63, so it is written as 42 * 255 / 63 = 170.
    EXPECT_EQ(rgb(b, 320, 10), (std::array<int, 3>{170, 0, 0}));
    EXPECT_EQ(rgb(b, 5, 10), (std::array<int, 3>{170, 0, 0}));
    EXPECT_EQ(rgb(a, 5, 10), (std::array<int, 3>{255, 255, 255}));  // under the pointer's white row
    EXPECT_EQ(rgb(a, 5, 12), (std::array<int, 3>{0, 0, 0}));        // under its black part
    EXPECT_EQ(rgb(a, 20, 10), (std::array<int, 3>{170, 0, 0}));     // beside it
}

TEST_F(Headless, PngToAnUnwritablePlaceThrows) {
    // The directory does not exist, so the file cannot be created; the failure has to reach the
    // caller as an exception.
    EXPECT_THROW(headless::WriteScreenPng("/nonexistent-dir/screen.png"), std::runtime_error);
}

}  // namespace
