#include "mainscreen/measure_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.hpp"
#include "support/screen.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"
#include "ui/graphics.hpp"

namespace {

using headless::Script;
using testsupport::StartMainScreen;
using testsupport::WorkDir;

// Screen points of the measure screen's parts: the fields are 14 apart from the phase's at 62.
constexpr int FieldX = 300, PsiY = 78, RhoY = 92, GY = 106, Tilt1Y = 120, Tilt2Y = 134, EtaY = 190;
constexpr int CloseX = 515, CloseY = 91, FirstSetX = 300, FirstSetY = 259;
// The plan panel's text: where its first row starts, and its first line below five rows.
constexpr int PlanTextX = 125, PlanRow1Y = 59, PlanNoteY = 121, PlanTextRight = 381;

// Filled in when the loop has ended, so that separate sessions can be compared field by field;
// `files` maps a path such as OUTPUT/pelor.dat to its contents.
struct MeasureOutcome {
    testsupport::ScreenImage screen;
    std::map<std::string, std::string> files;
    int phase = 0;
    int q1 = 0, p1 = 0;
    int beeps = 0;
};

// A session on T4 in which `user` acts; the loop runs until the script is used up.
MeasureOutcome MeasureSession(const std::function<void()>& user, testsupport::ScreenImage* before = nullptr) {
    // Has to outlive the loop and the call to Files() in the return statement, which reads what
    // the session wrote.
    WorkDir work;
    StartMainScreen();
    Script().Click(60, 190).Wait(600);  // T2 -> T4
    // Queued instead of called directly: the picture has to be taken while the loop runs, after
    // the change to T4 and before the first step that `user` adds.
    Script().Do([before] {
        if (before) *before = testsupport::Screen();
    });
    user();
    testsupport::RunUntilScriptEnds(testsupport::CommandLoop);
    const core::Parameters& parameters = testsupport::WindowParameters();
    return {testsupport::Screen(),   work.Files(),
            parameters.phase,        parameters.vectors[1].q,
            parameters.vectors[1].p, testsupport::BeepCount()};
}

// With hold 0 the button goes down and straight up; a larger value keeps it down that many ms
// before the text is typed.
void Field(int y, const char* typed, unsigned hold = 0) {
    Script().Move(FieldX, y).Press().Hold(hold).Release().Wait(600).Type(typed).Enter().Wait(600);
}

// On from T4 to T14.
void ToT14() {
    for (int click = 0; click < 5; ++click) Script().Click(60, 190).Wait(600);
}

// The worked case of docs/measure.md.
void WorkedCase(unsigned hold = 0) {
    Script().Key('m').Wait(600);
    Field(PsiY, "55.4", hold);
    Field(RhoY, "9.75", hold);
    Field(Tilt1Y, "2.1,-4.0", hold);
    Field(Tilt2Y, "22.6,-10.5", hold);
}

TEST(MeasureScreen, LeavingItPutsTheMainScreenBackPixelForPixel) {
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"Escape", [] { Script().Key(27); }},
        {"close", [] { Script().Click(CloseX, CloseY); }},
        {"a click outside", [] { Script().Click(60, 300); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        testsupport::ScreenImage before;
        const MeasureOutcome outcome = MeasureSession(
            [&] {
                WorkedCase();
                way.leave();
                Script().Wait(600);
            },
            &before);
        EXPECT_TRUE(outcome.screen == before);
        // T4 is number 2 in the list that begins with T2, so this is the phase picked in
        // MeasureSession, unchanged.
        EXPECT_EQ(outcome.phase, 2);
        EXPECT_EQ(outcome.q1, 1) << "V1 stays t 1";
        EXPECT_EQ(outcome.p1, 1);
        EXPECT_EQ(outcome.files.count("OUTPUT/pelor.dat"), 0u) << "nothing run";
    }
}

TEST(MeasureScreen, AClickOnASetRunsItAndShowsItsPlanUntilTheNextClick) {
    testsupport::ScreenImage plan;
    const MeasureOutcome measured = MeasureSession([&] {
        WorkedCase();
        // The plan is up only between these two clicks, so the script itself has to capture it;
        // the click at (400, 300) then takes it away.
        Script().Click(FirstSetX, FirstSetY).Wait(1500).Do([&] { plan = testsupport::Screen(); });
        Script().Click(400, 300).Wait(600);
    });
    EXPECT_EQ(measured.q1, 1);
    EXPECT_EQ(measured.p1, 8) << "V1 is the first set, (t, 8)";
    EXPECT_NE(measured.files.at("OUTPUT/pelor.dat").find("P=8"), std::string::npos);
    {
        // The plan showed over the pattern, in the readout's panel.
        testsupport::ScreenImage after = measured.screen;
        int changed = 0;
        // A differing pixel adds 1, so the sum measures how much of the picture changed between
        // the plan and the end.
        for (std::size_t i = 0; i < plan.size(); ++i) changed += plan[i] != after[i];
        EXPECT_GT(changed, 500) << "a panel showed, and went";
    }
    // The same as setting V1 and pressing execute.
    const MeasureOutcome executed = MeasureSession([] {
        // Index 1 is V1, given as q = 1 and p = 8, the values the click on the first set is
        // expected to leave there.
        Script().Do([] { testsupport::WindowParameters().vectors[1] = {1, 8}; }).Click(60, 460).Wait(600);
    });
    EXPECT_TRUE(measured.screen == executed.screen);
    EXPECT_EQ(measured.files, executed.files);
}

// With more vectors on the panel, the set picked runs alone, V1 the one vector, as the page's measure
// panel runs it: the plan is that set's.
TEST(MeasureScreen, ASetPickedRunsAloneAsThePagesMeasurePanelRunsIt) {
    const auto threeVectors = [] {
        Script().Do([] {
            core::Parameters& parameters = testsupport::WindowParameters();
            parameters.vectorCount = 3;
            parameters.vectors[2] = {2, 3};
            parameters.vectors[3] = {3, 5};
        });
    };
    int vectors = 0;
    const MeasureOutcome measured = MeasureSession([&] {
        threeVectors();
        WorkedCase();
        Script().Click(FirstSetX, FirstSetY).Wait(1500).Click(400, 300).Wait(600);
        Script().Do([&] { vectors = testsupport::WindowParameters().vectorCount; });
    });
    EXPECT_EQ(vectors, 1);
    const MeasureOutcome requested = MeasureSession([&] {
        threeVectors();
        Script().Request({2, 1, 8}).Wait(600);
    });
    EXPECT_TRUE(measured.screen == requested.screen);
    EXPECT_EQ(measured.files, requested.files);
}

TEST(MeasureScreen, HeldClicksOnItsControlsActOnce) {
    const auto used = [](unsigned hold) {
        return MeasureSession([hold] {
            WorkedCase(hold);
            Script()
                .Move(FirstSetX, FirstSetY)
                .Press()
                .Hold(hold)
                .Release()
                .Wait(1500)
                .Click(400, 300)
                .Wait(600);
        });
    };
    // The quick click is the yardstick: a control that acted again while held could show in the
    // files or the beep count even if the final picture came out the same.
    const MeasureOutcome quick = used(0);
    for (const unsigned hold : {100u, 300u}) {
        SCOPED_TRACE(hold);
        const MeasureOutcome held = used(hold);
        EXPECT_TRUE(held.screen == quick.screen);
        EXPECT_EQ(held.files, quick.files);
        EXPECT_EQ(held.beeps, quick.beeps) << "one run, one dialog a field";
        EXPECT_EQ(held.p1, 8);
    }
}

// Below its rows the plan says what the readings leave open: where the holder goes, or which rows
// they are. With G named a single reading is the plan's start.
TEST(MeasureScreen, ThePlanSaysWhatTheReadingsLeaveOpen) {
    struct Note {
        const char* text;
        int colour;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> typed;  // field, text, after psi 74.8 and rho 27.97
        const char* row1;                                // under "row    tilt      x      y"
        std::vector<Note> notes;
    };
    const Case cases[] = {
        {"psi and rho alone",
         {},
         "  1   18.61",
         {{"holder: G and a reading, two", ui::DarkGray}, {"readings, or G and eta", ui::DarkGray}}},
        // The holder goes back to the reading, (-17.7, -4.95), within the fit.
        {"G and a reading", {{GY, "0,0"}, {Tilt1Y, "-17.7,-4.95"}}, "  1   18.61  -17.9   -5.0", {}},
        {"G and eta", {{GY, "1,2"}, {EtaY, "20"}}, "  1   18.61  -17.5    0.4", {}},
        {"two readings, G not named",
         {{Tilt1Y, "0,0"}, {Tilt2Y, "-17.7,-4.95"}},
         "  1   18.61    0.0    0.0",
         {{"rows could also be 0, 1 or 2, 3:", ui::Blue}, {"add a reading or name G", ui::Blue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeasureOutcome measured = MeasureSession([&] {
            ToT14();
            Script().Key('m').Wait(600);
            Field(PsiY, "74.8");
            Field(RhoY, "27.97");
            for (const auto& [y, text] : c.typed) Field(y, text);
            Script().Click(FirstSetX, FirstSetY).Wait(1500).Do([&] {
                // Blanks to the panel's width: nothing else stands in the line.
                EXPECT_TRUE(testsupport::TextAt(PlanTextX, PlanRow1Y, ui::Black,
                                                (c.row1 + std::string(32, ' ')).substr(0, 32)));
                for (std::size_t i = 0; i < c.notes.size(); ++i) {
                    EXPECT_TRUE(testsupport::TextAt(PlanTextX, PlanNoteY + 10 * static_cast<int>(i),
                                                    c.notes[i].colour, c.notes[i].text))
                        << c.notes[i].text;
                }
                if (c.notes.empty()) {
                    for (const int colour : {ui::Blue, ui::DarkGray})
                        EXPECT_EQ(testsupport::CountPixels(colour, PlanTextX, PlanNoteY, PlanTextRight,
                                                           PlanNoteY + 7),
                                  0);
                }
            });
            Script().Click(400, 300).Wait(600);
        });
        // However tall the panel was, it took nothing of the run's screen with it.
        const MeasureOutcome executed = MeasureSession([&] {
            ToT14();
            Script()
                .Do([&] {
                    testsupport::WindowParameters().vectors[1] = {static_cast<std::uint8_t>(measured.q1),
                                                                  static_cast<std::uint8_t>(measured.p1)};
                })
                .Click(60, 460)
                .Wait(600);
        });
        EXPECT_TRUE(measured.screen == executed.screen);
    }
}

}  // namespace
