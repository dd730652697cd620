// Wall and CPU time of single query and set exchanges of VekK4Comm against k4sim
// in another process, instant and paced at 9600 baud. Prints the median wall time
// per exchange, its ratio to the protocol's floor (the 101 ms drain plus the wire
// time of the reply when paced), and the CPU time as a share of the wall time.
//
//   k4bench_comm [exchanges per kind, default 200]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/SimulatorProcess.h"
#include "comm/VekK4Comm.h"

namespace {

struct Kind {
    const char* name;
    std::size_t replyBytes;  // what the camera sends back: "SH=5\r\n", "COMPLETE\r\n"
    bool isSet;
};

constexpr Kind kKinds[] = {{"query SH?", 6, false}, {"set SH=5", 10, true}};

int RunExchange(const Kind& kind, int round) {
    if (kind.isSet) return VekK4SendCameraData(1, VEKK4_CMD_SHUTTER_SPEED, round % 16);
    int value = 0;
    return VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value);
}

void Measure(bool paced, int rounds) {
    k4bench::SimulatorProcess simulator(
        1, paced ? std::vector<std::string>{"--pace"} : std::vector<std::string>{});
    if (VekK4InitComm(1) != 0) {
        std::fprintf(stderr, "cannot open the simulated camera\n");
        std::exit(1);
    }
    for (const Kind& kind : kKinds) {
        std::vector<double> wallMs;
        const k4bench::Times start = k4bench::Now();
        for (int round = 0; round < rounds; ++round) {
            const double before = k4bench::Now().wall;
            if (RunExchange(kind, round) != 0) {
                std::fprintf(stderr, "%s failed\n", kind.name);
                std::exit(1);
            }
            wallMs.push_back((k4bench::Now().wall - before) * 1000.0);
        }
        const k4bench::Times end = k4bench::Now();
        const double floorMs = k4bench::kDrainMs + (paced ? k4bench::WireMs(kind.replyBytes) : 0.0);
        const double median = k4bench::Median(wallMs);
        std::printf(
            "%-8s %-10s  %4d exchanges  median %7.2f ms  floor %7.2f ms  ratio %.4f  "
            "CPU %.3f%% of wall\n",
            paced ? "paced" : "instant", kind.name, rounds, median, floorMs, median / floorMs,
            100.0 * (end.cpu - start.cpu) / (end.wall - start.wall));
    }
    VekK4ExitComm(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    Measure(false, rounds);
    Measure(true, rounds);
    return 0;
}
