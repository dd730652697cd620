// k4tool's start until its windows are shown, against a bare Qt Widgets program that
// shows one window, both on the same platform in one run (offscreen without a
// display): an empty profile, and COM1 a port that leads nowhere. Each program prints
// "shown" once its window is exposed (k4tool: with the control's window in it) and
// quits; the time is taken from the spawn to that line, the peak memory is the child's
// ru_maxrss, and the processor time (user and system, all threads, until the exit) is
// printed beside them: on a shared machine it moves less than the time on the clock.
// Runs alternate between the two, and the medians are compared. Goal: k4tool within 1.5
// times the bare program.
//
//   k4bench_k4tool_start [runs, default 15]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/SimulatorProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kGoal = 1.5;

struct Start {
    double ms = 0;
    double peakMiB = 0;
    double cpuMs = 0;
};

double Milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
}

// Runs `program --quit-when-shown` (extra arguments as given) and measures it; exits
// the benchmark when the program fails.
Start Measure(const std::string& program, const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Qt's notes about the offscreen platform would bury the figures.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const auto started = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    std::string text;
    char buffer[64];
    for (ssize_t n; text.find("shown\n") == std::string::npos &&
                    (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    const auto shown = std::chrono::steady_clock::now();
    close(out[0]);

    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (text.find("shown\n") == std::string::npos || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not show its window\n", program.c_str());
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(shown - started).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0,
            Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime)};
}

struct Figures {
    std::vector<double> ms;
    std::vector<double> peakMiB;
    std::vector<double> cpuMs;
    void Add(Start start) {
        ms.push_back(start.ms);
        peakMiB.push_back(start.peakMiB);
        cpuMs.push_back(start.cpuMs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    // An empty profile and port directory of their own; COM1 leads nowhere.
    const fs::path scratch =
        fs::temp_directory_path() / ("k4bench-start-" + std::to_string(getpid()));
    fs::create_directories(scratch / "ports");
    fs::create_directories(scratch / "config");
    fs::create_symlink(scratch / "no-such-device", scratch / "ports" / "COM1");
    setenv("VEKK4_PORTS", (scratch / "ports").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    const char* display = std::getenv("DISPLAY");
    if (!(display && *display) && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // What the figures were taken on: a display and the offscreen platform give different
    // ratios, the bare program paying more for a display of its own.
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string platform = chosen                ? "Qt's platform " + std::string(chosen)
                                 : display && *display ? "the X display " + std::string(display)
                                 : wayland ? "the Wayland display " + std::string(wayland)
                                           : std::string("default");

    Figures bare;
    Figures tool;
    // One start of each first, not counted: it brings the libraries into the page cache.
    Measure(BARE_PROGRAM, {});
    Measure(K4TOOL_PROGRAM, {"--quit-when-shown"});
    for (int run = 0; run < runs; ++run) {
        bare.Add(Measure(BARE_PROGRAM, {}));
        tool.Add(Measure(K4TOOL_PROGRAM, {"--quit-when-shown"}));
    }
    fs::remove_all(scratch);

    const double bareMs = k4bench::Median(bare.ms);
    const double toolMs = k4bench::Median(tool.ms);
    const double bareMiB = k4bench::Median(bare.peakMiB);
    const double toolMiB = k4bench::Median(tool.peakMiB);
    const double bareCpu = k4bench::Median(bare.cpuMs);
    const double toolCpu = k4bench::Median(tool.cpuMs);
    std::printf("k4tool start until its windows are shown (%d runs each, median, on %s)\n", runs,
                platform.c_str());
    std::printf("  bare Qt window  %7.1f ms  peak %6.1f MiB  processor %6.1f ms\n", bareMs, bareMiB,
                bareCpu);
    std::printf("  k4tool          %7.1f ms  peak %6.1f MiB  processor %6.1f ms\n", toolMs, toolMiB,
                toolCpu);
    const double ratio = toolMs / bareMs;
    std::printf("  ratio           %7.2f     peak %6.2f      processor %6.2f\n", ratio,
                toolMiB / bareMiB, toolCpu / bareCpu);
    std::printf("  goal: start within %.1f times: %s\n", kGoal, ratio <= kGoal ? "met" : "NOT met");
    return 0;
}
