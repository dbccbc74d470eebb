#include "screens/calendar_clock.hpp"

#include <cmath>

#include "base/numeric.hpp"
#include "base/text_conversions.hpp"
#include "platform/platform.hpp"
#include "ui/graphics.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"

namespace screens {

const base::IndexedArray<const char*, 1, 12> MonthNames{{"January", "February", "March", "April", "May",
                                                         "June", "July", "August", "September", "October",
                                                         "November", "December"}};
const base::IndexedArray<int, 1, 12> MonthLengths{{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
const base::IndexedArray<const char*, 1, 7> DayAbbreviations{
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}};

ClockPoint RotatePoint(int x, int y, int n) {
    if (n == 0 || n == 60) return {x, y};
    // The cosine and sine of 6 degrees to six places; each step is stored in single precision.
    constexpr double C = 0.994521;
    constexpr double S = 0.104528;
    float a = static_cast<float>(x);
    float b = static_cast<float>(y);
    // With n = 5, (0, -50) turns through 30 degrees and ends at (25, -43). Steps beyond 60 simply
    // go round again.
    for (int step = 0; step < n; ++step) {
        // Both new values need the old a and b, so neither is stored back until the two are worked
        // out.
        const float turnedA = base::Single(C * a - S * b);
        const float turnedB = base::Single(S * a + C * b);
        a = turnedA;
        b = turnedB;
    }
    return {base::Pixel(a), base::Pixel(b)};
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    return month == 2 && IsLeapYear(year) ? 29 : MonthLengths[month];
}

int WeekdayOf(int year, int month, int day) {
    // Days since 1970-01-01 (a Thursday) by the civil-from-days inverse.
    const long y = month <= 2 ? year - 1 : year;
    // The year here begins in March, which puts the leap day last. Division truncates towards
    // zero, so 399 is taken off a negative y to round down: -1 gives era -1, not 0.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yearOfEra = y - era * 400;
    // The days before the month, counted from March, plus the day from 0: April has month index 1
    // and gives 155 / 5 = 31.
    const long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the era is 4 and dayOfEra 135080, so 584388 + 135080 - 719468 = 0, and the 4
    // added below makes it a Thursday.
    const long days = era * 146097 + dayOfEra - 719468;
    const long weekday = (days + 4) % 7;
    // The remainder takes the sign of days: 1969-12-27 is day -5, gives -1 and becomes 6, a
    // Saturday.
    return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

CalendarGrid BuildCalendarGrid(int year, int month, int today) {
    CalendarGrid grid;
    grid.colours.Fill(ui::LightCyan);
    const int firstWeekday = WeekdayOf(year, month, 1);
    for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        // With the 1st on a Saturday (6), day 1 falls in cell 7 and day 31 in cell 37, so six rows
        // hold any month.
        const int cell = day + firstWeekday;
        grid.texts[cell] = base::IntToTextSpaced(day);
        if (day == today) grid.colours[cell] = ui::LightMagenta;
    }
    return grid;
}

namespace {

constexpr int ClockSlot = 3;
constexpr int Centre = 55;  // the face centre in the clock's own viewport

// The black disc of radius 42 wipes the hands but stays inside the hour marks, at 50. It leaves
// light green set, the colour DrawHand then draws in.
void ClearFace() {
    ui::SetColor(ui::Black);
    ui::SetFillStyle(ui::SolidFill, ui::Black);
    ui::FillEllipse(Centre, Centre, 42, 42);
    ui::SetColor(ui::LightGreen);
    ui::SetFillStyle(ui::SolidFill, ui::LightGreen);
}

// A thin triangle from two base corners to the tip, in the current colour.
void DrawHand(ClockPoint tip, ClockPoint corner1, ClockPoint corner2) {
    ui::Line(Centre + corner1.x, Centre + corner1.y, Centre + tip.x, Centre + tip.y);
    ui::Line(Centre + corner2.x, Centre + corner2.y, Centre + tip.x, Centre + tip.y);
    ui::Line(Centre + corner1.x, Centre + corner1.y, Centre + corner2.x, Centre + corner2.y);
}

// An hour is five steps and twelve minutes are one more: 15:30 gives 75 steps and then 2, which
// stands 102 degrees past twelve.
ClockPoint TurnForHour(ClockPoint point, int hour, int minute) {
    const ClockPoint onTheHour = RotatePoint(point.x, point.y, 5 * hour);
    return RotatePoint(onTheHour.x, onTheHour.y, minute / 12);
}

void DrawHourHand(int hour, int minute) {
    DrawHand(TurnForHour({0, -23}, hour, minute), TurnForHour({-1, 4}, hour, minute),
             TurnForHour({1, 4}, hour, minute));
}

void DrawMinuteHand(int minute) {
    DrawHand(RotatePoint(0, -38, minute), RotatePoint(-1, 4, minute), RotatePoint(1, 4, minute));
    // Set after both hands, so that their lines cannot cover the centre.
    ui::PutPixel(Centre, Centre, ui::Red);
}

struct ClockState {
    int today = 0;
    // 77 is no minute or second, so the loop's first comparison differs and draws the hands and
    // the dot.
    int lastMinute = 77;
    int lastSecond = 77;
    ClockPoint previousDot{100, 100};  // outside the face
    bool firstPass = true;
};

// Draws calendar and face for the date of today. The first build hides the pointer and saves the
// region it covers; a rebuild at midnight draws over the same region.
void BuildScreen(ClockState& state, bool firstBuild) {
    ui::SetViewPort(0, 20, 639, 479, true);
    const platform::DateTime now = platform::Now();
    state.today = now.day;
    const CalendarGrid grid = BuildCalendarGrid(now.year, now.month, now.day);

    if (firstBuild) ui::HidePointer();
    ui::Beep();
    // The pointer is hidden first, or its image would be saved too. A rebuild must not save again:
    // that would store the panel in place of the screen under it.
    if (firstBuild) ui::SaveRegion(120, 90, 520, 246, ClockSlot);
    ui::DrawDialogPanel(122, 92, 394, 150, ui::Yellow);
    for (int row = 1; row <= 6; ++row)
        for (int column = 1; column <= 7; ++column) {
            const int cell = CalendarCell(row, column);
            ui::DrawShadowText(130 + 27 * column, 130 + 15 * row, grid.colours[cell], grid.texts[cell]);
        }
    for (int column = 1; column <= 7; ++column)
        ui::DrawShadowText(128 + 27 * column, 130, ui::LightGreen, DayAbbreviations[column]);
    ui::DrawCentredShadowText(125, 370, 110, ui::LightMagenta,
                              std::string(MonthNames[now.month]) + " " + base::IntToTextSpaced(now.year));
    ui::DrawShadowBox(380, 105, 120, 120, 1, ui::Yellow, ui::Black);

    ui::SetViewPort(385, 135, 495, 245, true);
    ui::PutPixel(Centre, Centre, ui::LightRed);
    ui::SetColor(ui::LightCyan);
    ui::SetFillStyle(ui::SolidFill, ui::LightCyan);
    ClockPoint mark{0, -50};
    for (int hour = 1; hour <= 12; ++hour) {
        mark = RotatePoint(mark.x, mark.y, 5);
        if (hour % 3 == 0) {
            ui::FillEllipse(Centre + mark.x, Centre + mark.y, 4, 2);
        } else {
            ui::FillEllipse(Centre + mark.x, Centre + mark.y, 1, 1);
        }
    }
    ClearFace();
    ui::SetFillStyle(ui::SolidFill, ui::Black);
    // The face is bare again, so these resets make the loop draw the hands and the dot on its next
    // pass.
    state.lastMinute = 77;
    state.lastSecond = 77;
    state.previousDot = {100, 100};
    state.firstPass = true;
}

}  // namespace

void ShowCalendarClock() {
    ClockState state;
    platform::DiscardKeys();  // the clock closes on a key: only on one typed while it shows
    BuildScreen(state, true);
    for (;;) {
        if (platform::Now().day != state.today) BuildScreen(state, false);
        const platform::DateTime now = platform::Now();
        if (now.minute != state.lastMinute) {
            ClearFace();
            DrawHourHand(now.hour, now.minute);
            DrawMinuteHand(now.minute);
            state.lastMinute = now.minute;
        }
        if (now.second != state.lastSecond) {
            const ClockPoint tip = RotatePoint(0, -43, now.second);
            ui::SetColor(ui::Black);
            ui::SetFillStyle(ui::SolidFill, ui::Black);
            ui::FillEllipse(Centre + state.previousDot.x, Centre + state.previousDot.y, 2, 2);
            state.previousDot = tip;
            ui::SetColor(ui::LightGreen);
            ui::SetFillStyle(ui::SolidFill, ui::LightGreen);
            ui::FillEllipse(Centre + tip.x, Centre + tip.y, 2, 2);
            state.lastSecond = now.second;
        }
        // The button that opened the clock may still be down: give it time to be let go. A second
        // may have begun meanwhile: the hands and the dot are looked at again before the wait.
        if (state.firstPass) {
            ui::ShortPause();
            state.firstPass = false;
            continue;
        }
        // Nothing changes before the next second: the polls may sleep until it begins.
        const int untilNextSecond = 1000 - 10 * platform::Now().hundredths;
        platform::WakeUpAt(platform::Milliseconds() + static_cast<std::uint32_t>(untilNextSecond));
        if (ui::ReadButtonPress(0).status != 0 || platform::KeyWaiting()) break;
    }
    ui::SetViewPort(0, 20, 639, 479, true);
    ui::RestoreRegion(120, 90, ClockSlot);
    ui::ShowPointer();
    platform::Delay(1000);
    // The key that closed the clock, and any typed while it closed, do nothing more.
    platform::DiscardKeys();
}

}  // namespace screens
