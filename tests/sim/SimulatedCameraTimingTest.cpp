// When the simulated camera's bytes come: reply delay, 9600-baud pacing, late
// replies, bytes sent on its own, the trickle, arrival times while an answer waits,
// and an idle camera that sleeps. Bounds are loose: the machine may be loaded.
#include "sim/SimulatedCamera.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "tests/sim/RawClient.h"
#include "tests/support/TestEnvironment.h"

namespace k4sim {
namespace {

using namespace std::chrono_literals;
using k4simtest::Clock;
using k4simtest::RawClient;

// Checks when bytes leave the simulated camera by comparing the moment of a write with the arrival
// stamp of the chunks read back. Ask records the write in sentAt_, and MsAfterSending measures
// from there, so a later ReadChunks in the same test still counts from the last Ask. Lower bounds
// show that the camera really waited, upper bounds leave room for a busy machine. Durations are
// cut to whole milliseconds before they are compared.
auto Ms(Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

class CameraTiming : public ::testing::Test {
protected:
    // May be called again within a test: emplace destroys the previous camera and host as it
    // builds their successors.
    void Start(SimulatorOptions options = {}) {
        camera_.emplace(std::move(options));
        client_.emplace(camera_->DevicePath());
    }

    // Sends `line`, reads `size` bytes; the time from the write to each chunk.
    std::vector<RawClient::Chunk> Ask(const std::string& line, std::size_t size,
                                      std::chrono::milliseconds timeout = 2000ms) {
        sentAt_ = Clock::now();
        client_->Write(line);
        return client_->ReadChunks(size, timeout);
    }

    long MsAfterSending(const RawClient::Chunk& chunk) const { return Ms(chunk.arrival - sentAt_); }

    k4test::IsolatedEnvironment environment_;
    std::optional<SimulatedCamera> camera_;
    std::optional<RawClient> client_;
    Clock::time_point sentAt_;
};

TEST_F(CameraTiming, EchoesAtOnceAndAnswersAfterTheReplyDelay) {
    SimulatorOptions options;
    options.echo = EchoMode::kQueries;
    options.replyDelay = 200ms;
    Start(std::move(options));
    // Reads just the 5 bytes of the echo, which leaves the answer in the device for the second
    // read.
    const auto echo = Ask("SH?\r\n", 5);
    ASSERT_FALSE(echo.empty());
    EXPECT_LT(MsAfterSending(echo.front()), 150);
    const auto answer = client_->ReadChunks(6, 2000ms);
    ASSERT_FALSE(answer.empty());
    EXPECT_GE(MsAfterSending(answer.front()), 195);
    EXPECT_LT(MsAfterSending(answer.front()), 600);
}

TEST_F(CameraTiming, PacedRepliesTakeAbout1MsPerByte) {
    const std::string reply = std::string(98, 'x') + "\r\n";
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        SimulatorOptions options;
        options.paceAt9600Baud = paced;
        Start(std::move(options));
        camera_->InjectFault("", Fault::Reply(reply));
        const auto chunks = Ask("SH?\r\n", reply.size());
        std::string received;
        for (const auto& chunk : chunks)
            received += chunk.bytes;
        ASSERT_EQ(received, reply);
        const long spreadMs = Ms(chunks.back().arrival - chunks.front().arrival);
        if (paced) {
            // A byte takes 10 bits on the line, start and stop bit included, so 99 of them at 9600
            // baud last 990 / 9600 s, about 103 ms. The first byte is left out because the spread
            // starts with its arrival.
            EXPECT_GE(spreadMs, 95) << "99 byte times after the first byte: 103 ms";
            EXPECT_LT(spreadMs, 500);
        } else {
            EXPECT_LT(spreadMs, 60);
        }
    }
}

TEST_F(CameraTiming, ALateReplyComesAfterItsDelay) {
    Start();
    camera_->InjectFault("SH?", Fault::LateReply(300ms));
    // Giving up after 200 ms, well before the 300 ms delay ends, proves the silence. The next read
    // picks up the reply, still timed from this write.
    const auto early = Ask("SH?\r\n", 6, 200ms);
    EXPECT_TRUE(early.empty());
    const auto late = client_->ReadChunks(6, 2000ms);
    ASSERT_FALSE(late.empty());
    EXPECT_GE(MsAfterSending(late.front()), 295);
    EXPECT_LT(MsAfterSending(late.front()), 800);
}

TEST_F(CameraTiming, SendsBytesOnItsOwnAtTheMomentAsked) {
    Start();
    const auto asked = Clock::now();
    camera_->SendAfter(90ms, "!");
    const auto chunks = client_->ReadChunks(1, 1000ms);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks.front().bytes, "!");
    EXPECT_GE(Ms(chunks.front().arrival - asked), 88);
    EXPECT_LT(Ms(chunks.front().arrival - asked), 400);
}

TEST_F(CameraTiming, TricklesUntilStopped) {
    Start();
    camera_->StartTrickle(10ms, '.');
    const std::string trickled = client_->ReadFor(300ms);
    // One byte per 10 ms makes about 30 in 300 ms; the bounds allow for a slow machine as well as
    // a small excess.
    EXPECT_GE(trickled.size(), 10u);
    EXPECT_LE(trickled.size(), 40u);
    EXPECT_EQ(trickled.find_first_not_of('.'), std::string::npos);

    camera_->StopTrickle();
    client_->ReadFor(30ms);  // one byte may have been on its way
    EXPECT_EQ(client_->ReadFor(150ms), "");
}

TEST_F(CameraTiming, LogsArrivalsWhileAnAnswerIsStillWaiting) {
    SimulatorOptions options;
    options.replyDelay = 300ms;
    Start(std::move(options));
    client_->Write("SH?\r\n");
    // Places the second line in the middle of the 300 ms wait. Were it logged only after the first
    // answer, the two arrivals would lie about 300 ms apart and break the 250 ms bound.
    std::this_thread::sleep_for(100ms);
    client_->Write("SC?\r\n");
    ASSERT_TRUE(camera_->WaitForLines(2, 1000ms));
    const auto lines = camera_->ReceivedLines();
    const long apartMs = Ms(lines[1].arrival - lines[0].arrival);
    EXPECT_GE(apartMs, 95);
    EXPECT_LT(apartMs, 250) << "the second line was logged when it came, not after the answer";
    // Both answers are 6 bytes long and come in the order of the questions.
    EXPECT_EQ(client_->Read(12, 2000ms), "SH=0\r\nSC=0\r\n");
}

// User and system time of the whole process, so work on any of its threads counts, not just the
// calling one.
long ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
}

TEST_F(CameraTiming, SleepsWhileIdleAndAfterHangingUp) {
    Start();
    // Serving is measured first because both rounds share one camera, and the hang-up ends its
    // service.
    for (const bool hungUp : {false, true}) {
        SCOPED_TRACE(hungUp ? "hung up" : "serving");
        if (hungUp) camera_->HangUp();
        const long before = ProcessCpuMs();
        std::this_thread::sleep_for(500ms);
        // A loop that spins would burn close to the full 500 ms of the sleep, ten times this
        // limit.
        EXPECT_LT(ProcessCpuMs() - before, 50);
    }
}

}  // namespace
}  // namespace k4sim
