#include "ui/mouse.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "support/fresh_program.hpp"

namespace {

using headless::Left;
using headless::Right;

class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FreshProgram();
        ui::InitMouse();
    }
};

bool PointerShown() {
    return headless::Pointer().visible;
}

TEST_F(Mouse, HideAndShowAreCounted) {
    struct Case {
        std::string calls;  // after InitMouse, which leaves the pointer hidden one level deep
        bool visible;
    };
    const Case cases[] = {
        {"", false},     {"S", true},       {"SS", true},   {"SH", false}, {"SHS", true},
        {"SHHS", false}, {"SHHSS", true},   {"SSH", false},  // a show on a visible pointer changes nothing
        {"HSS", true},   {"SSSHHS", false},
    };
    for (const Case& c : cases) {
        ui::ResetMouse();
        for (char call : c.calls) (call == 'S' ? ui::ShowPointer : ui::HidePointer)();
        EXPECT_EQ(PointerShown(), c.visible) << "calls " << c.calls;
    }
}

TEST_F(Mouse, ResetHidesThePointerOneLevelDeep) {
    ui::ShowPointer();
    ASSERT_TRUE(PointerShown());
    ui::ResetMouse();
    EXPECT_FALSE(PointerShown());
    ui::ShowPointer();
    EXPECT_TRUE(PointerShown());
}

