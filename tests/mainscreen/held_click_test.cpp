// Clicks as hands make them: the button stays down 100 or 300 ms while the program has long since
// acted on the press. Each press must act once, on the control under it and on nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "core/run_session.hpp"
#include "mainscreen/command_loop.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "screens/data_viewer.hpp"
#include "screens/screen_test_support.hpp"
#include "support/screen.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"
#include "ui/graphics.hpp"
#include "ui/input_fields.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"

namespace {

using headless::Script;
using testsupport::RunCommands;
using testsupport::StartMainScreen;
using testsupport::WorkDir;

constexpr unsigned HandHolds[] = {100, 300};

// A press held for `ms`, then the user's usual think time before the next step.
void HeldClick(int x, int y, unsigned ms, headless::Button button = headless::Left) {
    Script().Move(x, y).Press(button).Hold(ms).Release(button);
}

int BeepsHeard() {
    int n = 0;
    for (const auto& event : headless::SoundLog()) n += event.frequencyHz == 5000;
    return n;
}

// Every regular file under the work directory with its content.
std::map<std::string, std::string> Files(const WorkDir& work) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work.root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        files[std::filesystem::relative(entry.path(), work.root).string()] = content.str();
    }
    return files;
}

struct SessionOutcome {
    testsupport::ScreenImage screen;
    std::map<std::string, std::string> files;
    std::string paramFileName;
    int beeps = 0;
};

// Screen points of the load button and of a picker cell (column 1..4, row 1..).
constexpr int LoadX = 60, LoadY = 125;
int PickX(int column, int offset) {
    return 40 + 150 * (column - 1) + offset;
}
int PickY(int row) {
    return 95 + 10 * row;
}

// 72 parameter files besides pelor.inp: 19 rows in the picker, reaching down over the Q and P boxes.
void AddParameterFiles(const WorkDir& work) {
    const std::string content = work.Read("INPUT/pelor.inp");
    for (int i = 0; i < 72; ++i) {
        std::string name = "F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".inp";
        work.Write("INPUT/" + name, content);
    }
}

SessionOutcome PickThroughLoadButton(unsigned hold, int column, int offset, int row,
                                     headless::Button button) {
    WorkDir work;
    StartMainScreen();
    AddParameterFiles(work);
    if (hold == 0) {
        // Later than a double click would be: a name over the load button is a pick of its own.
        Script().Click(LoadX, LoadY).Wait(500).Click(PickX(column, offset), PickY(row), button);
    } else {
        HeldClick(LoadX, LoadY, hold);
        HeldClick(PickX(column, offset), PickY(row), hold, button);
    }
    RunCommands();
    return {testsupport::Screen(), Files(work), testsupport::WindowSession().paramFileName, BeepsHeard()};
}

TEST(HeldClick, APickInTheLoadPickerActsOnNothingBehindIt) {
    struct Case {
        int column;
        int offset;  // pixels into the column
        int row;
        const char* behind;  // the main-screen control under the name
    };
    const Case cases[] = {
        {1, 20, 1, "view *.dat"},   {1, 20, 3, "load *.inp"},   {1, 20, 5, "save *.inp"},
        {1, 20, 10, "phase"},       {1, 20, 12, "c/a"},         {1, 20, 14, "nVect"},
        {1, 10, 18, "Q of V1"},     {1, 40, 18, "P of V1"},     {1, 60, 17, "monochrome dot"},
        {2, 60, 4, "drawing area"}, {3, 60, 8, "drawing area"}, {4, 100, 2, "beside the drawing area"},
    };
    for (const Case& c : cases) {
        for (const headless::Button button : {headless::Left, headless::Right}) {
            const SessionOutcome quick = PickThroughLoadButton(0, c.column, c.offset, c.row, button);
            for (const unsigned hold : HandHolds) {
                SCOPED_TRACE(std::string(c.behind) + ", held " + std::to_string(hold) + " ms, " +
                             (button == headless::Left ? "left" : "right"));
                SessionOutcome held;
                ASSERT_NO_THROW(held = PickThroughLoadButton(hold, c.column, c.offset, c.row, button));
                EXPECT_NE(held.paramFileName, "pelor.inp") << "a file was picked";
                EXPECT_EQ(held.paramFileName, quick.paramFileName);
                EXPECT_EQ(held.files, quick.files) << "no file written or left behind";
                EXPECT_TRUE(held.screen == quick.screen) << "the screen as after a quick click";
                EXPECT_EQ(held.beeps, quick.beeps);
            }
        }
    }
}

