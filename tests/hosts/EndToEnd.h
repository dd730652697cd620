// Helpers of the end-to-end tests: k4sim and k4ctl as processes, and k4ctl's JSON
// lines read back as objects.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

namespace k4hosttest {

// k4sim linked as COM1 for the life of the object; stopped with SIGTERM, which
// removes its link.
class K4simOnCom1 {
public:
    K4simOnCom1();
    ~K4simOnCom1();
    K4simOnCom1(const K4simOnCom1&) = delete;
    K4simOnCom1& operator=(const K4simOnCom1&) = delete;

    // Whether k4sim announced its device, which it does once COM1 is linked.
    bool Ready() const;

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
};

struct K4ctlRun {
    std::vector<QJsonObject> lines;
    std::string err;
    int exitStatus = -1;
};

// The built k4ctl and k4sim.
std::string K4ctlProgramPath();
std::string K4simProgramPath();

// Runs k4ctl --json with `arguments`; every line of its output must be one JSON object.
K4ctlRun RunK4ctlJson(std::vector<std::string> arguments);

// The line of call `i`.
std::optional<QJsonObject> CallLine(const K4ctlRun& run, int i);

QJsonObject EndLine(int calls, int errors, int exit);

// An isolated port directory and profile with k4sim serving COM1 in it.
class K4ctlOnK4sim : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(k4sim_.Ready()); }

    k4test::IsolatedEnvironment environment_;
    K4simOnCom1 k4sim_;
};

}  // namespace k4hosttest
