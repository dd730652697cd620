// Sinks that call the control back from their handlers: reads of the changed value,
// nested sets, and a handler that switches the COM port while a Connect is under way.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/control/ControlFixture.h"

namespace k4test {
namespace {

using ReentrancyTest = ControlTest;

// Iterating /proc/self/fd opens a descriptor of its own, which is listed and counted too. The
// result is therefore one too high as an absolute number, but by the same amount each time, so two
// counts can be compared with each other.
std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST_F(ReentrancyTest, HandlersReadTheNewValueAndNestedSetsRunInsideTheOuterOne) {
    StartCamera(1);
    std::vector<std::string> seen;
    sink_.onEvent = [&](DispId event) {
        if (event == ev::kBlackLevelChanged) {
            seen.push_back("BlackLevel=" + Get(dispid::kBlackLevel).ToBstr());
        } else if (event == ev::kComPortChanged) {
            seen.push_back("ComPort=" + Get(dispid::kComPort).ToBstr());
        } else if (event == ev::kOnlineStatusChanged) {
            // A nested exchange from inside the connection's own announcement.
            seen.push_back("GetIsOnline=" + Call(dispid::kGetIsOnline).ToBstr());
        } else if (event == ev::kShutterSpeedChanged) {
            seen.push_back("ShutterSpeedStr=" + Get(dispid::kShutterSpeedStr).ToBstr());
            // This put raises kBlackLevelChanged, which enters this same handler again and appends
            // "BlackLevel=9" before the put returns. It sets a different property from the one
            // being announced, so the recursion ends there.
            Put(dispid::kBlackLevel, I2{9});
        }
    };
    Put(dispid::kBlackLevel, I2{55});
    Put(dispid::kComPort, I2{1});
    // Drops what the camera received up to and during the connect, so that the comparison below
    // sees only the bytes of the last put and the one nested in it.
    camera().ClearReceived();
    Put(dispid::kShutterSpeedIndex, I2{2});

    // "BlackLevel=55" comes first because that put ran before any port was chosen. The handler
    // reads "1/60" although SH=2 has not gone out yet: the event is raised before the command is
    // sent, which is why SU=9 precedes it on the wire.
    EXPECT_EQ(seen, (std::vector<std::string>{"BlackLevel=55", "ComPort=1", "GetIsOnline=True",
                                              "ShutterSpeedStr=1/60", "BlackLevel=9"}));
    EXPECT_EQ(Received(), (std::vector<std::string>{"SU=9\r\n", "SH=2\r\n"}))
        << "the nested set went out first, then the outer one continued";
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 9);
    EXPECT_EQ(GetI2(dispid::kShutterSpeedIndex), 2);
}

// The port that a handler switches to, and the event on which it does so.
struct PortSwitch {
    const char* name;
    DispId onEvent;
    int toPort;
    // True for the rows whose toPort has a camera started by the test: 2 has one, 5 has none. The
    // outer connect goes to port 1 in every row.
    bool succeeds;
};

constexpr PortSwitch kPortSwitches[] = {
    {"on ComPortChanged, to a camera", ev::kComPortChanged, 2, true},
    {"on ComPortChanged, to no camera", ev::kComPortChanged, 5, false},
    {"during the probe, to a camera", ev::kSendingToCamStatusChanged, 2, true},
    {"during the probe, to no camera", ev::kSendingToCamStatusChanged, 5, false},
    {"on going online, to a camera", ev::kOnlineStatusChanged, 2, true},
    {"on going online, to no camera", ev::kOnlineStatusChanged, 5, false},
};

TEST_F(ReentrancyTest, HandlerThatSwitchesThePortDecidesTheOuterConnectAndLeaksNothing) {
    StartCamera(1);
    StartCamera(2);
    for (const PortSwitch& s : kPortSwitches) {
        SCOPED_TRACE(s.name);
        const std::size_t descriptorsBefore = OpenDescriptorCount();
        bool switched = false;
        sink_.onEvent = [&](DispId event) {
            if (event != s.onEvent || switched) return;
            // Set before the put, because the nested connect can raise the same event again and
            // would otherwise switch once more from inside itself.
            switched = true;
            // A failed switch raises in here; the control drops what a sink throws.
            Put(dispid::kComPort, I2(s.toPort));
        };
        const auto outer = [&] { Put(dispid::kComPort, I2{1}); };
        if (s.succeeds) {
            EXPECT_NO_THROW(outer());
        } else {
            // The outer put names COM1, which does have a camera, and still fails: with toPort 5
            // the error text must be the one for port 5, not 1.
            const auto error = ErrorOf(outer);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->status(), kDeviceIoError) << "the nested result decides";
            EXPECT_EQ(error->description(), CameraNotFoundText(s.toPort))
                << "the text names the port that failed";
        }
        // The handler holds references to `switched` and `s` of this round, so it is removed
        // before they go out of scope and before the calls below can raise further events.
        sink_.onEvent = nullptr;
        EXPECT_TRUE(switched);
        EXPECT_EQ(GetI2(dispid::kComPort), s.toPort);
        EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(s.succeeds));
        // With 10 descriptors before, a successful switch must leave 11; 12 would mean that the
        // abandoned COM1 is still open beside COM2. After a failed switch the count must be back
        // at 10.
        EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore + (s.succeeds ? 1 : 0))
            << "only the port switched to may stay open";
        EXPECT_EQ(VekK4ExitComm(1), -6) << "COM1 is not left open";
        control_.Disconnect();
        EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
        sink_.Take();
    }
}

}  // namespace
}  // namespace k4test
