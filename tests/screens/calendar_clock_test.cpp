#include "screens/calendar_clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "screens/screen_test_support.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"

namespace {

using screens::ClockPoint;
using screens::RotatePoint;
using testsupport::ScreenPixel;
using testsupport::TextAt;

// The face centre on the screen.
constexpr int CentreX = 440;
constexpr int CentreY = 190;

TEST(RotatePoint, TurnsClockwiseBySixDegreeSteps) {
    for (int n = 0; n <= 115; ++n) {
        const double angle = 6.0 * n * M_PI / 180;
        const ClockPoint p = RotatePoint(0, -50, n);
        EXPECT_NEAR(p.x, 50 * std::sin(angle), 0.6) << n;
        EXPECT_NEAR(p.y, -50 * std::cos(angle), 0.6) << n;
    }
    EXPECT_EQ(RotatePoint(7, -3, 0), (ClockPoint{7, -3}));
    EXPECT_EQ(RotatePoint(7, -3, 60), (ClockPoint{7, -3}));
    EXPECT_EQ(RotatePoint(0, -43, 15), (ClockPoint{43, 0}));  // the second dot at 15 s
    EXPECT_EQ(RotatePoint(0, -43, 30), (ClockPoint{0, 43}));
}

TEST(RotatePoint, HourMarksFollowFromEachOther) {
    const ClockPoint expected[12] = {{25, -43}, {43, -25}, {50, 0},  {43, 25},   {25, 43},   {0, 50},
                                     {-25, 43}, {-43, 25}, {-50, 0}, {-43, -25}, {-25, -43}, {0, -50}};
    ClockPoint mark{0, -50};
    for (const ClockPoint& next : expected) {
        mark = RotatePoint(mark.x, mark.y, 5);
        EXPECT_EQ(mark, next);
    }
}

TEST(Calendar, WeekdaysAndMonthLengths) {
    struct Day {
        int year, month, day, weekday;
    };
    for (const Day& d : {Day{1970, 1, 1, 4}, Day{2000, 2, 29, 2}, Day{2024, 2, 1, 4}, Day{1900, 3, 1, 4},
                         Day{2100, 3, 1, 1}, Day{1600, 1, 1, 6}, Day{2023, 1, 1, 0}, Day{2022, 10, 1, 6}})
        EXPECT_EQ(screens::WeekdayOf(d.year, d.month, d.day), d.weekday)
            << d.year << '-' << d.month << '-' << d.day;

    struct Length {
        int year, month, days;
    };
    for (const Length& l :
         {Length{2024, 2, 29}, Length{2023, 2, 28}, Length{2000, 2, 29}, Length{1900, 2, 28},
          Length{2100, 2, 28}, Length{2023, 4, 30}, Length{2023, 12, 31}})
        EXPECT_EQ(screens::DaysInMonth(l.year, l.month), l.days) << l.year << '-' << l.month;
}

TEST(Calendar, GridOfMonthsStartingOnSundayAndOnSaturday) {
    // January 2023 starts on a Sunday.
    const screens::CalendarGrid january = screens::BuildCalendarGrid(2023, 1, 15);
    EXPECT_EQ(january.texts[screens::CalendarCell(1, 1)], "1 ");
    EXPECT_EQ(january.texts[screens::CalendarCell(5, 3)], "31 ");
    EXPECT_EQ(january.texts[screens::CalendarCell(5, 4)], "");
    EXPECT_EQ(january.colours[15], 13);
    EXPECT_EQ(january.colours[14], 11);

    // October 2022 starts on a Saturday and reaches row 6.
    const screens::CalendarGrid october = screens::BuildCalendarGrid(2022, 10, 31);
    for (int column = 1; column <= 6; ++column)
        EXPECT_EQ(october.texts[screens::CalendarCell(1, column)], "");
    EXPECT_EQ(october.texts[screens::CalendarCell(1, 7)], "1 ");
    EXPECT_EQ(october.texts[screens::CalendarCell(6, 2)], "31 ");
    EXPECT_EQ(screens::CalendarCell(6, 2), 37);
    EXPECT_EQ(october.colours[37], 13);
    int magenta = 0;
    for (int cell = 1; cell <= 42; ++cell) magenta += october.colours[cell] == 13;
    EXPECT_EQ(magenta, 1);

    const screens::CalendarGrid leap = screens::BuildCalendarGrid(2024, 2, 1);
    EXPECT_EQ(leap.texts[29 + 4], "29 ");
    EXPECT_EQ(leap.texts[30 + 4], "");
}

class CalendarClock : public screentest::ScreenTest {
protected:
    static void SetClock(int year, int month, int day, int hour, int minute, int second, int hundredths = 0) {
        headless::SetDateTime({year, month, day, hour, minute, second, hundredths});
    }
    static void RunUntilScriptEnds() {
        ASSERT_TRUE(testsupport::RunUntilScriptEnds(screens::ShowCalendarClock)) << "the clock closed";
    }
    static bool Green(ClockPoint fromCentre) {
        return ScreenPixel(CentreX + fromCentre.x, CentreY + fromCentre.y) == ui::LightGreen;
    }
};

TEST_F(CalendarClock, CalendarOfTheMonthWithToday) {
    SetClock(2024, 2, 29, 9, 30, 0);
    RunUntilScriptEnds();
    testsupport::KeepScreenshot("clock_2024_02_29");
    EXPECT_TRUE(TextAt(155, 150, ui::LightGreen, "Sun"));
    EXPECT_TRUE(TextAt(317, 150, ui::LightGreen, "Sat"));
    EXPECT_TRUE(TextAt(265, 165, ui::LightCyan, "1 "));      // Thursday the first
    EXPECT_TRUE(TextAt(265, 225, ui::LightMagenta, "29 "));  // row 5, Thursday
    EXPECT_TRUE(TextAt(192, 130, ui::LightMagenta, "February 2024 "));
    EXPECT_EQ(testsupport::BeepCount(), 1);
}

TEST_F(CalendarClock, HandsAtTwelveAndAtThreeThirtySix) {
    SetClock(2024, 5, 1, 12, 0, 0);
    RunUntilScriptEnds();
    EXPECT_TRUE(Green({0, -38}));  // minute hand tip
    EXPECT_TRUE(Green({0, -23}));  // hour hand tip
    EXPECT_TRUE(Green({0, -10}));
    EXPECT_EQ(ScreenPixel(CentreX, CentreY), ui::Red);
    EXPECT_FALSE(Green({10, -10}));

    SetClock(2024, 5, 1, 3, 36, 40);
    RunUntilScriptEnds();
    testsupport::KeepScreenshot("clock_03_36");
    const double hour = (15 + 3) * 6 * M_PI / 180;  // 108 degrees from the top
    const double minute = 36 * 6 * M_PI / 180;
    EXPECT_TRUE(Green({static_cast<int>(std::lround(23 * std::sin(hour))),
                       static_cast<int>(std::lround(-23 * std::cos(hour)))}));
    EXPECT_TRUE(Green({static_cast<int>(std::lround(38 * std::sin(minute))),
                       static_cast<int>(std::lround(-38 * std::cos(minute)))}));
    EXPECT_FALSE(Green({0, -38}));  // the face was cleared for the new minute
    EXPECT_FALSE(Green({0, -23}));
}

TEST_F(CalendarClock, SecondDotMovesAndTheOldOneIsErased) {
    SetClock(2024, 5, 1, 10, 10, 14, 50);  // second 15 begins half a second later
    RunUntilScriptEnds();
    EXPECT_TRUE(Green({43, 0}));
    EXPECT_EQ(ScreenPixel(CentreX + RotatePoint(0, -43, 14).x, CentreY + RotatePoint(0, -43, 14).y),
              ui::Black);

    SetClock(2024, 5, 1, 10, 10, 30);
    RunUntilScriptEnds();
    EXPECT_TRUE(Green({0, 43}));
}

TEST_F(CalendarClock, AKeyClosesItAndTheScreenComesBack) {
    testsupport::PaintTestPattern();
    const testsupport::ScreenImage before = testsupport::Screen();
    SetClock(2024, 5, 1, 10, 10, 0);
    headless::Script().Wait(2000).Type("k");
    screens::ShowCalendarClock();
    EXPECT_EQ(testsupport::Screen(), before);
    EXPECT_FALSE(platform::KeyWaiting()) << "the key closed the clock and does nothing more";
    EXPECT_GE(platform::Milliseconds(), 3000u);
    const ui::ViewPortSettings view = ui::GetViewSettings();
    EXPECT_EQ(view.y1, 20);
    EXPECT_TRUE(headless::Pointer().visible);
}

TEST_F(CalendarClock, TheButtonThatOpenedItHasTimeToBeLetGo) {
    SetClock(2024, 5, 1, 10, 10, 0);
    headless::Script().Press().Hold(300).Release().Wait(1500).Click(300, 300);
    // The command loop's read of the press that opens the clock.
    const int buttons = ui::ReadButtonPress(0).status;
    ASSERT_EQ(buttons, 1);
    const std::uint32_t start = platform::Milliseconds();
    screens::ShowCalendarClock();
    EXPECT_EQ(headless::PendingScriptItems(), 0u);
    EXPECT_GE(platform::Milliseconds() - start, 1500u + 1000u);
}

TEST_F(CalendarClock, MidnightBuildsTheNextMonth) {
    SetClock(2024, 2, 29, 23, 59, 59);
    headless::Script().Wait(1500).Move(300, 300);  // a user who only moves the mouse
    RunUntilScriptEnds();
    EXPECT_TRUE(TextAt(292, 165, ui::LightMagenta, "1 "));                      // Friday the first of March
    EXPECT_EQ(testsupport::CountPixels(ui::LightCyan, 265, 165, 280, 172), 0);  // the Thursday is empty
    EXPECT_TRUE(TextAt(204, 130, ui::LightMagenta, "March 2024 "));
    EXPECT_EQ(testsupport::BeepCount(), 2);
    EXPECT_TRUE(Green({0, -23}));  // 00:00: both hands up
    EXPECT_TRUE(Green({0, -38}));
}

TEST_F(CalendarClock, ClosingAfterMidnightPutsBackWhatLayUnderTheFirstBuild) {
    testsupport::PaintTestPattern();
    const testsupport::ScreenImage before = testsupport::Screen();
    SetClock(2024, 2, 29, 23, 59, 59);
    headless::Script().Wait(1500).Click(300, 300);
    screens::ShowCalendarClock();
    EXPECT_EQ(testsupport::BeepCount(), 2);
    EXPECT_EQ(testsupport::Screen(), before);
}

}  // namespace
