// An operator's step to the wire: a click on Black Level's up arrow in the Camera
// Control tool window (offscreen, the full control on k4sim as COM1), timed from the
// click to the set line that the library writes, as the wire trace stamps it (the same
// monotonic clock). The floor is the exchange's drain of pending input (about 101 ms);
// the goal is within 3 % of it. Clicks alternate between the up and the down arrow, so
// the value stays in range. Prints the median and the slowest, and the whole step.
//
//   k4bench_k4tool_step [clicks, default 15]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "bench/SimulatorProcess.h"
#include "module/XVekK4Module.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/ScriptedPrompts.h"
#include "platform/automation/Variant.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGoalMs = 101.0 * 1.03;

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The time of the last "send SU=" entry of the trace, in ms.
std::optional<double> LastBlackLevelSend(const fs::path& trace) {
    std::ifstream in(trace);
    std::optional<double> last;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" send SU=") != std::string::npos) last = std::stod(line);
    }
    return last;
}

QWidget* FindControl(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* widget = window->findChild<QWidget*>(name)) return widget;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const int clicks = argc > 1 ? std::atoi(argv[1]) : 15;
    const k4bench::SimulatorProcess camera(1, {});
    const fs::path trace = fs::temp_directory_path() / ("k4bench-step-" + std::to_string(getpid()));
    setenv("VEKK4_TRACE", trace.c_str(), 1);
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);

    automation::ScriptedPrompts prompts;
    automation::RecordingDesktop desktop;
    auto control = xvekk4::CreateControlWithWindows(prompts, desktop);
    QWidget host;
    xvekk4::CreateControlWindow(*control, &host);
    host.show();
    control->Invoke("ShowCameraControlWnd", automation::InvokeKind::kPropertyPut,
                    {automation::Argument(automation::Variant(true))});
    QApplication::processEvents();
    QWidget* upDown = FindControl("id1122");
    if (!upDown) {
        std::fprintf(stderr, "k4bench_k4tool_step: Black Level's up-down not found\n");
        return 1;
    }

    std::vector<double> toLine;
    std::vector<double> step;
    for (int click = 0; click < clicks; ++click) {
        const QPoint arrow(upDown->width() / 2,
                           click % 2 == 0 ? upDown->height() / 4 : upDown->height() * 3 / 4);
        const double clicked = NowMs();
        QTest::mousePress(upDown, Qt::LeftButton, {}, arrow);
        const double returned = NowMs();
        QTest::mouseRelease(upDown, Qt::LeftButton, {}, arrow);
        QApplication::processEvents();
        const std::optional<double> sent = LastBlackLevelSend(trace);
        if (!sent || *sent < clicked) {
            std::fprintf(stderr, "k4bench_k4tool_step: click %d sent no line\n", click);
            return 1;
        }
        toLine.push_back(*sent - clicked);
        step.push_back(returned - clicked);
    }
    control.reset();
    fs::remove(trace);

    const double median = k4bench::Median(toLine);
    double slowest = 0;
    for (const double ms : toLine)
        slowest = std::max(slowest, ms);
    std::printf("An operator's step to the wire (%d clicks on Black Level's up-down)\n", clicks);
    std::printf("  click -> line   median %7.1f ms  slowest %7.1f ms  (floor: drain %.0f ms)\n",
                median, slowest, k4bench::kDrainMs);
    std::printf("  whole step      median %7.1f ms\n", k4bench::Median(step));
    std::printf("  goal: median within %.1f ms: %s\n", kGoalMs,
                median <= kGoalMs ? "met" : "NOT met");
    return 0;
}
