// Timing of the exports on a pseudo-terminal: the drain, the deadlines and their
// bounds. Tolerant bounds: a loaded machine only makes things later.
#include <atomic>
#include <csignal>
#include <thread>

#include "tests/comm/LibraryFixture.h"

namespace k4test {
namespace {

TEST_F(LibraryTest, DrainDiscardsAByte90MsIntoItAndLastsItsReadTimeOut) {
    Open();
    SetCurrent(VEKK4_CMD_SHUTTER_SPEED, 5);
    const auto start = Clock::now();
    camera_->SendAfter(90ms, "SH=9\r\n");
    int value = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), 0);
    EXPECT_EQ(value, 5);
    const auto lines = camera_->ReceivedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(
        std::chrono::duration_cast<std::chrono::milliseconds>(lines[0].arrival - start).count(),
        90 + 101 - 5);
}

TEST_F(LibraryTest, NoReplyGivesMinus7AfterTheDeadline) {
    Open();
    camera_->InjectFault("SH?", Fault::Silent());
    const auto start = Clock::now();
    int value = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), -7);
    const long elapsed = MsSince(start);
    EXPECT_GE(elapsed, 101 + 1000 - 5);
    EXPECT_LT(elapsed, 101 + 1101 + 400);
    EXPECT_EQ(value, -1);
}

TEST_F(LibraryTest, QueryEchoIsSkippedAndRestartsTheDeadline) {
    k4sim::SimulatorOptions options;
    options.echo = k4sim::EchoMode::kQueries;
    StartCamera(std::move(options));
    Open();
    int value = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), 0);
    // An echo 700 ms after the call, the answer 1500 ms after it: in time only
    // because the echo restarted the deadline.
    camera_->InjectFault("SH?", Fault::Silent());
    camera_->SendAfter(700ms, "SH?\r\n");
    camera_->SendAfter(1500ms, "SH=3\r\n");
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), 0);
    EXPECT_EQ(value, 3);
}

TEST_F(LibraryTest, ChatteringLineAndRepeatingEchoCannotHangTheCaller) {
    Open();
    camera_->InjectFault("SH?", Fault::Silent());
    camera_->StartTrickle(50ms);
    auto start = Clock::now();
    int value = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), -7);
    EXPECT_LT(MsSince(start), 1000 + 1101 + 500) << "drain bound plus one deadline";
    camera_->StopTrickle();
    VekK4ExitComm(1);

    k4sim::SimulatorOptions options;
    options.paceAt9600Baud = true;  // 1000 echoes take about five seconds
    StartCamera(std::move(options));
    Open();
    camera_->InjectFault("SH?", Fault::RepeatedEchoes(1000));
    start = Clock::now();
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), -7);
    EXPECT_GE(MsSince(start), 3000);
    EXPECT_LT(MsSince(start), 101 + 3000 + 600);
}

TEST_F(LibraryTest, RepliesSplitAcrossReadsAtTheWireSpeed) {
    k4sim::SimulatorOptions options;
    options.paceAt9600Baud = true;
    options.echo = k4sim::EchoMode::kBoth;
    StartCamera(std::move(options));
    Open();
    int value = -1;
    EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_BLACK_LEVEL, 77), 0);
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_BLACK_LEVEL, &value), 0);
    EXPECT_EQ(value, 77);
}

TEST_F(LibraryTest, LateReplyToThePreviousCommandIsNotTakenAsTheNextAnswer) {
    Open();
    SetCurrent(VEKK4_CMD_SHUTTER_SPEED, 1);
    camera_->InjectFault("SH?", Fault::LateReply(1050ms));
    int value = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), -7);
    SetCurrent(VEKK4_CMD_SHUTTER_SPEED, 2);
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), 0);
    EXPECT_EQ(value, 2);
}

TEST_F(LibraryTest, HangUpInTheMiddleOfAnExchange) {
    Open();
    camera_->InjectFault("SH?", Fault::HangUp());
    int value = -1;
    const auto start = Clock::now();
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), -7);
    EXPECT_LT(MsSince(start), 101 + 1101 + 400);
    EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_SHUTTER_SPEED, 1), -4) << "the device is gone";
    EXPECT_EQ(VekK4ExitComm(1), 0);
}

extern "C" void IgnoreSignal(int) {}

TEST_F(LibraryTest, SignalsDuringAnExchangeDoNotDisturbIt) {
    struct sigaction action {};
    action.sa_handler = IgnoreSignal;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    Open();
    SetCurrent(VEKK4_CMD_GAMMA, 1);
    std::atomic<bool> stop{false};
    const pthread_t caller = pthread_self();
    std::thread signaller([&] {
        while (!stop) {
            pthread_kill(caller, SIGUSR1);
            std::this_thread::sleep_for(3ms);
        }
    });
    int value = -1;
    const int query = VekK4GetCameraData(1, VEKK4_CMD_GAMMA, &value);
    const int set = VekK4SendCameraData(1, VEKK4_CMD_GAMMA, 0);
    stop = true;
    signaller.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(query, 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(set, 0);
}

}  // namespace
}  // namespace k4test