TEST(HeldClick, ExecuteRunsOncePerPressAndSteppingControlsRepeatWhileHeld) {
    struct Case {
        const char* control;
        int x, y;
        unsigned hold;
        int actions;  // runs, or steps of the phase
    };
    const Case cases[] = {
        {"execute", 60, 460, 100, 1}, {"execute", 60, 460, 300, 1}, {"execute", 60, 460, 1000, 1},
        {"phase", 60, 190, 100, 1},   {"phase", 60, 190, 300, 1},   {"phase", 60, 190, 1000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " held " + std::to_string(c.hold) + " ms");
        WorkDir work;
        StartMainScreen();
        const int phase = testsupport::WindowParameters().phase;
        const int beeps = BeepsHeard();
        HeldClick(c.x, c.y, c.hold);
        RunCommands();
        if (std::string(c.control) == "phase") {
            EXPECT_EQ(testsupport::WindowParameters().phase, phase + c.actions);
        }
        EXPECT_EQ(BeepsHeard() - beeps, c.actions) << "a run and a step each end with one beep";
    }
}

TEST(HeldClick, ViewAndOpenFileStartNoLineEdit) {
    constexpr int ViewX = 60, ViewY = 105;
    constexpr int OpenX = 415, OpenY = 450, SaveX = 530, SaveY = 450, QuitX = 545, QuitY = 425;
    for (const unsigned hold : HandHolds) {
        SCOPED_TRACE(hold);
        WorkDir work;
        StartMainScreen();
        Script().Click(60, 460);  // a run, so that there is a report to view
        RunCommands();
        const testsupport::ScreenImage before = testsupport::Screen();
        const auto files = Files(work);

        // A line edit opened by mistake would take the typed letter, and Save would keep it.
        HeldClick(ViewX, ViewY, hold);
        Script().Type("Z");
        HeldClick(SaveX, SaveY, hold);
        HeldClick(OpenX, OpenY, hold);
        // The first name of Open file's list lies over the text rows.
        HeldClick(PickX(1, 20), PickY(1) + 20, hold);
        Script().Type("Y");
        HeldClick(SaveX, SaveY, hold);
        HeldClick(QuitX, QuitY, hold);
        ASSERT_NO_THROW(RunCommands());
        EXPECT_TRUE(testsupport::Screen() == before);
        EXPECT_EQ(Files(work), files) << "nothing edited, nothing left in TMP\\";
    }
}

class HeldClickInViewer : public screentest::ScreenTest {};

TEST_F(HeldClickInViewer, ALineArrowMovesOneLineAPressAndRepeatsWhileHeld) {
    struct Case {
        unsigned hold;
        int firstLine;  // shown in the top row afterwards
    };
    for (const Case c : {Case{100, 2}, Case{300, 2}, Case{1000, 4}}) {
        SCOPED_TRACE(c.hold);
        TearDown();
        SetUp();
        std::string lines;
        for (int i = 1; i <= 80; ++i) lines += "L" + std::to_string(i) + "\r\n";
        dir->Write("OUTPUT/pelor.dat", lines);
        HeldClick(606, 447, c.hold);  // the down arrow
        ASSERT_TRUE(testsupport::RunUntilScriptEnds([] { screens::ViewDataFile("OUTPUT\\pelor.dat"); }));
        EXPECT_TRUE(testsupport::TextAt(30, 50, ui::LightGreen, "L" + std::to_string(c.firstLine) + " "));
    }
}

