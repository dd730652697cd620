/*
 * Tries the COM ports of a range in ascending order until a camera answers, while a progress
 * window follows the attempts. A scoped session creates the window before the first port and
 * destroys it on every way out. The bar's arithmetic stands apart from any window: stepping moves
 * the position, and the caption is built from the percentage derived from it.
 */
#include "control/PortSearch.h"

#include <cstdio>
#include <string>

#include "camif/CCamIf.h"
#include "resources/StringTable.h"

namespace xvekk4 {
namespace {

using resources::StringId;

// Destroys the progress window however the search ends.
class ProgressWindowSession {
public:
    ProgressWindowSession(ProgressWindow& window, int first, int last) : window_(window) {
        window_.Create(first, last);
        window_.ShowCancelButton(true);
        window_.DisableMainWindow();
    }
    ~ProgressWindowSession() { window_.Destroy(); }
    ProgressWindowSession(const ProgressWindowSession&) = delete;
    ProgressWindowSession& operator=(const ProgressWindowSession&) = delete;

private:
    ProgressWindow& window_;
};

}  // namespace

void ProgressBarModel::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    position_ = lower;
}

void ProgressBarModel::Step() {
    position_ = position_ < upper_ ? position_ + 1 : lower_;
}

double ProgressBarModel::Percentage() const noexcept {
    // Keeps the division below from meeting zero: a search of COM4 alone has both bounds at 4.
    if (upper_ == lower_) return 100.0;
    // The cast comes first because integer division would lose the fraction: position 2 on 1..16
    // gives 1 / 15, shown as 6.7%.
    return static_cast<double>(position_ - lower_) / (upper_ - lower_) * 100.0;
}

std::string ProgressBarModel::Caption() const {
    char percentage[32];
    std::snprintf(percentage, sizeof percentage, "%5.1f%%", Percentage());
    return std::string(resources::LoadString(StringId::kProgressTitle)) + percentage;
}

bool IsSearchablePortRange(int first, int last) noexcept {
    return first >= CCamIf::kFirstPort && last <= CCamIf::kLastPort && first <= last;
}

int SearchComPort(CCamIf& camera, int first, int last, ProgressWindow& progress) {
    const ProgressWindowSession session(progress, first, last);
    for (int port = first; port <= last; ++port) {
        progress.Step();
        progress.SetStatusText(
            resources::FormatString(StringId::kCheckingComPort, std::to_string(port)));
        // Asked before Connect, so a cancel leaves this port untried.
        if (progress.CancelRequested()) return 0;
        // The port connected on: a handler may have switched to another one.
        if (camera.Connect(port) == 0) return camera.CurrentComPort();
    }
    return 0;
}

}  // namespace xvekk4
