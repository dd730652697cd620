// The windows of the control as its lifecycle rules drive them: the three tool
// windows with their pages, the toolbar panel inside the control's own window, and
// the message hook. The tool-window layer implements them; the control owns the
// implementation and never sees a widget.
#pragma once

#include <cstddef>
#include <string_view>

#include "control/PortSearch.h"
#include "control/ToolWindowPages.h"

namespace xvekk4 {

// A rectangle in pixels: left and top inside, right and bottom just outside.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// What the control draws without a window of its own (a container's designer): the
// bounds filled white, an ellipse inscribed in them, and the text on one line,
// horizontally centred at the top of `textBox`.
struct DesignTimePicture {
    static constexpr std::string_view kText = "Design Time of XVekCam-Control";
    PixelRect background;
    PixelRect ellipse;
    PixelRect textBox;  // 240 x 40 around the centre of the bounds
    friend bool operator==(const DesignTimePicture&, const DesignTimePicture&) = default;
};

// The centre is taken in integer arithmetic truncating toward zero, as the original
// drawing code computes it.
constexpr DesignTimePicture DesignTimePictureOf(PixelRect bounds) noexcept {
    const int cx = bounds.left + (bounds.right - bounds.left) / 2;
    const int cy = bounds.top + (bounds.bottom - bounds.top) / 2;
    return {bounds, bounds, {cx - 120, cy - 20, cx + 120, cy + 20}};
}

// One popup tool window and the page it hosts.
class ToolWindowFrame {
public:
    virtual ~ToolWindowFrame() = default;

    // Creates the frame's window and its page's window. The page initialises itself,
    // which reads its profile section and sets its show flag through the control.
    // `alwaysOnTop` keeps the frame above other windows.
    virtual void CreateWithPage(bool alwaysOnTop) = 0;
    virtual bool WindowExists() const = 0;
    // Destroys the frame's window and the page's with it, writing nothing.
    virtual void DestroyWindow() = 0;
    virtual void ShowWindow(bool show) = 0;
    // The page's own visible flag.
    virtual void SetPageVisible(bool visible) = 0;
};

// The panel with the toolbar of the three tool-window buttons.
class ToolBarPanel {
public:
    virtual ~ToolBarPanel() = default;

    // Creates the panel's window inside the control's window; false when that fails.
    virtual bool CreateWindow() = 0;
    virtual bool WindowExists() const = 0;
    virtual void DestroyWindow() = 0;
    // Toolbar button `index` (by the index of its tool window) pressed or released.
    virtual void SetButtonChecked(std::size_t index, bool checked) = 0;
    // Moves and sizes the panel to `bounds`, in the control window's coordinates.
    virtual void MoveTo(PixelRect bounds) = 0;
};

// Everything the control shows beside its automation interface.
class ControlWindows {
public:
    virtual ~ControlWindows() = default;

    // By the index of the tool window (ToolWindow).
    virtual ToolWindowFrame& Frame(std::size_t index) = 0;
    virtual ToolBarPanel& Panel() = 0;
    // The display operations of the pages, for the control's hooks.
    virtual ToolWindowPages Pages() = 0;
    // Makes the windows that AutoSearchComPort shows.
    virtual ProgressWindowFactory ProgressWindows() = 0;
    // The thread's keyboard handling for the control's dialogs; each install is
    // matched by one remove.
    virtual void InstallMessageHook() = 0;
    virtual void RemoveMessageHook() = 0;
};

}  // namespace xvekk4
