// The eight exports against the simulated camera on a pseudo-terminal: the bytes
// on the wire, the result codes, and the faults that bite serial code.
#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

#include "tests/comm/LibraryFixture.h"
#include "tests/support/HeldByChild.h"

namespace k4test {
namespace {

TEST_F(LibraryTest, OpenProbesWithPartialScanInRawMode) {
    ASSERT_EQ(VekK4InitComm(1), 0);
    // A fresh pseudo-terminal starts in cooked mode: CR LF arrive unchanged only
    // when the open applied the raw line discipline.
    ASSERT_TRUE(camera_->WaitForLines(1, 1s));
    EXPECT_EQ(Received(), std::vector<std::string>{"SC?\r\n"});
    int value = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(LibraryTest, PortNumberRanges) {
    for (const int port : {0, 256, -1, -255, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(VekK4InitComm(port), -1);
        int value = 0;
        char text[20] = {};
        EXPECT_EQ(VekK4ExitComm(port), -6);
        EXPECT_EQ(VekK4GetCameraData(port, VEKK4_CMD_SHUTTER_SPEED, &value), -6);
        EXPECT_EQ(VekK4SendCameraData(port, VEKK4_CMD_SHUTTER_SPEED, 1), -6);
        EXPECT_EQ(VekK4GetCameraID(port, text), -6);
        EXPECT_EQ(VekK4GetModelName(port, text), -6);
        EXPECT_EQ(VekK4GetUserID(port, text), -6);
        EXPECT_EQ(VekK4SetUserID(port, "x"), -6);
    }
    StartCamera({}, 255);
    EXPECT_EQ(VekK4InitComm(255), 0);
    EXPECT_EQ(VekK4InitComm(7), -2) << "COM7 has no entry in the port directory";
}

TEST_F(LibraryTest, OpenTwiceCloseTwiceAndOpenAgain) {
    Open();
    EXPECT_EQ(VekK4InitComm(1), -6);
    int value = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), 0)
        << "the open connection keeps working";
    EXPECT_EQ(VekK4ExitComm(1), 0);
    EXPECT_EQ(VekK4ExitComm(1), -6);
    EXPECT_EQ(VekK4ExitComm(2), -6);
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), -6);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(VekK4InitComm(1), 0);
        EXPECT_EQ(VekK4ExitComm(1), 0);
    }
}

TEST_F(LibraryTest, FailedProbeLeavesTheRecordFree) {
    camera_->InjectFault("SC?", Fault::Silent());
    const auto start = Clock::now();
    EXPECT_EQ(VekK4InitComm(1), -7);
    EXPECT_GE(MsSince(start), 1000 + 101 - 5);
    EXPECT_EQ(VekK4InitComm(1), 0) << "the next open starts from scratch";
}

TEST_F(LibraryTest, PortHeldByAnotherProcessCannotBeOpened) {
    HeldByChild holder([] { return VekK4InitComm(1) == 0; });
    ASSERT_TRUE(holder.acquired());
    EXPECT_EQ(VekK4InitComm(1), -2);
    holder.Release();
    EXPECT_EQ(VekK4InitComm(1), 0);
}

TEST_F(LibraryTest, QueryLinesAndValueParsing) {
    Open();
    struct Case {
        const char* name;
        std::string reply;  // empty: the model's own answer
        int code;
        int value;
    } cases[] = {
        {"model answer", "", 0, 7},
        {"number then letters", "SH=12abc\r\n", 0, 12},
        {"empty value", "SH=\r\n", 0, 0},
        {"another mnemonic", "TR=1\r\n", 0, 1},
        {"negative", "SH=-3\r\n", 0, -3},
        {"saturates", "SH=99999999999\r\n", 0, INT_MAX},
        {"15 characters fit", "SH=000000000000042\r\n", 0, 42},
        {"16 characters do not", "SH=0000000000000042\r\n", -5, -1},
        {"no equals", "SH7\r\n", -5, -1},
        {"a lone CR LF before the answer", "\r\nSH=4\r\n", 0, 4},
        {"NUL inside the value", std::string("SH=5\0x\r\n", 8), 0, 5},
    };
    SetCurrent(VEKK4_CMD_SHUTTER_SPEED, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.reply.empty()) camera_->InjectFault("SH?", Fault::Reply(c.reply));
        camera_->ClearReceived();
        int value = -1;
        EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), c.code);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(Received(), std::vector<std::string>{"SH?\r\n"});
    }
    int value = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), 0) << "still open";
}

