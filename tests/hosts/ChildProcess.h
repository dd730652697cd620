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

}  // namespace k4hosttest
