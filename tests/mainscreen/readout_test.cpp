/*
 * Checks the pointer readout: finding the spot nearest to a click, listing its candidates in a
 * panel, and the indexing mode and loop around them. Runs are executed for real or put together by
 * hand in the session's lastRun, which both NearestSpot and ShowReadout go by. The panel is
 * checked by drawing the expected one with the ui primitives and comparing framebuffers, with the
 * row texts taken from the report file of the same run. The order matters there: the real panel is
 * captured first, because the expected one is painted onto the same screen.
 */
#include "mainscreen/readout.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_conversions.hpp"
#include "mainscreen/execute_run.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "report/parameter_file.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"

namespace mainscreen {
namespace {

using headless::Left;
using headless::Right;
using Screen = std::vector<std::uint8_t>;
using testsupport::WindowScreen;
using testsupport::WindowSession;

struct SpotPosition {
    int x, y;
};

// Where spot n of the window's last run stands on the screen.
SpotPosition SpotAt(int n) {
    const core::Spot& spot = testsupport::SpotOf(n);
    return {spot.screenX, spot.screenY};
}

// Copies the framebuffer, so later drawing does not alter a snapshot. The braces hold two
// pointers, which cannot become bytes, so they select the vector's range constructor and not a
// list of two elements.
Screen Snapshot() {
    return {platform::Framebuffer(),
            platform::Framebuffer() + platform::ScreenWidth * platform::ScreenHeight};
}

// The framebuffer holds one palette index a pixel, row after row: with a width of 640, (200, 100)
// is at 100 * 640 + 200 = 64200.
int Pixel(int x, int y) {
    return platform::Framebuffer()[y * platform::ScreenWidth + x];
}

// The pixels of a screen rectangle that differ between two snapshots.
int Differences(const Screen& a, const Screen& b, int x1, int y1, int x2, int y2) {
    // Both corners are included, so 0, 0, 639, 479 covers the whole 640 by 480 screen.
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            count += a[y * platform::ScreenWidth + x] != b[y * platform::ScreenWidth + x];
    return count;
}

bool HasColour(int colour, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (Pixel(x, y) == colour) return true;
    return false;
}

// Both parts are kept as text, so the comparison also covers how the panel formats the numbers.
struct Row {
    std::string label;
    std::string delta;
};

// The panel as it should look, drawn by hand: the title, the headings and the rows.
Screen ExpectedPanel(const std::string& angle, const std::vector<Row>& rows) {
    // Paints over the live screen, so a snapshot of the real panel has to be taken before this
    // call. Pixels outside the painted parts stay as they were and so agree in both pictures.
    ui::FillArea(120, 26, 350, 250, 7);
    ui::DrawText(125, 30, 0, "angle from A: " + angle + " ");
    ui::DrawText(125, 45, 4, "indices");
    ui::DrawText(290, 45, 4, " delta");
    // Rows count from 1 because the headings take row 0 at y = 45: the first row is at 57 and the
    // twelfth at 45 + 12 * 12 = 189.
    for (std::size_t r = 1; r <= rows.size(); ++r) {
        ui::DrawText(125, 45 + 12 * static_cast<int>(r), 1, rows[r - 1].label);
        ui::DrawText(290, 45 + 12 * static_cast<int>(r), 9, rows[r - 1].delta + " ");
    }
    return Snapshot();
}

// The candidates the report lists for the first spot (kind 1, trace row 2), as the panel shows them.
std::vector<Row> ReportedCandidatesOfSpot1(const testsupport::WorkDir& work) {
    const auto report = testsupport::SplitLines(work.Read("OUTPUT/pelor.dat"));
    std::vector<Row> rows;
    // Lines before the heading with "indices" are passed over, since other parts of the report may
    // also have lines that start with "2:".
    bool inCandidates = false;
    for (const std::string& line : report) {
        if (line.find("indices") != std::string::npos) inCandidates = true;
        if (!inCandidates) continue;
        if (!line.starts_with("2:")) {
            // The first other line after a match ends the block, so later blocks with the same row
            // number are not mixed in; before a match, other lines are merely skipped.
            if (!rows.empty()) break;
            continue;
        }
        std::istringstream fields(line.substr(2));
        Row row;
        // The six indices are joined by single blanks, as in "2 -2 -3 0 3 3". Going through int
        // drops the padding of the report's columns.
        for (int i = 0; i < 6; ++i) {
            int index = 0;
            fields >> index;
            row.label += (i ? " " : "") + std::to_string(index);
        }
        std::string angle;
        // The angle is read only to get past it. The delta stays a string, so "0.555" keeps its
        // three decimals as written.
        fields >> angle >> row.delta;
        rows.push_back(row);
    }
    return rows;
}

// The work directory is a member, so it exists before SetUp and before a run writes its report;
// each test gets a new fixture object.
class Readout : public ::testing::Test {
protected:
    testsupport::WorkDir work;

