/*
 * Runs k4sim as a child process for a benchmark, with its standard output on a pipe. The
 * constructor sets the environment before the fork so that the child inherits it, then blocks
 * until the child has printed one line, which becomes the device path. The destructor ends the
 * child before its directory is removed. Now and Median are the measuring side and share no state
 * with the process.
 */
#include "bench/SimulatorProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace k4bench {

SimulatorProcess::SimulatorProcess(int port, const std::vector<std::string>& options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "k4bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    scratch_ = pattern;
    setenv("VEKK4_PORTS", (scratch_ / "ports").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch_ / "config").c_str(), 1);

    int output[2];
    if (pipe(output) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> arguments{K4SIM_PATH, "--link", "COM" + std::to_string(port)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held a write end, a child that exits without printing (127 when execv
    // fails) would never give end of file, and the loop below would hang.
    close(output[1]);
    char c = 0;
    while (read(output[0], &c, 1) == 1 && c != '\n')
        devicePath_ += c;
    close(output[0]);
    if (devicePath_.empty()) throw std::runtime_error("k4sim did not start");
}

SimulatorProcess::~SimulatorProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
}

Times Now() {
    timespec wall{};
    clock_gettime(CLOCK_MONOTONIC, &wall);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {static_cast<double>(wall.tv_sec) + static_cast<double>(wall.tv_nsec) / 1e9,
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double Median(std::vector<double> values) {
    // With an even count this takes the upper of the two middle values: 4, 1, 3, 2 gives index 2
    // and so 3.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace k4bench
