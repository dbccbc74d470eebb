// The calendar of the current month with a small running analogue clock.
#pragma once

#include <string>

#include "base/indexed_array.hpp"

namespace screens {

struct ClockPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ClockPoint&, const ClockPoint&) = default;
};

// (x, y), relative to the face centre, turned n times by 6 degrees clockwise on the screen (y grows
// downwards), rounded to whole pixels. 0 and 60 steps give the point back unchanged.
ClockPoint RotatePoint(int x, int y, int n);

extern const base::IndexedArray<const char*, 1, 12> MonthNames;
extern const base::IndexedArray<int, 1, 12> MonthLengths;  // February 28; see DaysInMonth
extern const base::IndexedArray<const char*, 1, 7> DayAbbreviations;

bool IsLeapYear(int year);  // the Gregorian rule
int DaysInMonth(int year, int month);
// 0 Sunday .. 6 Saturday, from the proleptic Gregorian calendar.
int WeekdayOf(int year, int month, int day);

// The month's 6 x 7 grid, Sunday first. Cell k (1..42) is row (k - 1) / 7 + 1, column (k - 1) % 7 + 1.
struct CalendarGrid {
    base::IndexedArray<std::string, 1, 42> texts;  // "5 ", "17 "; empty outside the month
    base::IndexedArray<int, 1, 42> colours;        // 11, today 13
};
CalendarGrid BuildCalendarGrid(int year, int month, int today);
inline int CalendarCell(int row, int column) {
    return (row - 1) * 7 + column;
}

// Opens the calendar and clock over the main screen and runs the clock until a mouse button is
// down or a key is waiting (the key is not read). The covered region is put back on leaving; the
// viewport (0, 20)-(639, 479) is left set.
void ShowCalendarClock();

}  // namespace screens