    void SetUp() override {
        ui::InitGraph();
        ui::InitMouse();
    }
};

TEST_F(Readout, SpotOfKind1AfterTheDefaultRunListsItsTwelveCandidates) {
    testsupport::ExecuteRun();
    const SpotPosition spot = SpotAt(1);
    // The click is 4 and 3 pixels off, a distance of 5, and the search also moves the pointer onto
    // the spot it found.
    EXPECT_EQ(NearestSpot(WindowSession(), spot.x + 4, spot.y - 3), 1);
    EXPECT_EQ(platform::PeekMouse().x, spot.x);
    EXPECT_EQ(platform::PeekMouse().y, spot.y);

    ShowReadout(WindowSession(), 1);
    const Screen shown = Snapshot();
    const std::vector<Row> rows = ReportedCandidatesOfSpot1(work);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].label, "2 -2 -3 0 3 3");
    EXPECT_EQ(rows[0].delta, "0.555");
    EXPECT_EQ(rows[1].label, "3 -3 -5 0 5 5");
    EXPECT_EQ(rows[1].delta, "-0.207");
    const Screen expected = ExpectedPanel("31.822", rows);
    EXPECT_EQ(Differences(shown, expected, 0, 0, 639, 479), 0);
}

// The readout reads the session's last run: a load takes it away (its spots no longer belong to the
// parameters shown), and the next run brings its own.
TEST_F(Readout, ReadsTheLastRunAndNothingAfterALoad) {
    testsupport::ExecuteRun();
    const std::vector<Row> first = ReportedCandidatesOfSpot1(work);
    const SpotPosition before = SpotAt(1);
    // One vector, (3, 5), on phase 2. The output keeps the name pelor.dat, so
    // ReportedCandidatesOfSpot1 finds the second run's report where it found the first.
    work.Write(
        "INPUT/other.inp",
        "T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 2\r\nnumber of vectors NV      [nv<10]: 1\r\n"
        "Q P components nv times          :   3  5\r\ndata output file name            : pelor.dat\r\n"
        "PostScript output  file          : pelor.ps\r\naxial ratio c/a                  :  1.000\r\n");
    WindowSession().paramFileName = "other.inp";
    ASSERT_FALSE(report::LoadParameters(WindowSession()).Refused());
    // 100 is the answer when there is no spot to choose from; the same coordinates gave a spot
    // before the load.
    EXPECT_EQ(NearestSpot(WindowSession(), before.x, before.y), 100);
    ShowReadout(WindowSession(), 1);
    EXPECT_EQ(Differences(Snapshot(), ExpectedPanel("0.000", {}), 0, 0, 639, 479), 0) << "after the load";

    testsupport::ExecuteRun();
    const std::vector<Row> second = ReportedCandidatesOfSpot1(work);
    ASSERT_FALSE(second.empty());
    // Guards the comparison below: if both runs listed the same first candidate, a panel still
    // showing the old run could go unnoticed.
    EXPECT_NE(second[0].label, first[0].label);
    ShowReadout(WindowSession(), NearestSpot(WindowSession(), SpotAt(1).x + 1, SpotAt(1).y));
    const Screen shown = Snapshot();
    // Spot 1 is of kind 1, on trace row 2; its angle is shown when its first hit is accepted.
    const core::VectorResult& vector = WindowSession().lastRun->vectors[0];
    const bool firstAccepted = vector.spots[0].candidates.at(0).accepted;
    const std::string angle = base::RealToText(firstAccepted ? vector.traceAngles[1] : 0.0f, 7, 3);
    EXPECT_EQ(Differences(shown, ExpectedPanel(angle, second), 0, 0, 639, 479), 0) << "after the second run";
}