TEST_F(HeldClickInViewer, KeysTypedBeforeANoticeOrDialogAreDropped) {
    // A key waiting when the notice opens: the notice stays until the click 2 s later.
    Script().Type("x");
    ASSERT_TRUE(platform::KeyWaiting());
    Script().Wait(2000).Click(300, 300);
    const std::uint32_t start = platform::Milliseconds();
    ui::ShowNoticeAndWait("a notice");
    EXPECT_GE(platform::Milliseconds() - start, 2000u);

    // A key waiting when a dialog opens is not its first character.
    Script().Type("7");
    ASSERT_TRUE(platform::KeyWaiting());
    Script().Type("5").Enter();
    const std::string answer = ui::AskText("name: ", "");
    EXPECT_EQ(answer, "5");
}

}  // namespace

// ---- gestures: a hold stays on its control, a double click on its button, every press counts ----

namespace {

struct Outcome {
    testsupport::ScreenImage shown;  // the screen while the last screen opened still waits
    testsupport::ScreenImage screen;
    std::map<std::string, std::string> files;
    core::Parameters parameters;
    std::string paramFileName;
    int beeps = 0;
};

bool operator==(const core::Parameters& a, const core::Parameters& b) {
    if (a.phase != b.phase || a.axialRatio != b.axialRatio || a.vectorCount != b.vectorCount) return false;
    for (int i = 1; i <= 9; ++i)
        if (a.vectors[i].q != b.vectors[i].q || a.vectors[i].p != b.vectors[i].p) return false;
    return true;
}

void ExpectSame(const Outcome& got, const Outcome& expected) {
    EXPECT_TRUE(got.shown == expected.shown) << "the screen while it waits";
    EXPECT_TRUE(got.screen == expected.screen) << "the screen at the end";
    EXPECT_EQ(got.files, expected.files);
    EXPECT_TRUE(got.parameters == expected.parameters);
    EXPECT_EQ(got.paramFileName, expected.paramFileName);
    EXPECT_EQ(got.beeps, expected.beeps);
}

// A session in which `user` queues what the hand does, then a look at the screen `lookAfter` ms
// after the hand's last step, and then nothing: the loop runs until the script is used up.
Outcome Session(const std::function<void()>& user, unsigned lookAfter = 900,
                const std::function<void(const WorkDir&)>& prepare = {}) {
    WorkDir work;
    if (prepare) prepare(work);
    StartMainScreen();
    headless::SetDateTime({2026, 12, 15, 10, 0, 0, 0, 0});
    Script().Click(60, 460).Wait(600);  // a run, so that there is a report to view
    user();
    Outcome outcome;
    Script().Wait(lookAfter).Do([&] { outcome.shown = testsupport::Screen(); });
    testsupport::RunUntilScriptEnds(testsupport::CommandLoop);
    outcome.screen = testsupport::Screen();
    outcome.files = Files(work);
    outcome.parameters = testsupport::WindowParameters();
    outcome.paramFileName = testsupport::WindowSession().paramFileName;
    outcome.beeps = BeepsHeard();
    return outcome;
}

// n steps of the hand `apart` ms from one to the next at (x, y), the first `presses` of them
// clicks, each held `hold` ms (0: a quick click), the others no more than being there. The same
// steps with fewer presses keep the script's timing, and so the time the screen is looked at.
void Clicks(int x, int y, int n, unsigned apart, unsigned hold = 0, int presses = -1) {
    if (presses < 0) presses = n;
    for (int i = 0; i < n; ++i) {
        Script().Move(x, y);
        if (i < presses) {
            Script().Press();
            if (hold > 0) Script().Hold(hold);
            Script().Release();
        }
        if (i + 1 < n) Script().Hold(i < presses ? apart - hold : apart);
    }
}

struct Control {
    const char* name;
    int x, y;
};

constexpr Control Steppers[] = {
    {"phase", 60, 190}, {"Q of V1", 30, 270}, {"P of V1", 70, 270}, {"monochrome dot", 99, 257}};

TEST(Gestures, AHeldStepperThatDriftsOffStopsAndNothingElseActs) {
    constexpr Control Targets[] = {
        {"execute", 60, 460}, {"EXIT", 560, 8},     {"phase", 60, 190},
        {"c/a", 60, 210},     {"nVect", 60, 230},   {"load *.inp", 60, 125},
        {"help", 60, 55},     {"clock", 60, 75},    {"view *.dat", 60, 105},
        {"title", 40, 8},     {"figure 1", 145, 8}, {"drawing area", 300, 200},
        {"Q of V1", 30, 270}, {"P of V1", 70, 270}, {"monochrome dot", 99, 257},
    };
    for (const Control& stepper : Steppers) {
        const Outcome once = Session([&] { Script().Click(stepper.x, stepper.y); });
        for (const Control& target : Targets) {
            if (target.x == stepper.x && target.y == stepper.y) continue;
            SCOPED_TRACE(std::string(stepper.name) + " held, drifting onto " + target.name);
            Outcome drifted;
            ASSERT_NO_THROW(
                drifted = Session([&] {
                    Script().Move(stepper.x, stepper.y).Press().Hold(150).Move(target.x, target.y);
                    Script().Hold(1000).Release();
                }));
            // One step at the press, none after the pointer left; the step's screen, since the
            // pointer is not drawn into the framebuffer.
            ExpectSame(drifted, once);
        }
    }
}

TEST(Gestures, AHeldStepperRepeatsWhileThePointerStaysOnIt) {
    for (const Control& stepper : Steppers) {
        SCOPED_TRACE(stepper.name);
        // Down 1000 ms, wandering inside the control: the press and two repeats, as three clicks.
        const Outcome held = Session([&] {
            Script().Move(stepper.x, stepper.y).Press().Hold(300).Move(stepper.x + 2, stepper.y + 1);
            Script().Hold(700).Release();
        });
        ExpectSame(held, Session([&] { Clicks(stepper.x, stepper.y, 3, 600); }));
    }
}

TEST(Gestures, EveryQuickClickOnAStepperSteps) {
    for (const Control& stepper : Steppers) {
        for (const int n : {2, 3, 5}) {
            for (const unsigned hold : {0u, 30u}) {
                SCOPED_TRACE(std::string(stepper.name) + ", " + std::to_string(n) +
                             " clicks 50 ms apart held " + std::to_string(hold) + " ms");
                const Outcome quick = Session([&] { Clicks(stepper.x, stepper.y, n, 50, hold); }, 2500);
                ExpectSame(quick, Session([&] { Clicks(stepper.x, stepper.y, n, 600); }, 2500));
            }
        }
    }
    // And the steps are the ones asked for: five phases on from T2's place.
    WorkDir work;
    StartMainScreen();
    const int phase = testsupport::WindowParameters().phase;
    Clicks(60, 190, 5, 50);
    RunCommands();
    EXPECT_EQ(testsupport::WindowParameters().phase, (phase + 5 - 1) % 8 + 1);
}

TEST(Gestures, ADoubleOrTripleClickOpensOnceAndNothingInTheNewScreenActs) {
    constexpr Control Openers[] = {
        {"help", 60, 55},        {"clock", 60, 75},    {"view *.dat", 60, 105}, {"load *.inp", 60, 125},
        {"save *.inp", 60, 145}, {"c/a", 60, 210},     {"nVect", 60, 230},      {"execute", 60, 460},
        {"title", 40, 8},        {"figure 1", 145, 8}, {"figure 2", 485, 8},
    };
    for (const Control& opener : Openers) {
        for (const int n : {2, 3}) {
            for (const unsigned hold : {0u, 30u}) {
                SCOPED_TRACE(std::string(opener.name) + ", " + std::to_string(n) + " clicks held " +
                             std::to_string(hold) + " ms");
                const Outcome once = Session([&] { Clicks(opener.x, opener.y, n, 50, hold, 1); });
                Outcome many;
                ASSERT_NO_THROW(many = Session([&] { Clicks(opener.x, opener.y, n, 50, hold); }));
                ExpectSame(many, once);
            }
        }
    }
}

TEST(Gestures, ASecondClickAwayFromTheFirstOrLaterIsAClickOfItsOwn) {
    // Load, then a name picked 50 ms later but far from the button: the pick acts.
    const Outcome picked = Session(
        [&] { Script().Click(LoadX, LoadY).Hold(50).Click(PickX(1, 20), PickY(1)); }, 900, AddParameterFiles);
    EXPECT_NE(picked.paramFileName, "pelor.inp");
    // The same place 500 ms later: past the double-click time, a click of its own.
    const Outcome later = Session([&] {
        Script().Click(60, 75).Hold(500).Click(60, 75);  // the clock, closed by the second click
    });
    EXPECT_TRUE(later.shown == Session([] {}).shown) << "the clock closed again";
}

// ---- the steppers of the main screen: one press, one step, and a step a pause while held ----------

// The step of each stepper once at the press, then about every 400 ms (the beep and the pause of a
// step) while the press stays on it: 2.5 s held is the press and six repeats. A click on another
// stepper before changes nothing of it.
TEST(Gestures, AHeldStepperStepsAtThePressAndAboutEvery400MsForAsLongAsItIsHeld) {
    struct Case {
        unsigned hold;
        int steps;
    };
    constexpr Case Cases[] = {{100, 1}, {300, 1}, {1000, 3}, {2500, 7}};
    const int beepsBefore = Session([] {}).beeps;
    for (const Control& stepper : Steppers) {
        // A Q or P box clicked first: the other box of V1, or P for the phase and the dot.
        const Control earlier = stepper.x == 70 ? Steppers[1] : Steppers[2];
        for (const Case& c : Cases) {
            for (const bool afterAnother : {false, true}) {
                SCOPED_TRACE(std::string(stepper.name) + " held " + std::to_string(c.hold) + " ms" +
                             (afterAnother ? std::string(" after a click on ") + earlier.name : ""));
                const Outcome held = Session([&] {
                    if (afterAnother) Script().Click(earlier.x, earlier.y).Wait(1000);
                    Script().Move(stepper.x, stepper.y).Press().Hold(c.hold).Release();
                });
                EXPECT_EQ(held.beeps - beepsBefore - (afterAnother ? 1 : 0), c.steps) << "a beep a step";
                if (stepper.y == 190) {
                    EXPECT_EQ(held.parameters.phase, 1 + c.steps) << "from T2";
                }
            }
        }
    }
}

// Each press of a double or triple click on a stepper steps, however quick: as many steps as the
// same clicks made slowly.
TEST(Gestures, EveryPressOfADoubleOrTripleClickOnAStepperSteps) {
    for (const Control& stepper : Steppers) {
        for (const int n : {2, 3}) {
            const Outcome slow = Session([&] { Clicks(stepper.x, stepper.y, n, 600); }, 2500);
            for (const unsigned apart : {20u, 40u, 60u, 150u, 300u}) {
                SCOPED_TRACE(std::string(stepper.name) + ", " + std::to_string(n) + " clicks " +
                             std::to_string(apart) + " ms apart");
                const Outcome quick = Session([&] { Clicks(stepper.x, stepper.y, n, apart, 10); }, 2500);
                ExpectSame(quick, slow);
            }
        }
    }
}

// A click on another control right after a stepper's acts too, as it does a second later.
TEST(Gestures, AClickRightAfterAStepperActsToo) {
    constexpr Control Execute{"execute", 60, 460}, NVect{"nVect", 60, 230};
    const Control& phase = Steppers[0];
    const Control& q = Steppers[1];
    const Control& p = Steppers[2];
    const std::pair<Control, Control> pairs[] = {{q, Execute}, {q, p}, {p, q}, {phase, p}, {q, NVect}};
    for (const auto& [first, second] : pairs) {
        const Outcome later =
            Session([&] { Script().Click(first.x, first.y).Wait(1000).Click(second.x, second.y); });
        for (const unsigned after : {0u, 50u, 100u, 150u}) {
            SCOPED_TRACE(std::string(first.name) + ", then " + second.name + " " + std::to_string(after) +
                         " ms after its release");
            const Outcome soon = Session([&] {
                Script().Move(first.x, first.y).Press().Hold(30).Release().Hold(after);
                Script().Click(second.x, second.y);
            });
            ExpectSame(soon, later);
        }
    }
}

// n clicks on `stepper` `apart` ms from one to the next, the last at the time the same n clicks 600 ms
// apart end: what follows them comes at the same moment either way.
void ClicksEndingAsSlowOnes(const Control& stepper, int n, unsigned apart) {
    Script().Hold(static_cast<unsigned>(n - 1) * (600 - apart));
    Clicks(stepper.x, stepper.y, n, apart);
}

// A double or triple click on a stepper steps twice or three times and leaves nothing behind: the
// next click, soon or seconds later, opens or runs its own control once, and nothing of the steps'
// presses acts in what it opened.
TEST(Gestures, ADoubleClickOnAStepperCarriesNothingOverToTheNextClick) {
    constexpr Control Next[] = {
        {"execute", 60, 460}, {"load *.inp", 60, 125}, {"view *.dat", 60, 105}, {"clock", 60, 75}};
    struct Case {
        int clicks;
        unsigned after;  // from the last press to the next click
    };
    constexpr Case Cases[] = {{2, 200}, {2, 1000}, {2, 2500}, {3, 300}, {3, 600}, {3, 900}, {3, 1600}};
    for (const Control& stepper : {Steppers[0], Steppers[2]}) {
        for (const Control& next : Next) {
            for (const Case& c : Cases) {
                SCOPED_TRACE(std::string(stepper.name) + " clicked " + std::to_string(c.clicks) +
                             " times 50 ms apart, then " + next.name + " " + std::to_string(c.after) +
                             " ms later");
                const auto then = [&] { Script().Hold(c.after).Click(next.x, next.y); };
                // Quick steps keep the program busy longer (a pause each): the look comes late
                // enough for the clock to have opened and settled either way.
                constexpr unsigned LookAfter = 2500;
                const Outcome slow = Session(
                    [&] {
                        Clicks(stepper.x, stepper.y, c.clicks, 600);
                        then();
                    },
                    LookAfter);
                Outcome quick;
                ASSERT_NO_THROW(quick = Session(
                                    [&] {
                                        ClicksEndingAsSlowOnes(stepper, c.clicks, 50);
                                        then();
                                    },
                                    LookAfter));
                ExpectSame(quick, slow);
            }
        }
    }
}

// What is typed into a screen that reads no keys does nothing when it has closed: "m" would open the
// measure screen. The clock closes on a key, and that key does nothing more either.
TEST(Gestures, KeysTypedIntoAScreenThatReadsNoneDoNothingAfterItCloses) {
    struct Case {
        const char* screen;
        std::function<void()> open;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"help", [] { Script().Click(60, 55).Wait(1000); }, [] { Script().Click(545, 420); }},
        {"report viewer", [] { Script().Click(60, 105).Wait(1500); }, [] { Script().Click(545, 425); }},
        {"load picker", [] { Script().Click(LoadX, LoadY).Wait(1000); }, [] { Script().Click(300, 420); }},
        {"notice", [] { Script().Click(60, 145).Type("..").Enter().Wait(1000); },
         [] { Script().Click(300, 300); }},
        {"readout", [] { Script().Click(300, 300, headless::Right).Wait(1000); },
         [] { Script().Click(300, 300, headless::Right); }},
        {"clock", [] { Script().Click(60, 75).Wait(1500); }, [] { Script().Click(300, 300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const Outcome untouched = Session([&] {
            c.open();
            c.close();
        });
        Outcome typedInto;
        ASSERT_NO_THROW(typedInto = Session([&] {
                            c.open();
                            Script().Type("m").Wait(500);
                            // The clock and the notice close on the key itself.
                            if (std::string(c.screen) != "clock" && std::string(c.screen) != "notice")
                                c.close();
                        }));
        ExpectSame(typedInto, untouched);
    }
}

}  // namespace
