// A whole scripted session on the headless backend: start-up, clicks through the mouse driver,
// drawing, beeps and pauses, the fade, and the end of the script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "support/fresh_program.hpp"
#include "ui/graphics.hpp"
#include "ui/graphics_startup.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"

namespace {

// A small program in the style of the real one: a click leaves a square (yellow for the left button,
// light magenta for the right), a click in the top right box ends it.
struct HeadlessOutcome {
    int clicks = 0;
    bool exited = false;
};

HeadlessOutcome RunClickProgram(const std::string& screenshot) {
    HeadlessOutcome outcome;
    ui::InitMouse();
    ui::StartGraphics();
    ui::SetFillStyle(ui::SolidFill, ui::Blue);
    ui::Bar(0, 0, 639, 479);
    ui::SetFillStyle(ui::SolidFill, ui::LightRed);
    ui::Bar(600, 0, 639, 19);
    ui::ShowPointer();
    for (;;) {
        const auto [x, y, buttons] = ui::WaitClick();
        ++outcome.clicks;
        if (ui::PointInBox(x, y, 599, -1, 640, 20)) break;
        ui::HidePointer();
        ui::SetFillStyle(ui::SolidFill, buttons == 2 ? ui::LightMagenta : ui::Yellow);
        ui::Bar(x - 2, y - 2, x + 2, y + 2);
        ui::ShowPointer();
        ui::RepeatWhileHeld([](int, int) { return true; });  // a square a pause while the button is held
        ui::Beep();
        ui::ShortPause();
    }
    headless::WriteScreenPng(screenshot, true);
    ui::HidePointer();
    ui::FadeOutPalette();
    ui::StopGraphics();
    outcome.exited = true;
    return outcome;
}

class HeadlessSession : public ::testing::Test {
protected:
    void SetUp() override { testsupport::FreshProgram(); }
    // CTest runs the tests of this suite in parallel processes: each needs a file of its own.
    std::string screenshot = ::testing::TempDir() + "headless_session_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             std::to_string(::getpid()) + ".png";
    void TearDown() override { std::filesystem::remove(screenshot); }
};

TEST_F(HeadlessSession, ClicksAreCarriedOutInOrderAndTheProgramEnds) {
    headless::Script()
        .Click(100, 100)
        .Click(200, 120, headless::Right)
        .Wait(1000)  // the hold begins while the program waits for it
        .Move(300, 300)
        .Press()
        .Hold(900)  // held: the command repeats after each pause
        .Release()
        .Click(620, 10);
    const HeadlessOutcome outcome = RunClickProgram(screenshot);

    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.clicks, 2 + 3 + 1);
    EXPECT_EQ(headless::PixelIndex(98, 98), ui::Yellow);
    EXPECT_EQ(headless::PixelIndex(198, 118), ui::LightMagenta);
    EXPECT_EQ(headless::PixelIndex(302, 302), ui::Yellow);
    EXPECT_EQ(headless::PixelIndex(320, 240), ui::Blue);
    EXPECT_TRUE(std::filesystem::exists(screenshot));
    EXPECT_FALSE(headless::ScreenOpen());
    EXPECT_FALSE(headless::Pointer().visible);  // hidden for the fade and after it

    // A 10 ms tone at 5000 Hz for each of the five squares.
    const auto& sound = headless::SoundLog();
    ASSERT_EQ(sound.size(), 10u);
    for (std::size_t i = 0; i < sound.size(); i += 2) {
        EXPECT_EQ(sound[i].frequencyHz, 5000);
        EXPECT_EQ(sound[i + 1].frequencyHz, 0);
        EXPECT_EQ(sound[i + 1].milliseconds - sound[i].milliseconds, 10u);
    }
}

TEST_F(HeadlessSession, ProgramStillWaitingWhenTheScriptEndsThrows) {
    headless::Script().Click(100, 100).Click(200, 200);
    EXPECT_THROW(RunClickProgram(screenshot), headless::ScriptExhausted);
    // Both clicks were carried out before the wait that could never end.
    EXPECT_EQ(headless::PixelIndex(98, 98), ui::Yellow);
    EXPECT_EQ(headless::PixelIndex(198, 198), ui::Yellow);
}

}  // namespace
