// Where k4tool's main window goes on its screen: pure geometry, so that the rules are
// tested on screens of every size without one.
#pragma once

#include <span>

#include <QRect>

namespace k4tool {

// The main window's frame moved, and if need be shrunk (never below `minimum`), so
// that it lies wholly inside `available`; unchanged when it does already.
QRect FitInside(const QRect& frame, const QRect& available, const QSize& minimum);

// The frame of the main window on a start without a saved position: the first of
// "right of the tool windows", "below them" and "the screen's top left corner" where
// the frame (of `frameSize`, shrunk to `minimum` where that helps) lies wholly on
// `available` and no tool window (their frames at their default places) covers
// `toolbar` (the toolbar's rectangle relative to the frame's top left corner). When
// none is free, the screen's corner, fitted inside.
QRect FirstStartFrame(const QRect& available, const QSize& frameSize, const QSize& minimum,
                      const QRect& toolbar, std::span<const QRect> toolWindows);

}  // namespace k4tool
