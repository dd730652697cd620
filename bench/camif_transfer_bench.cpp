// Wall and CPU time of CCamIf's ReadAll and WriteAll against the instant k4sim in
// another process (firmware 131: 24 queries, 20 sets). Prints each run's wall time,
// its ratio to the protocol's floor (exchanges x the 101 ms drain), and the CPU
// time as a share of the wall time.
//
//   k4bench_camif [runs per transfer, default 5]
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/SimulatorProcess.h"
#include "camif/CCamIf.h"

namespace {

struct Transfer {
    const char* name;
    int exchanges;
    std::function<int(CCamIf&)> run;
};

const Transfer kTransfers[] = {
    {"ReadAll", 24, [](CCamIf& cam) { return cam.ReadAll(); }},
    {"WriteAll", 20, [](CCamIf& cam) { return cam.WriteAll(); }},
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    k4bench::SimulatorProcess simulator(1, {"--user-id", "Bench"});
    CCamIf cam;
    if (cam.Connect(1) != 0 || cam.ReadAll() != 0) {
        std::fprintf(stderr, "cannot connect to the simulated camera\n");
        return 1;
    }
    for (const Transfer& transfer : kTransfers) {
        double cpu = 0;
        double wall = 0;
        for (int run = 0; run < runs; ++run) {
            const k4bench::Times start = k4bench::Now();
            if (transfer.run(cam) != 0) {
                std::fprintf(stderr, "%s failed\n", transfer.name);
                return 1;
            }
            const k4bench::Times end = k4bench::Now();
            const double wallMs = (end.wall - start.wall) * 1000.0;
            const double floorMs = transfer.exchanges * k4bench::kDrainMs;
            std::printf("%-9s run %d  %8.1f ms  floor %7.1f ms  ratio %.4f\n", transfer.name,
                        run + 1, wallMs, floorMs, wallMs / floorMs);
            cpu += end.cpu - start.cpu;
            wall += end.wall - start.wall;
        }
        std::printf("%-9s CPU %.3f%% of wall over %d runs\n", transfer.name, 100.0 * cpu / wall,
                    runs);
    }
    return 0;
}
