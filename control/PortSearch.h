// The search for the camera on a range of COM ports, with its progress window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

class CCamIf;

namespace xvekk4 {

// The bar of the progress window and the caption it gives the window; pure, so that
// every implementation of the window shows the same figures.
class ProgressBarModel {
public:
    // The position starts at the lower bound.
    void SetRange(int lower, int upper);
    // Advances by one; a step past the upper bound restarts the bar at the lower
    // bound, as the platform's progress bar does.
    void Step();

    int lower() const noexcept { return lower_; }
    int upper() const noexcept { return upper_; }
    int position() const noexcept { return position_; }

    // (position - lower) / (upper - lower) * 100. An empty range (lower == upper) is a
    // search of one port, whose one step completes it: 100.
    double Percentage() const noexcept;
    // The window's caption: "Progress" followed by the percentage as "%5.1f%%", so
    // "Progress  6.7%", "Progress 13.3%", "Progress100.0%".
    std::string Caption() const;

private:
    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;
};

// The small window that the search shows while it works.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    // Creates the window with its bar on lower..upper (see ProgressBarModel).
    virtual void Create(int lower, int upper) = 0;
    virtual void ShowCancelButton(bool show) = 0;
    // Disables the application's main window, when there is one, until Destroy.
    virtual void DisableMainWindow() = 0;
    // Advances the bar and sets the caption to ProgressBarModel::Caption.
    virtual void Step() = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // Whether Cancel was clicked. The search blocks its thread, so a window handles
    // its pending input here, before it answers.
    virtual bool CancelRequested() = 0;
    // Destroys the window and enables the main window again if it disabled it.
    virtual void Destroy() = 0;
};

using ProgressWindowFactory = std::function<std::unique_ptr<ProgressWindow>()>;

// A progress window that shows nothing: the search without progress display, and
// hosts without windows. It is cancelled when `cancelRequested` says so (the host's
// own means, such as Ctrl-C), else never.
class HeadlessProgressWindow final : public ProgressWindow {
public:
    explicit HeadlessProgressWindow(std::function<bool()> cancelRequested = nullptr)
        : cancelRequested_(std::move(cancelRequested)) {}
    void Create(int, int) override {}
    void ShowCancelButton(bool) override {}
    void DisableMainWindow() override {}
    void Step() override {}
    void SetStatusText(const std::string&) override {}
    bool CancelRequested() override { return cancelRequested_ && cancelRequested_(); }
    void Destroy() override {}

private:
    std::function<bool()> cancelRequested_;
};

// Whether first..last is a range of ports that the search can try (within 1..16,
// first not after last).
bool IsSearchablePortRange(int first, int last) noexcept;

// Connects `camera` on first, first + 1, ... last (a searchable range) until a camera
// answers, showing the progress in `progress`, which the search creates and destroys.
// Before each port the bar steps, the status text names the port ("Check COM4 ...")
// and a cancel ends the search. Returns the port connected (where a handler of the
// control's events may have switched), or 0 when no camera answered or the search was
// cancelled; the connection then stays as the last port tried left it.
int SearchComPort(CCamIf& camera, int first, int last, ProgressWindow& progress);

}  // namespace xvekk4
