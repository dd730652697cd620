// Where k4tool's main window goes: on screens from 800 x 600 up, with the tool windows
// at their default places (100, 100), the frame lies wholly on the screen and, where the
// screen leaves room, no tool window covers the toolbar.
#include <vector>

#include <QRect>

#include <gtest/gtest.h>

#include "hosts/k4tool/ScreenPlacement.h"

namespace {

using k4tool::FirstStartFrame;
using k4tool::FitInside;

// The main window's frame and minimum, its toolbar (relative to the frame), and the
// three tool windows at 100, 100 as the control makes them.
constexpr QSize kFrame(764, 570);
constexpr QSize kMinimum(515, 320);
constexpr QRect kToolbar(8, 52, 396, 41);
const std::vector<QRect> kTools = {
    {100, 100, 377, 600}, {100, 100, 377, 470}, {100, 100, 377, 380}};

TEST(K4toolPlacement, AFirstStartLeavesTheToolbarFreeOnEveryScreen) {
    struct Case {
        QRect screen;
        QPoint corner;  // where the frame goes
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {485, 0}},      // beside the tool windows
        {{0, 0, 1024, 768}, {485, 0}},       // beside, narrower
        {{0, 0, 800, 600}, {0, 0}},          // the corner: the toolbar stays above them
        {{1920, 0, 1280, 1024}, {1920, 0}},  // a second screen to the right: they are not on it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.width());
        const QRect frame = FirstStartFrame(c.screen, kFrame, kMinimum, kToolbar, kTools);
        EXPECT_EQ(frame.topLeft(), c.corner);
        EXPECT_TRUE(c.screen.contains(frame));
        for (const QRect& tool : kTools)
            EXPECT_FALSE(tool.intersects(kToolbar.translated(frame.topLeft())));
    }
}

TEST(K4toolPlacement, FittingMovesAndShrinksButKeepsTheMinimumAndTheTitleBar) {
    const QRect screen(0, 0, 800, 600);
    struct Case {
        QRect frame;
        QRect fitted;
    };
    const Case cases[] = {
        {{10, 20, 700, 500}, {10, 20, 700, 500}},      // on the screen: unchanged
        {{700, 500, 700, 500}, {100, 100, 700, 500}},  // off the bottom right: moved in
        {{-300, -50, 700, 500}, {0, 0, 700, 500}},     // off the top left
        {{0, 0, 25797, 900}, {0, 0, 800, 600}},        // grown past the screen: shrunk
        {{0, 0, 400, 300}, {0, 0, 515, 320}},          // below the minimum: grown to it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.x());
        EXPECT_EQ(FitInside(c.frame, screen, kMinimum), c.fitted);
    }
    // A minimum larger than the screen: the top left corner stays on it.
    EXPECT_EQ(FitInside({50, 50, 900, 700}, screen, {900, 700}).topLeft(), QPoint(0, 0));
}

}  // namespace
