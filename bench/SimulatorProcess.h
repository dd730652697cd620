// The simulated camera in a process of its own, so that the CPU time a benchmark
// measures is the host's alone: k4sim links COMn in a temporary port directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace k4bench {

class SimulatorProcess {
public:
    // Starts k4sim --link COM<port> with the extra options; VEKK4_PORTS and
    // XDG_CONFIG_HOME point into a temporary directory for this process and the child.
    SimulatorProcess(int port, const std::vector<std::string>& options);
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    const std::string& devicePath() const { return devicePath_; }

private:
    std::filesystem::path scratch_;
    pid_t pid_ = -1;
    std::string devicePath_;
};

// Wall and CPU time of this process, in seconds.
struct Times {
    double wall;
    double cpu;
};
Times Now();

// The median of the values.
double Median(std::vector<double> values);

// The wire time of `bytes` bytes at 9600 baud, 8N1 (10 bit times a byte), in ms.
inline double WireMs(std::size_t bytes) {
    return static_cast<double>(bytes) * 10.0 / 9.6;
}

// The drain that starts every exchange: one read time-out with nothing pending.
inline constexpr double kDrainMs = 101.0;

}  // namespace k4bench
