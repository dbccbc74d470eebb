/*
 * Starts the main screen in a fresh work directory and checks the drawing pixel by pixel: box
 * edges and fills, captions, title stars, parameter values and the credits box. Tests of changing
 * values write to the window's parameters or session first and then call the redraw functions,
 * since the framebuffer shows a new value only after a redraw. Expected text comes from the
 * support helpers as pixel sets or colours at a position, and "touches nothing else" is proved by
 * comparing whole screens taken before and after.
 */
#include "mainscreen/main_screen.hpp"

#include <gtest/gtest.h>

#include "mainscreen/execute_run.hpp"
#include "platform/headless/headless.hpp"
#include "support/screen.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"
#include "ui/graphics.hpp"
#include "ui/ui_test_support.hpp"

namespace {

using headless::PixelIndex;
using testsupport::WorkDir;

// One screen point and the palette index expected there; `what` appears only in the failure
// message.
struct PixelCase {
    int x, y;
    int colour;
    const char* what;
};

TEST(MainScreen, LayoutAfterStartUp) {
    WorkDir work;
    testsupport::StartMainScreen();
    // getenv gives null when the variable is not set; no picture is written then, and the checks
    // below run either way.
    if (const char* dir = std::getenv("PELORANTIS_SCREENSHOTS"))
        headless::WriteScreenPng(std::string(dir) + "/main_screen.png");
    // Points sit on edges and just inside them, so a box shifted by a pixel or two tends to fail.
    // Vector rows are 20 pixels apart: the V1 swatch is probed at y 268, V2 at 288 and V9 at 268 +
    // 8 * 20 = 428.
    const PixelCase cases[] = {
        {2, 20, 8, "background"},
        {0, 479, 8, "background, bottom left"},
        {0, 0, 2, "credits box frame"},
        {10, 10, 0, "credits box fill"},
        {100, 0, 2, "title bar frame"},
        {539, 15, 2, "EXIT box frame"},
        {560, 10, 0, "EXIT box fill"},
        {639, 18, 0, "EXIT box shadow"},
        {5, 45, 11, "help button frame"},
        {50, 48, 3, "help button fill"},
        {5, 450, 11, "execute button frame"},
        {108, 473, 0, "execute button shadow"},
        {5, 165, 8, "file-name field"},
        {6, 166, 0, "file-name field top-left bevel"},
        {104, 181, 7, "file-name field bottom-right bevel"},
        {20, 265, 7, "V1 Q box frame"},
        {30, 268, 8, "V1 Q box fill"},
        {97, 268, 0, "V1 swatch fill: DefaultColours[1] black"},
        {97, 288, 1, "V2 swatch fill: blue"},
        {97, 428, 14, "V9 swatch fill: yellow"},
        {99, 257, 11, "monochrome dot"},
        {96, 257, 0, "monochrome dot rim"},
        {117, 25, 15, "title screen frame"},
        {220, 120, 15, "title screen spot 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelIndex(c.x, c.y), c.colour) << c.what << " (" << c.x << ", " << c.y << ")";
}

// The menu captions stand 7 pixels below their button's top, but execute's at 455, 5 below.
TEST(MainScreen, MenuCaptionsWhereTheLayoutPutsThem) {
    WorkDir work;
    testsupport::StartMainScreen();
    const struct {
        const char* caption;
        int y;
    } cases[] = {{"help", 52},        {"clock", 72},       {"view *.dat", 102},
                 {"load *.inp", 122}, {"save *.inp", 142}, {"execute", 455}};
    for (const auto& c : cases) {
        // Centres the caption in the 100 pixels from x 5, at 8 pixels a character, plus one.
        // "help" gives 5 + (100 - 32) / 2 + 1 = 40, "view *.dat" gives 5 + (100 - 80) / 2 + 1 =
        // 16.
        const int x = 5 + (100 - 8 * static_cast<int>(std::string(c.caption).size())) / 2 + 1;
        EXPECT_TRUE(testsupport::TextAt(x, c.y, 11, c.caption)) << c.caption;
    }
}

TEST(MainScreen, TitleStarsAreTheSameAtEveryStart) {
    WorkDir work;
    testsupport::StartMainScreen();
    std::vector<int> first;
    int stars = 0;
    for (int y = 1; y <= 13; ++y)
        for (int x = 101; x <= 537; ++x) {
            first.push_back(PixelIndex(x, y));
            // Counts pixels that are neither 0 nor 15. Without a minimum, two empty title bars
            // would compare equal and the test would pass.
            stars += PixelIndex(x, y) != 0 && PixelIndex(x, y) != 15;
        }
    EXPECT_GT(stars, 200);
    // An extra drawing between the two starts: the second picture must match even though the stars
    // have been drawn once more in between.
    mainscreen::DrawTitleStars();
    testsupport::StartMainScreen();
    std::vector<int> second;
    for (int y = 1; y <= 13; ++y)
        for (int x = 101; x <= 537; ++x) second.push_back(PixelIndex(x, y));
    EXPECT_EQ(first, second);
}

TEST(MainScreen, PanelShowsTheValues) {
    WorkDir work;
    testsupport::StartMainScreen();
    testsupport::WindowParameters().phase = 8;
    // Shown with two decimals, so 33.888 must be rounded to "33.89", five glyphs or 40 pixels, x
    // 60 to 99.
    testsupport::WindowParameters().axialRatio = 33.888f;
    testsupport::WindowParameters().vectorCount = 3;
    mainscreen::ResetGrid(testsupport::WindowScreen(), testsupport::WindowParameters());
    mainscreen::RedrawVectorGrid(testsupport::WindowParameters(), testsupport::WindowScreen());
    mainscreen::RedrawParameterPanel(testsupport::WindowSession());
    // "T16" in colour 13 from x 60 (three glyphs), "33.89" from x 60: light magenta pixels there.
    auto count = [](int x1, int x2, int y1, int y2, int colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += PixelIndex(x, y) == colour;
        return n;
    };
    // The threshold proves only that something of the right colour is drawn here, not which
    // glyphs. The zero count from x 84 on limits the text to three characters.
    EXPECT_GT(count(60, 83, 190, 197, 13), 10);
    EXPECT_EQ(count(84, 100, 190, 197, 13), 0) << "three characters only";
    EXPECT_GT(count(60, 99, 210, 217, 13), 10);
    // Labels in rows V1..V3, none in V4.
    EXPECT_GT(count(21, 54, 270, 277, 7), 0);
    // Row V3 is at 270 + 2 * 20 = 310, the last one with vectorCount 3; V4 at 330 must stay empty.
    EXPECT_GT(count(21, 54, 310, 317, 7), 0);
    EXPECT_EQ(count(22, 53, 330, 337, 7), 0);
}

// A value too wide for its field is cut at the field's edge (x 5..105), and the next, shorter value
// leaves nothing of it behind. A value that fits draws whole, as it always did.
TEST(MainScreen, FieldValuesStayInsideTheirFields) {
    struct Case {
        const char* name;
        // Functions rather than stored values, because each must write into the session that is
        // current once the case has started its main screen.
        void (*set)();
        void (*setShorter)();
        int fieldTop;
        int x;  // where the value's text starts
        const char* shown;
    };
    // Twelve characters take 96 pixels, x 8 to 103, and just fit. The ratio reads 123456792
    // because a float of that size holds only multiples of 8; from x 60 its twelve characters
    // would reach 155.
    const Case cases[] = {
        {"file name of 33 characters, from the field's left edge",
         [] { testsupport::WindowSession().paramFileName = std::string(29, 'X') + ".inp"; },
         [] { testsupport::WindowSession().paramFileName = "b.inp"; }, 165, 6,
         "XXXXXXXXXXXXXXXXXXXXXXXXXXXXX.inp"},
        {"file name of 12 characters, centred and whole",
         [] { testsupport::WindowSession().paramFileName = "ABCDEFGH.inp"; },
         [] { testsupport::WindowSession().paramFileName = "b.inp"; }, 165, 8, "ABCDEFGH.inp"},
        {"c/a 123456789", [] { testsupport::WindowParameters().axialRatio = 123456789.0f; },
         [] { testsupport::WindowParameters().axialRatio = 1.0f; }, 205, 60, "123456792.00"},
    };
    for (const auto& c : cases) {
        WorkDir work;
        testsupport::StartMainScreen();
        c.setShorter();
        mainscreen::RedrawParameterPanel(testsupport::WindowSession());
        const auto shorter = testsupport::Screen();

        c.set();
        mainscreen::RedrawParameterPanel(testsupport::WindowSession());
        // The expected picture is the full text with every pixel right of x 105 removed, so a
        // glyph may be cut in the middle.
        testsupport::Pixels cut;
        for (const auto& p : testsupport::TextPixels(c.x, c.fieldTop + 5, c.shown))
            if (p.first <= 105) cut.insert(p);
        // The search reaches past the field on both sides, so spilled text shows up as extra
        // pixels. It ends at 116, just before the title screen frame at 117.
        EXPECT_EQ(testsupport::PixelsOf(ui::LightMagenta, 0, c.fieldTop, 116, c.fieldTop + 17), cut)
            << c.name;
        const auto outsideField = [&c](int x, int y) {
            return x < 5 || x > 105 || y < c.fieldTop || y > c.fieldTop + 17;
        };
        // Catches spill of any colour anywhere on the screen, which the search for one colour
        // above cannot.
        EXPECT_EQ(testsupport::ChangedPixels(shorter, testsupport::Screen(), outsideField), 0) << c.name;

        c.setShorter();
        mainscreen::RedrawParameterPanel(testsupport::WindowSession());
        // The whole screen must return to the first picture, so leftovers of the long value fail
        // here.
        EXPECT_TRUE(testsupport::Screen() == shorter) << c.name;
    }
}

// The credits box: drawn like the EXIT box but without a shadow, with "about" in it, and nothing
// outside it touched.
TEST(MainScreen, CreditsBoxLikeTheExitBox) {
    WorkDir work;
    // Five characters are 40 pixels wide, so x is (100 - 40) / 2 + 1 = 31. The searched area
    // leaves out the box's edges, and comparing sets finds missing and surplus pixels alike.
    testsupport::StartMainScreen();
    // Its label in green, centred between 0 and 100 at y 4 with a black shadow, as "EXIT" is.
    EXPECT_EQ(testsupport::PixelsOf(ui::Green, 1, 1, 98, 13), testsupport::TextPixels(31, 4, "about"));
    const PixelCase cases[] = {
        {0, 0, 2, "frame, top left"},
        {100, 15, 2, "frame, bottom right"},
        {50, 1, 0, "fill"},
        {99, 10, 0, "inner edge"},
        {3, 18, 8, "background where a shadow would fall"},
        {101, 16, 8, "background where a shadow would fall"},
        {2, 16, 8, "background below"},
        {0, 19, 8, "background below"},
        {100, 8, 2, "title bar frame"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelIndex(c.x, c.y), c.colour) << c.what << " (" << c.x << ", " << c.y << ")";

    // Drawn over any picture, it changes nothing outside its box (0..100, 0..15).
    testsupport::PaintTestPattern();
    // On the start-up screen, a stray write of the colour already there would go unnoticed; the
    // pattern makes such writes visible.
    const auto before = testsupport::Screen();
    mainscreen::DrawCreditsBox();
    const auto outsideBox = [](int x, int y) { return !(x <= 100 && y <= 15); };
    EXPECT_EQ(testsupport::ChangedPixels(before, testsupport::Screen(), outsideBox), 0);
}

}  // namespace