TEST_F(Readout, SpotsOfKinds3And4ListNothingAndShowAngleZero) {
    testsupport::ExecuteRun();
    for (int m : {3, 4}) {
        ShowReadout(WindowSession(), m);
        const Screen shown = Snapshot();
        EXPECT_EQ(Differences(shown, ExpectedPanel("0.000", {}), 0, 0, 639, 479), 0) << "spot " << m;
    }
}

TEST_F(Readout, BeforeAnyRunNothingIsListedAndThePointerGoesToTheAreaCorner) {
    // Turning the mode on confines the pointer to the drawing area, which is why (0, 0) ends up at
    // (117, 25) below.
    ToggleIndexingMode(WindowScreen());
    EXPECT_EQ(NearestSpot(WindowSession(), 400, 300), 100);
    EXPECT_EQ(platform::PeekMouse().x, 117);  // spot 100 is (0, 0), kept inside the drawing area
    EXPECT_EQ(platform::PeekMouse().y, 25);
    ShowReadout(WindowSession(), 100);
    const Screen shown = Snapshot();
    EXPECT_EQ(Differences(shown, ExpectedPanel("0.000", {}), 0, 0, 639, 479), 0);
}

TEST_F(Readout, NearestSpotGoesByTrueDistanceWithTiesToTheFirstRecorded) {
    struct Case {
        const char* what;
        SpotPosition first, second;
        int x, y;
        int expected;
    };
    // In the ties both squared distances are 10 * 10 + 50 * 50 = 2600, so only the recording order
    // decides. For (600, 100) they are 480 * 480 + 70 * 70 = 235300 and 30 * 30 + 360 * 360 =
    // 130500, so the second spot wins.
    const Case cases[] = {
        {"same distance, first recorded left", {200, 200}, {220, 200}, 210, 250, 1},
        {"same distance, first recorded right", {220, 200}, {200, 200}, 210, 250, 1},
        {"nearer second", {200, 200}, {220, 200}, 219, 201, 2},
        {"far from both, beyond 181 pixels", {120, 30}, {630, 460}, 600, 100, 2},
        {"far the other way", {120, 30}, {630, 460}, 300, 200, 1},
        {"on the spot itself", {300, 300}, {301, 300}, 301, 300, 2},
    };
    for (const Case& c : cases) {
        // A run of one vector whose first two spots stand here; its other five are far off the screen.
        core::VectorResult vector;
        // The five spare spots must stay farther away than the two under test, or one of them
        // could be returned instead.
        for (int k = 0; k < 7; ++k)
            vector.spots[static_cast<std::size_t>(k)] = {k + 1, k + 1, {}, -10000, -10000, {}};
        vector.spots[0].screenX = c.first.x;
        vector.spots[0].screenY = c.first.y;
        vector.spots[1].screenX = c.second.x;
        vector.spots[1].screenY = c.second.y;
        // Replacing lastRun is enough for the search; no run is executed and no report is written
        // in this test.
        WindowSession().lastRun = core::RunResult{1, 4.236f, {vector}};
        EXPECT_EQ(NearestSpot(WindowSession(), c.x, c.y), c.expected) << c.what;
    }
}

