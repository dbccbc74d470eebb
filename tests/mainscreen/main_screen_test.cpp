#include "mainscreen/main_screen.hpp"

#include <gtest/gtest.h>

#include "core/indexing_state.hpp"
#include "core/run_pipeline.hpp"
#include "mainscreen/execute_run.hpp"
#include "platform/headless/headless.hpp"
#include "support/session.hpp"
#include "support/work_dir.hpp"

namespace {

using headless::PixelIndex;
using testsupport::WorkDir;

struct PixelCase {
    int x, y;
    int colour;
    const char* what;
};

TEST(MainScreen, LayoutAfterStartUp) {
    WorkDir work;
    testsupport::StartMainScreen();
    if (const char* dir = std::getenv("PELORANTIS_SCREENSHOTS"))
        headless::WriteScreenPng(std::string(dir) + "/main_screen.png");
    const PixelCase cases[] = {
        {2, 2, 8, "background"},
        {0, 479, 8, "background, bottom left"},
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

TEST(MainScreen, TitleStarsAreTheSameAtEveryStart) {
    WorkDir work;
    testsupport::StartMainScreen();
    std::vector<int> first;
    int stars = 0;
    for (int y = 1; y <= 13; ++y)
        for (int x = 101; x <= 537; ++x) {
            first.push_back(PixelIndex(x, y));
            stars += PixelIndex(x, y) != 0 && PixelIndex(x, y) != 15;
        }
    EXPECT_GT(stars, 200);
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
    core::state.phase = 8;
    core::state.axialRatio = 33.888f;
    core::state.vectorCount = 3;
    core::ResetRun();
    mainscreen::RedrawVectorGrid();
    mainscreen::RedrawParameterPanel();
    // "T16" in colour 13 from x 60 (three glyphs), "33.89" from x 60: light magenta pixels there.
    auto count = [](int x1, int x2, int y1, int y2, int colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += PixelIndex(x, y) == colour;
        return n;
    };
    EXPECT_GT(count(60, 83, 190, 197, 13), 10);
    EXPECT_EQ(count(84, 100, 190, 197, 13), 0) << "three characters only";
    EXPECT_GT(count(60, 99, 210, 217, 13), 10);
    // Labels in rows V1..V3, none in V4.
    EXPECT_GT(count(21, 54, 270, 277, 7), 0);
    EXPECT_GT(count(21, 54, 310, 317, 7), 0);
    EXPECT_EQ(count(22, 53, 330, 337, 7), 0);
}

}  // namespace
