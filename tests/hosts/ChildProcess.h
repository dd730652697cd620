// A program run as a child process, for the end-to-end tests: its standard input is
// given text, its standard output and error are collected until it exits.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace k4hosttest {

struct ChildResult {
    std::string out;
    std::string err;
    int exitStatus = -1;  // -1 when it did not exit normally in time (it is killed)
};

// Runs `program` with `arguments` in the current environment and waits for it.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& input = {},
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

// How a background child starts: "NAME=value" entries that replace the inherited ones
// of those names, and the termination signals (SIGINT, SIGTERM, SIGHUP) that it starts
// with ignored, as nohup starts a program; the others start at their defaults.
struct ChildSetup {
    std::vector<std::string> environment;
    std::vector<int> ignoredSignals;
};

// A program running in the background, its standard error discarded; killed when it
// is destroyed before it has ended.
class RunningChild {
public:
    RunningChild(const std::string& program, const std::vector<std::string>& arguments,
                 const ChildSetup& setup);
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    bool started() const { return pid_ > 0; }
    void Signal(int signal) const;
    // The wait status once it has ended within `timeout`, else -1.
    int WaitForEnd(std::chrono::milliseconds timeout);

private:
    int pid_ = -1;
    int status_ = -1;
};

}  // namespace k4hosttest
