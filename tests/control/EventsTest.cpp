// The events a host receives, in order, for the control's operations: connecting,
// the on-line probe, a set, ReadAll and WriteAll.
#include <gtest/gtest.h>

#include "tests/control/ControlFixture.h"

namespace k4test {
namespace {

using k4sim::Fault;

// Pins the exact order of events for connecting, the online probe, a property set and the two bulk
// transfers. Each step runs one operation through Invoke and compares what the sink recorded with
// a sequence, often joined from the short fragments below. Take empties the recorder, so a step
// that leaves it out hands its events on to the next comparison. Stock Error events land in the
// same sequence, so an unexpected one fails the comparison too.
constexpr DispId kSending = ev::kSendingToCamStatusChanged;
constexpr DispId kReceiving = ev::kReceiveFromCamStatusChanged;
constexpr DispId kOnline = ev::kOnlineStatusChanged;
constexpr DispId kSynchronized = ev::kSynchronizedStatusChanged;
constexpr DispId kComPortChanged = ev::kComPortChanged;

// The probe shows up as two sending events and no receiving event, although it depends on the
// answer to a query.
const Events kProbe{kSending, kSending};
// Both dropping a live link and a failed probe fire this pair, so one operation can contain it
// twice.
const Events kDisconnect{kSynchronized, kOnline};

using EventsTest = ControlTest;

Events Concat(std::initializer_list<Events> parts) {
    Events all;
    for (const Events& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(EventsTest, ConnectingFiresTheDisconnectThePortTheProbeAndTheLinkState) {
    StartCamera(2);
    {
        SCOPED_TRACE("a port without camera while offline");
        EXPECT_TRUE(ErrorOf([&] { Put(dispid::kComPort, I2{5}); }));
        // The port change is announced before the probe has an outcome. The failure reaches the
        // host as a raised error only, as a stock Error event would appear in this list.
        EXPECT_EQ(sink_.Take(), Concat({{kComPortChanged}, kProbe, kDisconnect}))
            << "the disconnect pair fires although the link was never reported up";
        EXPECT_FALSE(control_.IsModified());
    }
    {
        SCOPED_TRACE("a camera");
        Put(dispid::kComPort, I2{2});
        EXPECT_EQ(sink_.Take(), Concat({{kComPortChanged}, kProbe, {kOnline}}));
        EXPECT_TRUE(control_.IsModified());
    }
    {
        SCOPED_TRACE("the same port again while connected");
        Put(dispid::kComPort, I2{2});
        // An unchanged port gets no shortcut: the link is dropped and built again, which makes 2 +
        // 1 + 2 + 1 = 6 events.
        EXPECT_EQ(sink_.Take(), Concat({kDisconnect, {kComPortChanged}, kProbe, {kOnline}}));
    }
    {
        SCOPED_TRACE("a port without camera while connected");
        EXPECT_TRUE(ErrorOf([&] { Put(dispid::kComPort, I2{3}); }));
        // The first disconnect pair belongs to leaving COM2, the last one to the failed probe on
        // COM3.
        EXPECT_EQ(sink_.Take(), Concat({kDisconnect, {kComPortChanged}, kProbe, kDisconnect}));
        EXPECT_EQ(VekK4ExitComm(2), -6) << "the old port was closed";
    }
}

TEST_F(EventsTest, OnlineProbeOfflineOnlineAndOnACameraThatStoppedAnswering) {
    EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(false));
    EXPECT_EQ(sink_.Take(), kProbe) << "the probe runs offline too";

    ConnectCamera(1);
    EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(true));
    EXPECT_EQ(sink_.Take(), kProbe);
    // Reading the user ID online asks the camera, which announces the text.
    EXPECT_EQ(Get(dispid::kUserID), Variant(""));
    EXPECT_EQ(sink_.Take(), (Events{kReceiving, kReceiving, ev::kUserIDChanged}));

    // The probe sends SH?, so silence on that one query is enough to make it fail while the port
    // is still open.
    camera().InjectFault("SH?", Fault::Silent());
    EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(false));
    EXPECT_EQ(sink_.Take(), Concat({kProbe, kDisconnect}));
    EXPECT_EQ(GetI2(dispid::kComPort), 1) << "the port stays recorded";
}

TEST_F(EventsTest, ASetFiresItsEventBeforeTheExchangeAndTheProbeAfterAFailure) {
    Put(dispid::kBlackLevel, I2{100});
    EXPECT_EQ(sink_.Take(), Events{ev::kBlackLevelChanged})
        << "offline: the event and nothing else";

    ConnectCamera(1);
    Put(dispid::kBlackLevel, I2{100});
    // A successful set online looks just like one offline, and setting the same value 100 again
    // still fires the event.
    EXPECT_EQ(sink_.Take(), Events{ev::kBlackLevelChanged});

    // The camera goes away instead of acknowledging: the result (-7) passes without an
    // error, the probe finds the camera gone.
    camera().InjectFault("SU=", Fault::HangUp());
    EXPECT_NO_THROW(Put(dispid::kBlackLevel, I2{101}));
    EXPECT_EQ(sink_.Take(), Concat({{ev::kBlackLevelChanged}, kProbe, kDisconnect}));
    // The new value stays although the camera never acknowledged it, so property and camera can
    // differ after a failed set.
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 101);
}

