// The input model that every backend feeds (src/platform/input/), seen through the door, with the
// headless backend's script as the user.
#include <gtest/gtest.h>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "support/fresh_program.hpp"

namespace {

// A press continues a double click when it comes within the reach of the press before it, in both
// directions, and within the double-click time; then it is part of the first press's gesture, and
// what acted on that press drops it. One pixel or one millisecond beyond, it is a click of its own.
TEST(InputModel, APressContinuesADoubleClickExactlyUpToItsReach) {
    struct Case {
        int dx;
        int dy;
        unsigned ms;  // after the first press
        bool continues;
    };
    const Case cases[] = {
        {4, 0, 60, true},  {0, 4, 60, true},  {-4, -4, 60, true}, {4, -4, 60, true},
        {5, 0, 60, false}, {0, 5, 60, false}, {-5, 0, 60, false}, {0, -5, 60, false},
        {4, 5, 60, false}, {0, 0, 400, true}, {0, 0, 401, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset (" << c.dx << ", " << c.dy << ") after " << c.ms << " ms");
        testsupport::FreshProgram();
        headless::Script().Click(100, 100).Hold(c.ms).Click(100 + c.dx, 100 + c.dy);
        platform::MouseSample click;
        while (!platform::PressWaiting()) platform::PollMouse(false);
        ASSERT_TRUE(platform::TakeClick(click));
        while (headless::PendingScriptItems() > 0) platform::PollMouse(false);
        ASSERT_EQ(platform::TakeClick(click), !c.continues);
        if (!c.continues) {
            EXPECT_EQ(click.x, 100 + c.dx);
            EXPECT_EQ(click.y, 100 + c.dy);
        }
    }
}

}  // namespace