TEST_F(Mouse, PointInBoxIsStrictOnAllFourSides) {
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{15, 25, true},  {11, 21, true},  {19, 29, true},  {10, 25, false},
                          {20, 25, false}, {15, 20, false}, {15, 30, false}, {10, 20, false},
                          {20, 30, false}, {9, 25, false},  {15, 31, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ui::PointInBox(c.x, c.y, 10, 20, 20, 30), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(Mouse, WaitClickGivesWhereThePressWasMadeAndTheButtons) {
    // The right button goes down at (100, 100); by the time the program reads it the pointer is at
    // (200, 150). The press acts where it was made, not on what the pointer reached since.
    headless::Script().Hold(10).Move(100, 100).Press(Right).Hold(0).Move(200, 150).Hold(300).Release(Right);
    platform::Delay(50);  // busy while the hand goes on
    const auto [x, y, buttons] = ui::WaitClick();
    EXPECT_EQ(platform::PeekMouse().x, 200) << "the pointer moved on before the read";
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
}

TEST_F(Mouse, WaitClickSeesAQuickClickAndBothButtons) {
    headless::Script()
        .Wait(1000)
        .Click(30, 40)
        .Move(50, 60)
        .Press(Left)
        .Press(Right)
        .Hold(0)
        .Release(Left)
        .Release(Right);
    ui::Click click = ui::WaitClick();
    EXPECT_EQ(click.buttons, 1);
    EXPECT_EQ(click.x, 30);
    EXPECT_EQ(click.y, 40);
    click = ui::WaitClick();
    EXPECT_EQ(click.buttons, 3);
    EXPECT_EQ(click.x, 50);
    EXPECT_EQ(click.y, 60);
}

TEST_F(Mouse, QuickClickSeenByAPositionReadStaysForTheNextButtonRead) {
    // The file picker reads the buttons, then the position, in turn: a click that the position
    // read happens to poll must still end the next button read.
    headless::Script().Click(30, 40);
    ui::PointerReading pointer;
    while (pointer.x != 30) pointer = ui::ReadPointer();
    EXPECT_EQ(pointer.buttons, 0) << "released already: the position read reports the buttons held";
    ui::ButtonPress press = ui::ReadButtonPress(0);
    EXPECT_EQ(press.status, 1);
    EXPECT_EQ(press.count, 1);
    press = ui::ReadButtonPress(0);
    EXPECT_EQ(press.status, 0) << "reported down to one button read only";
}

TEST_F(Mouse, PressesMadeWhileTheProgramIsBusyAreEachReportedInOrderWhereTheyWereMade) {
    headless::Script()
        .Click(10, 10)
        .Hold(50)
        .Click(20, 20)
        .Hold(50)
        .Click(30, 30, Right)
        .Hold(50)
        .Move(40, 40);
    EXPECT_EQ(ui::WaitClick().x, 10);
    // Busy while the other two come and the pointer moves on; the position reads gather them.
    platform::Delay(400);
    for (int i = 0; i < 3; ++i) ui::ReadPointer();
    const ui::Click second = ui::WaitClick();
    const ui::Click third = ui::WaitClick();
    EXPECT_EQ(second.x, 20) << "another press waits behind it: where it was made";
    EXPECT_EQ(second.buttons, 1);
    EXPECT_EQ(third.buttons, 2);
    EXPECT_EQ(third.x, 30) << "the last one too, though the pointer is at 40 now";
}

TEST_F(Mouse, ADoubleClickBelongsToWhatActedOnItsFirstPressUnlessThatSteps) {
    for (const bool steps : {false, true}) {
        testsupport::FreshProgram();
        ui::InitMouse();
        headless::Script().Click(100, 100).Hold(60).Click(102, 99).Hold(60).Click(101, 101);
        ui::WaitClick();
        if (steps) ui::RepeatWhileHeld([](int, int) { return true; });
        platform::Delay(400);
        int more = 0;
        while (ui::ReadButtonPress(0).status != 0) ++more;
        EXPECT_EQ(more, steps ? 1 : 0) << "the second and third press: one read, or none";
    }
}

TEST_F(Mouse, WaitClickDoesNotEndOnEnter) {
    headless::Script().Enter().Click(5, 5, Left);
    const ui::Click click = ui::WaitClick();
    EXPECT_EQ(click.buttons, 1);
    EXPECT_EQ(click.x, 5);
    // The key was not read: it is still waiting for the program's next keyboard read.
    EXPECT_TRUE(platform::KeyWaiting());
    EXPECT_EQ(platform::ReadKey(), 13);
}

TEST_F(Mouse, AHeldButtonEndsOneWaitUnlessItsControlRepeats) {
    // A command loop with its 400 ms pause: a held button acts once, or once a pause for a control
    // that steps while held.
    for (const bool repeats : {false, true}) {
        testsupport::FreshProgram();
        ui::InitMouse();
        headless::Script().Move(10, 10).Press(Left).Hold(1000).Release(Left);
        int clicks = 0;
        for (;;) {
            try {
                ui::WaitClick();
            } catch (const headless::ScriptExhausted&) {
                break;
            }
            ++clicks;
            if (repeats) ui::RepeatWhileHeld([](int, int) { return true; });
            platform::Delay(400);
        }
        EXPECT_EQ(clicks, repeats ? 3 : 1) << repeats;
    }
}

TEST_F(Mouse, AReportedPressIsNotReportedAgainUntilLetGo) {
    // Press, report, hold: the next reads see nothing; let go and press again (later than a double
    // click would): reported again.
    // A position read with nothing new waits for the host, as the window's does: the pointer moves
    // while the button is held.
    headless::Script().Move(10, 10).Press(Left).Hold(100).Move(11, 11).Hold(500).Release(Left).Hold(0).Press(
        Left);
    EXPECT_EQ(ui::WaitClick().buttons, 1);
    EXPECT_EQ(ui::ReadButtonPress(0).status, 0) << "still held, but acted on";
    EXPECT_EQ(ui::ReadPointer().buttons, 0);
    EXPECT_EQ(platform::PeekMouse().x, 11);
    const std::uint32_t start = platform::Milliseconds();
    EXPECT_EQ(ui::WaitClick().buttons, 1);
    EXPECT_GE(platform::Milliseconds() - start, 450u) << "only the second press ends the wait";
}

TEST_F(Mouse, WaitAfterTheScriptEndsThrows) {
    EXPECT_THROW(ui::WaitClick(), headless::ScriptExhausted);
}

TEST_F(Mouse, ReadButtonPressCountsPressesAndKeepsTheLastPosition) {
    headless::Script()
        .Click(10, 20)
        .Hold(0)
        .Click(30, 40)
        .Hold(0)
        .Click(50, 60, Right)
        .Hold(0)
        .Move(70, 80)
        .Press(Left);
    for (int i = 0; i < 4; ++i) platform::PollMouse();

    ui::ButtonPress press = ui::ReadButtonPress(0);  // left
    EXPECT_EQ(press.status, 1);                      // left is down now
    EXPECT_EQ(press.count, 3);
    EXPECT_EQ(press.x, 70);
    EXPECT_EQ(press.y, 80);

    press = ui::ReadButtonPress(1);  // right
    EXPECT_EQ(press.status, 0) << "left is still down, but its press was reported";
    EXPECT_EQ(press.count, 1);
    EXPECT_EQ(press.x, 50);
    EXPECT_EQ(press.y, 60);

    press = ui::ReadButtonPress(1);  // no new press: the count is 0, the position that of the last press
    EXPECT_EQ(press.count, 0);
    EXPECT_EQ(press.x, 50);
    EXPECT_EQ(press.y, 60);
}

TEST_F(Mouse, RangesConfineThePosition) {
    ui::SetMouseRange(117, 632, 25, 470);
    headless::Script().Move(10, 479).Hold(0).Move(639, 0).Hold(0).Move(300, 200);
    const std::array<std::array<int, 2>, 3> expected{{{117, 470}, {632, 25}, {300, 200}}};
    ui::ShowPointer();
    for (const auto& where : expected) {
        const auto [buttons, x, y] = ui::ReadPointer();
        EXPECT_EQ(x, where[0]);
        EXPECT_EQ(y, where[1]);
        EXPECT_EQ(headless::Pointer().x, where[0]);  // the pointer is drawn where the driver says
        EXPECT_EQ(headless::Pointer().y, where[1]);
    }

    // A range given with min > max is taken the right way round.
    ui::SetPointerRangeX(200, 100);
    ui::PointerReading pointer = ui::ReadPointer();
    EXPECT_EQ(pointer.x, 200);
    EXPECT_EQ(headless::Pointer().x, 200);  // the drawn pointer moves with the range at once

    ui::ResetMouseRange();
    pointer = ui::ReadPointer();
    EXPECT_EQ(pointer.x, 300);
}

TEST_F(Mouse, SetPointerPositionIsConfinedAndMovesTheHostPointer) {
    ui::SetMouseRange(40, 600, 97, 129);
    ui::SetPointerPosition(5, 500);
    EXPECT_EQ(platform::PeekMouse().x, 40);
    EXPECT_EQ(platform::PeekMouse().y, 129);
    headless::Script().Hold(50).Click(Left);
    const auto [x, y, buttons] = ui::WaitClick();
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 129);
}

TEST_F(Mouse, PointerFollowsTheHostDuringWaits) {
    ui::ShowPointer();
    headless::Script().Move(123, 45);
    platform::KeyWaiting();  // any poll, not only the driver's own
    EXPECT_TRUE(headless::Pointer().visible);
    EXPECT_EQ(headless::Pointer().x, 123);
    EXPECT_EQ(headless::Pointer().y, 45);
}

TEST_F(Mouse, ArrowShapeIsInstalled) {
    const headless::PointerState pointer = headless::Pointer();
    const std::array<std::uint16_t, 16> screen{0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF,
                                               0x00FF, 0x007F, 0x003F, 0x001F, 0x000F, 0x00FF,
                                               0x10FF, 0xF87F, 0xF87F, 0xF87F};
    const std::array<std::uint16_t, 16> cursor{0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
                                               0x7E00, 0x7F00, 0x7F80, 0x7FC0, 0x7C00, 0x6600,
                                               0x0600, 0x0300, 0x0300, 0x0000};
    EXPECT_EQ(pointer.screenMask, screen);
    EXPECT_EQ(pointer.cursorMask, cursor);
    EXPECT_EQ(pointer.hotX, 0);
    EXPECT_EQ(pointer.hotY, 0);
}

TEST_F(Mouse, EveryShapeHasItsHotSpot) {
    const std::array<std::array<int, 2>, 12> hotSpots{
        {{0, 0}, {7, 0}, {0, 4}, {5, 8}, {5, 0}, {8, 7}, {8, 8}, {0, 0}, {1, 8}, {14, 8}, {7, 1}, {7, 14}}};
    for (int n = 1; n <= 12; ++n) {
        ui::SetPointerShape(n);
        const headless::PointerState pointer = headless::Pointer();
        EXPECT_EQ(pointer.hotX, hotSpots[n - 1][0]) << "shape " << n;
        EXPECT_EQ(pointer.hotY, hotSpots[n - 1][1]) << "shape " << n;
        // The hot spot lies on the drawn part of the shape, not on a transparent pixel.
        const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> pointer.hotX);
        EXPECT_EQ(pointer.screenMask[pointer.hotY] & bit, 0) << "shape " << n;
    }
    ui::SetPointerShape(8);
    const headless::PointerState copy = headless::Pointer();
    ui::SetPointerShape(1);
    EXPECT_EQ(copy.screenMask, headless::Pointer().screenMask);
    EXPECT_EQ(copy.cursorMask, headless::Pointer().cursorMask);
    ui::SetPointerShape(13);  // no such shape: the arrow stays
    EXPECT_EQ(headless::Pointer().cursorMask, copy.cursorMask);
}