TEST_F(LibraryTest, CodesThatAQueryOrSetDoesNotAcceptSendNothing) {
    Open();
    int value = 5;
    for (const int code : {23, 24, 25, 28, -1, INT_MIN}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(VekK4GetCameraData(1, code, &value), -1);
    }
    for (const int code : {23, 26, 27, -1, 28}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(VekK4SendCameraData(1, code, 1), -1);
    }
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, nullptr), -1);
    EXPECT_EQ(VekK4GetCameraID(1, nullptr), -1);
    EXPECT_EQ(VekK4GetModelName(1, nullptr), -1);
    EXPECT_EQ(VekK4GetUserID(1, nullptr), -1);
    EXPECT_EQ(VekK4SetUserID(1, nullptr), -1);
    EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_SHUTTER_SPEED, -1000000000), -1);
    EXPECT_EQ(value, 5);
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(Received().empty());
}

TEST_F(LibraryTest, TheTwoEepromCodesAndSetLines) {
    Open();
    camera_->UpdateModel([](k4sim::CameraModel& model) { model.SetPowerUpArea(2); });
    int area18 = -1;
    int area27 = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_EEPROM_AREA, &area18), 0);
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_EEPROM_CURRENT_AREA, &area27), 0);
    EXPECT_EQ(area18, 2);
    EXPECT_EQ(area27, 2);
    EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_EEPROM_AREA, 3), 0);
    EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_WHITE_CLIP, 300), -4) << "out of the camera's range";
    EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_SHUTTER_SPEED, -999999999), -4);
    EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_EB, 1), 0);
    EXPECT_EQ(Received(), (std::vector<std::string>{"EA?\r\n", "EA?\r\n", "EA=3\r\n", "WC=300\r\n",
                                                    "SH=-999999999\r\n", "EB=1\r\n"}));
    EXPECT_EQ(camera_->Model().PowerUpArea(), 3);
}

TEST_F(LibraryTest, SetWithAndWithoutEchoAndRefusals) {
    for (const auto echo : {k4sim::EchoMode::kNone, k4sim::EchoMode::kBoth}) {
        SCOPED_TRACE(static_cast<int>(echo));
        k4sim::SimulatorOptions options;
        options.echo = echo;
        StartCamera(std::move(options));
        Open();
        int value = -1;
        EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_SHUTTER_SPEED, 5), 0);
        EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), 0);
        EXPECT_EQ(value, 5);
        camera_->InjectFault("SH=", Fault::Refuse());
        EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_SHUTTER_SPEED, 6), -4);
        camera_->InjectFault("SH=", Fault::Silent());
        EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_SHUTTER_SPEED, 6), -7);
        EXPECT_EQ(Received(),
                  (std::vector<std::string>{"SH=5\r\n", "SH?\r\n", "SH=6\r\n", "SH=6\r\n"}));
        VekK4ExitComm(1);
    }
}

TEST_F(LibraryTest, ReplyLineLimitOf99Bytes) {
    Open();
    SetCurrent(VEKK4_CMD_SHUTTER_SPEED, 4);
    const std::string complete99 = std::string(89, ' ') + "COMPLETE\r\n";
    ASSERT_EQ(complete99.size(), 99u);
    camera_->InjectFault("SH=", Fault::Reply(complete99));
    EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_SHUTTER_SPEED, 1), 0);
    camera_->InjectFault("SH=", Fault::Reply(" " + complete99));
    EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_SHUTTER_SPEED, 1), -4);
    camera_->InjectFault("SH?", Fault::OverlongLine(150));
    int value = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), -5);
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), 0)
        << "the rest of the long line is drained by the next exchange";
    EXPECT_EQ(value, 4);
}

