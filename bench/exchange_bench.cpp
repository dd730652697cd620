// The exchange of VekK4Comm as an integrator's program sees it, on a camera that is
// already there (k4sim on Linux, or under wine on COMn linked to it): built natively
// and for Windows, so that bench/wine_exchange_bench.sh prints both side by side.
//
//   k4bench_exchange PORT [EXCHANGES, default 50]
//
// Prints, per kind of exchange, the mean and least wall time against the 101 ms floor
// of the drain, and how far the tick counter (GetTickCount on Windows) advanced during
// the exchange: where the tick lags the wall clock, the 100 ms spacing after "COMPLETE"
// waits on top of the drain. Then the tick's step and the length of a 1 ms sleep.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "VekK4Comm.h"
#include "platform/clock/Tick.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kDrainFloorMs = 101.0;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Sample {
    double wallMs;
    double tickMs;
};

void Print(const char* kind, const std::vector<Sample>& samples) {
    double wall = 0;
    double tick = 0;
    double least = samples.front().wallMs;
    for (const Sample& sample : samples) {
        wall += sample.wallMs;
        tick += sample.tickMs;
        least = std::min(least, sample.wallMs);
    }
    const auto count = static_cast<double>(samples.size());
    std::printf(
        "%-6s %4zu exchanges  mean %7.2f ms  least %7.2f ms  floor %5.1f ms  "
        "ratio %.4f  tick advanced %7.2f ms per exchange\n",
        kind, samples.size(), wall / count, least, kDrainFloorMs, wall / count / kDrainFloorMs,
        tick / count);
}

template <typename Exchange>
std::vector<Sample> Measure(int count, Exchange exchange) {
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t tickBefore = platform::TickCountMs();
        const Clock::time_point before = Clock::now();
        if (exchange(i) != VEKK4_OK) {
            std::fprintf(stderr, "k4bench_exchange: exchange %d failed\n", i);
            std::exit(1);
        }
        samples.push_back({MsBetween(before, Clock::now()),
                           static_cast<double>(platform::TicksSince(tickBefore))});
    }
    return samples;
}

// The least step of the tick counter, and the mean length of a 1 ms sleep.
void PrintClock() {
    std::uint32_t leastStep = UINT32_MAX;
    std::uint32_t last = platform::TickCountMs();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < end) {
        const std::uint32_t now = platform::TickCountMs();
        if (now != last) leastStep = std::min(leastStep, now - last);
        last = now;
    }
    constexpr int kSleeps = 100;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kSleeps; ++i)
        platform::SleepMs(1);
    std::printf("clock  tick step %u ms  1 ms sleep lasts %.3f ms\n", leastStep,
                MsBetween(start, Clock::now()) / kSleeps);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: k4bench_exchange PORT [EXCHANGES]\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 50;
    if (count < 1 || VekK4InitComm(port) != VEKK4_OK) {
        std::fprintf(stderr, "k4bench_exchange: no camera answers on COM%d\n", port);
        return 1;
    }
    int value = 0;
    Print("query", Measure(count, [&](int) {
              return VekK4GetCameraData(port, VEKK4_CMD_SHUTTER_SPEED, &value);
          }));
    // Back to back: each set after the first waits for 100 ms since the last "COMPLETE".
    Print("set", Measure(count, [&](int i) {
              return VekK4SendCameraData(port, VEKK4_CMD_BLACK_LEVEL, i % 256);
          }));
    VekK4ExitComm(port);
    PrintClock();
    return 0;
}