TEST_F(Mouse, ArrowIsDrawnBlackOutlinedAndWhite) {
    ui::ShowPointer();
    ui::SetPointerPosition(300, 200);
    platform::Framebuffer()[200 * 640 + 300] = 4;  // under the arrow's tip: black
    platform::Framebuffer()[200 * 640 + 310] = 4;  // beside the arrow: untouched
    EXPECT_EQ((headless::ShownRgb(300, 200)), (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ((headless::ShownRgb(301, 202)), (std::array<std::uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ((headless::ShownRgb(310, 200)), (std::array<std::uint8_t, 3>{170, 0, 0}));
    ui::HidePointer();
    EXPECT_EQ((headless::ShownRgb(301, 202)), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST_F(Mouse, WithoutADriverEverythingReadsZero) {
    headless::Script().Click(10, 20);
    ui::MousePresent = false;
    const ui::ButtonPress press = ui::ReadButtonPress(0);
    EXPECT_EQ(press.status, 0);
    EXPECT_EQ(press.count, 0);
    EXPECT_EQ(press.x, 0);
    EXPECT_EQ(press.y, 0);
    const ui::PointerReading pointer = ui::ReadPointer();
    EXPECT_EQ(pointer.buttons, 0);
    EXPECT_EQ(pointer.x, 0);
    ui::ShowPointer();
    EXPECT_FALSE(PointerShown());
    EXPECT_EQ(headless::PollCount(), 0u);  // no driver, no calls
    EXPECT_TRUE(ui::PointInBox(1, 1, 0, 0, 2, 2));
    // The wait on a button never ends without a driver; here it ends when the script runs out.
    EXPECT_THROW(ui::WaitClick(), headless::ScriptExhausted);
}

}  // namespace