TEST_F(LibraryTest, IdentityTextsAndTheirLimits) {
    Open();
    struct Case {
        const char* name;
        int (*read)(int, char*);
        const char* match;
        std::size_t limit;
    } cases[] = {
        {"camera ID", VekK4GetCameraID, "ID?", 11},
        {"model name", VekK4GetModelName, "MD?", 11},
        {"user ID", VekK4GetUserID, "UD?", 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mnemonic(c.match, 2);
        char text[32];
        std::memset(text, '#', sizeof text);
        const std::string fits(c.limit, 'A');
        camera_->InjectFault(c.match, Fault::Reply(mnemonic + "=" + fits + "\r\n"));
        EXPECT_EQ(c.read(1, text), 0);
        EXPECT_EQ(std::string(text), fits);
        EXPECT_EQ(text[c.limit + 1], '#') << "nothing written past the terminator";

        std::memset(text, '#', sizeof text);
        camera_->InjectFault(c.match, Fault::Reply(mnemonic + "=" + fits + "B\r\n"));
        EXPECT_EQ(c.read(1, text), -5);
        EXPECT_EQ(text[0], '#') << "output untouched";
    }
    char text[20];
    EXPECT_EQ(VekK4GetModelName(1, text), 0);
    EXPECT_STREQ(text, "RM-K4");
}

TEST_F(LibraryTest, UserIdWrites) {
    Open();
    EXPECT_EQ(VekK4SetUserID(1, ""), 0);
    EXPECT_EQ(VekK4SetUserID(1, "Line 4 camera"), 0);
    EXPECT_EQ(VekK4SetUserID(1, std::string(18, 'x').c_str()), 0);
    EXPECT_EQ(VekK4SetUserID(1, std::string(19, 'x').c_str()), -1);
    EXPECT_EQ(VekK4SetUserID(1, "A\r\nSH=1"), -1) << "a second command must not be smuggled";
    EXPECT_EQ(VekK4SetUserID(1, "tab\there"), -1);
    EXPECT_EQ(VekK4SetUserID(1, "del\x7f"), -1);
    EXPECT_EQ(Received(), (std::vector<std::string>{"UD=\r\n", "UD=Line 4 camera\r\n",
                                                    "UD=" + std::string(18, 'x') + "\r\n"}));
    char text[20];
    EXPECT_EQ(VekK4GetUserID(1, text), 0);
    EXPECT_EQ(std::string(text), std::string(18, 'x'));
}

TEST_F(LibraryTest, FirmwareBelow131DoesNotAnswerIdentityQueries) {
    k4sim::SimulatorOptions options;
    options.model.SetIdentity({130, "K4-1", "RM-K4"});
    StartCamera(std::move(options));
    Open();
    char text[20] = "unchanged";
    int version = 0;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_FIRMWARE_VERSION, &version), 0);
    EXPECT_EQ(version, 130);
    EXPECT_EQ(VekK4GetCameraID(1, text), -7);
    EXPECT_STREQ(text, "unchanged");
}

// ---- Threads.

TEST_F(LibraryTest, ThreadsOnOnePortExchangeWholeLinesOneAfterAnother) {
    Open();
    constexpr int kThreads = 6;
    constexpr int kRounds = 3;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                int value = -1;
                if (t % 2 == 0) {
                    if (VekK4SendCameraData(1, VEKK4_CMD_AGC_LEVEL, t * 10 + round) != 0)
                        ++failures;
                } else if (VekK4GetCameraData(1, VEKK4_CMD_AGC_LEVEL, &value) != 0) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    const auto lines = Received();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kRounds));
    for (const auto& line : lines) {
        EXPECT_TRUE(line == "AG?\r\n" || (line.rfind("AG=", 0) == 0 && line.size() <= 8))
            << "interleaved line: " << line;
    }
}

TEST_F(LibraryTest, CloseWaitsForAnExchangeThatIsRunning) {
    Open();
    camera_->InjectFault("SH?", Fault::LateReply(400ms));
    int value = -1;
    int query = 0;
    std::thread exchange([&] { query = VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value); });
    std::this_thread::sleep_for(150ms);  // inside the exchange
    const auto start = Clock::now();
    EXPECT_EQ(VekK4ExitComm(1), 0);
    const long closeTook = MsSince(start);
    exchange.join();
    EXPECT_EQ(query, 0);
    EXPECT_GE(closeTook, 200) << "close must wait for the exchange";
}

}  // namespace
}  // namespace k4test