TEST_F(Readout, IndexingModeShowsTheMarkerAndConfinesThePointer) {
    const Screen before = Snapshot();
    const std::uint32_t start = platform::Milliseconds();
    ToggleIndexingMode(WindowScreen());
    EXPECT_TRUE(WindowScreen().indexingMode);
    EXPECT_TRUE(HasColour(4, 5, 29, 105, 36));          // "indexing" in red
    EXPECT_EQ(Pixel(6, 26), 0);                         // on black
    EXPECT_GE(platform::Milliseconds() - start, 400u);  // beep and pause
    EXPECT_FALSE(headless::SoundLog().empty());
    // The corner (0, 479) lies outside the area on both axes, so one call tests the left and the
    // lower limit; the same call after the second toggle shows that the limits are gone.
    ui::SetPointerPosition(0, 479);
    EXPECT_EQ(platform::PeekMouse().x, 117);
    EXPECT_EQ(platform::PeekMouse().y, 470);

    ToggleIndexingMode(WindowScreen());
    EXPECT_FALSE(WindowScreen().indexingMode);
    EXPECT_EQ(Pixel(6, 26), 8);  // marker and shadow covered in dark grey
    EXPECT_EQ(Pixel(108, 42), 8);
    EXPECT_EQ(Pixel(200, 100), 7);  // the panel's rectangle in light grey
    EXPECT_GT(Differences(before, Snapshot(), 111, 0, 639, 479), 0);
    ui::SetPointerPosition(0, 479);
    EXPECT_EQ(platform::PeekMouse().x, 0);
    EXPECT_EQ(platform::PeekMouse().y, 479);
}

TEST_F(Readout, LeftClicksShowTheNearestSpotUntilARightClick) {
    testsupport::ExecuteRun();
    const SpotPosition spot = SpotAt(1);
    headless::Script().Click(spot.x + 3, spot.y + 2, Left).Wait(100).Click(Right);
    // The loop does not set this flag itself: left false, it returns without taking a step from
    // the script.
    WindowScreen().readoutActive = true;
    ReadoutLoop(WindowSession(), WindowScreen());
    // Nothing pending means the loop stayed on through the left click and went on to take the
    // right one.
    EXPECT_EQ(headless::PendingScriptItems(), 0u);
    EXPECT_EQ(platform::PeekMouse().x, spot.x);
    EXPECT_EQ(platform::PeekMouse().y, spot.y);
    // The first row stands at y = 57, so this strip covers its text; colour 1 is the one used for
    // the labels.
    EXPECT_TRUE(HasColour(1, 125, 57, 340, 64));  // the first row's label
}

TEST_F(Readout, HeldRightButtonEndsTheLoopWithoutAPanel) {
    testsupport::ExecuteRun();
    // The button stays down for a second, so the press alone has to end the loop, and no spot near
    // (300, 300) may be shown for it.
    headless::Script().Move(300, 300).Press(Right).Hold(1000).Release(Right);
    WindowScreen().readoutActive = true;
    const Screen before = Snapshot();
    ReadoutLoop(WindowSession(), WindowScreen());
    EXPECT_EQ(Differences(before, Snapshot(), 0, 0, 639, 479), 0);
}

TEST_F(Readout, LoopReturnsAtOnceWhenNoReadoutIsActive) {
    headless::Script().Click(300, 300, Left).Click(300, 300, Right);
    // Polling would carry out scripted steps, so an unchanged count shows that the loop did not
    // wait for input.
    const std::size_t pending = headless::PendingScriptItems();
    ReadoutLoop(WindowSession(), WindowScreen());
    EXPECT_EQ(headless::PendingScriptItems(), pending);
}

TEST_F(Readout, WholeReadoutLeavesTheModeOffAndInactive) {
    testsupport::ExecuteRun();
    // A separate step for the right click: buttons that follow a click at once would join it.
    headless::Script().Wait(500).Click(SpotAt(5).x, SpotAt(5).y, Left).Wait(100).Click(Right);
    // Neither flag is set by the test here, unlike in the loop tests: this call covers the whole
    // readout, from entering the mode to clearing up after it.
    RunPointerReadout(WindowSession(), WindowScreen());
    EXPECT_FALSE(WindowScreen().indexingMode);
    EXPECT_FALSE(WindowScreen().readoutActive);
    EXPECT_EQ(Pixel(200, 100), 7);  // the panel removed
}

}  // namespace
}  // namespace mainscreen