TEST_F(EventsTest, ReadAllFiresEachReadInItsOrderThenSynchronized) {
    ConnectCamera(1);
    // The reads in their order with their events; all but PE bracket their query.
    constexpr std::pair<DispId, bool> kReads[] = {
        {ev::kShutterSpeedChanged, true},    {ev::kBinningChanged, true},
        {ev::kPartialScanChanged, true},     {ev::kTriggerTypeChanged, true},
        {ev::kTriggerPolarityChanged, true}, {ev::kWhiteClipChanged, true},
        {ev::kBlackLevelChanged, true},      {ev::kRearPotSelectChanged, true},
        {ev::kManualGainLevelChanged, true}, {ev::kEENWENChanged, true},
        {ev::kAGCLevelChanged, true},        {ev::kGainControlChanged, true},
        {ev::kGammaChanged, true},           {ev::kProgrammableExposureChanged, false},
        {ev::kShutterModeChanged, true},     {ev::kWENPolarityChanged, true},
        {ev::kHDSynchronousChanged, true},   {ev::kSyncSignalOutputChanged, true},
        {ev::kPixelClockOutChanged, true},
    };
    Events expected;
    for (const auto& [event, receiving] : kReads) {
        // A bracketed read adds three events and PE adds one, so the 19 rows give 18 * 3 + 1 = 55;
        // the tail below adds 8, for 63 in total.
        if (receiving) expected.insert(expected.end(), {kReceiving, kReceiving});
        expected.push_back(event);
    }
    // EA and VN fire nothing; user ID, model name and camera ID bracket their reads,
    // and only the user ID has an event.
    expected.insert(expected.end(), {kReceiving, kReceiving, ev::kUserIDChanged, kReceiving,
                                     kReceiving, kReceiving, kReceiving, kSynchronized});

    EXPECT_EQ(Call(dispid::kReadAllFromCamera), Variant(I2{0}));
    EXPECT_EQ(sink_.Take(), expected);
    EXPECT_EQ(Call(dispid::kGetIsSynchronized), Variant(true));
}

TEST_F(EventsTest, WriteAllFiresEveryParameterInItsOrderThenSynchronized) {
    ConnectCamera(1);
    // The expected list ends with the user ID, which a camera of this version has. The Take below
    // drops the events of this query.
    ASSERT_EQ(Call(dispid::kGetFirmwareVersion), Variant(I2{131}));  // with user ID
    sink_.Take();

    EXPECT_EQ(Call(dispid::kWriteAllToCamera), Variant(I2{0}));
    // The order is not that of ReadAll: shutter speed, read first, is written after shutter mode.
    // The 20 parameters fire one event each without any sending or receiving event, and the
    // synchronized event comes last.
    EXPECT_EQ(sink_.Take(), (Events{ev::kWENPolarityChanged,
                                    ev::kBinningChanged,
                                    ev::kTriggerPolarityChanged,
                                    ev::kPartialScanChanged,
                                    ev::kTriggerTypeChanged,
                                    ev::kWhiteClipChanged,
                                    ev::kBlackLevelChanged,
                                    ev::kManualGainLevelChanged,
                                    ev::kEENWENChanged,
                                    ev::kAGCLevelChanged,
                                    ev::kGainControlChanged,
                                    ev::kGammaChanged,
                                    ev::kProgrammableExposureChanged,
                                    ev::kRearPotSelectChanged,
                                    ev::kShutterModeChanged,
                                    ev::kShutterSpeedChanged,
                                    ev::kHDSynchronousChanged,
                                    ev::kSyncSignalOutputChanged,
                                    ev::kPixelClockOutChanged,
                                    ev::kUserIDChanged,
                                    kSynchronized}))
        << "although no value changed";
}

}  // namespace
}  // namespace k4test
