// CCamIf's connection: Connect, Disconnect, CheckOnline, the status hooks, and the
// command-log texts of ReportExchange.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/camif/exchange/CamIfFixture.h"

namespace k4test {
namespace {

using Calls = std::vector<std::string>;

TEST(CamIfInitialState, EveryNumberZeroAndTheFirstOptionTexts) {
    RecordingCamIf cam;
    EXPECT_EQ(cam.ShutterSpeedStr, "OFF");
    EXPECT_EQ(cam.TriggerTypeStr, "Normal");
    EXPECT_EQ(cam.PartialScanStr, "Full Frame");
    EXPECT_EQ(cam.BinningStr, "Binning OFF");
    for (const int value : {cam.Online,
                            cam.Synchronized,
                            cam.Sending,
                            cam.Receiving,
                            cam.ComPort,
                            cam.ShutterSpeedIndex,
                            cam.TriggerTypeIndex,
                            cam.TriggerPolarity,
                            cam.WENPolarity,
                            cam.EENWEN,
                            cam.HDSynchronous,
                            cam.ShutterMode,
                            cam.ProgrammableExposure,
                            cam.GainControl,
                            cam.RearPotSelect,
                            cam.SyncSignalOutput,
                            cam.PixelClockOut,
                            cam.Gamma,
                            cam.PartialScanIndex,
                            cam.BinningIndex,
                            cam.WhiteClip,
                            cam.BlackLevel,
                            cam.ManualGainLevel,
                            cam.AGCLevel,
                            cam.FirmwareVersion,
                            cam.EEPROMCurrentArea}) {
        // One loop covers the numeric parameters, so a new one has to be added to the list above
        // to be checked.
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(cam.UserID, "");
    EXPECT_EQ(cam.ModelName, "");
    EXPECT_EQ(cam.CameraID, "");
    EXPECT_EQ(RecordingCamIf::NoNumber, -99999);
    // Construction fires no hook that a host could see before it has connected.
    EXPECT_TRUE(cam.calls.empty());
}

TEST_F(CamIfTest, ConnectOutOfRangeChangesNothing) {
    // The valid ports are 1 to 16; 0 and 17 are the nearest values outside, and -1 covers negative
    // input.
    for (const int port : {0, 17, -1}) {
        EXPECT_EQ(cam_->Connect(port), -1);
    }
    EXPECT_EQ(cam_->ComPort, 0);
    EXPECT_EQ(cam_->Online, 0);
    EXPECT_TRUE(cam_->calls.empty());
}

TEST_F(CamIfTest, ConnectProbesAndReportsOnline) {
    EXPECT_EQ(cam_->Connect(1), 0);
    // The port change is reported before the probe, and the pair of sending hooks encloses the
    // probe. Going online comes last, once the camera has answered.
    EXPECT_EQ(cam_->calls, (Calls{"OnComPortChanged", "OnSendingToCamStatusChanged(1)",
                                  "OnSendingToCamStatusChanged(0)", "OnOnlineStatusChanged(1)"}));
    EXPECT_EQ(cam_->Online, 1);
    EXPECT_EQ(cam_->ComPort, 1);
    EXPECT_EQ(Received(), (Calls{"SC?\r\n", "SH?\r\n"})) << "open probe, then online probe";
    EXPECT_TRUE(cam_->messages.empty()) << "the probe produces no log text";
}

TEST_F(CamIfTest, SwitchingPortsClosesTheOldOneFirst) {
    StartCamera(2, {});
    ConnectCamera(1);
    EXPECT_EQ(cam_->Connect(2), 0);
    // The first two entries come from closing COM1, before the port number changes; the other four
    // are those of an ordinary connect.
    EXPECT_EQ(cam_->calls, (Calls{"OnSynchronizedStatusChanged(0)", "OnOnlineStatusChanged(0)",
                                  "OnComPortChanged", "OnSendingToCamStatusChanged(1)",
                                  "OnSendingToCamStatusChanged(0)", "OnOnlineStatusChanged(1)"}));
    // -6 is what the library returns for a port that is not open, so this call doubles as a test
    // for an open port; elsewhere in the file it is used the same way.
    EXPECT_EQ(VekK4ExitComm(1), -6) << "COM1 was closed";
    EXPECT_EQ(cam_->ComPort, 2);
}

TEST_F(CamIfTest, ConnectWithoutACamera) {
    // Both failures below must look alike to a host: the probe is still announced, and the two
    // offline hooks follow although the object was never online.
    const Calls expected{"OnComPortChanged", "OnSendingToCamStatusChanged(1)",
                         "OnSendingToCamStatusChanged(0)", "OnSynchronizedStatusChanged(0)",
                         "OnOnlineStatusChanged(0)"};
    {
        SCOPED_TRACE("a port that cannot be opened");
        EXPECT_EQ(cam_->Connect(5), -6);
        EXPECT_EQ(cam_->calls, expected);
        // The requested port stays stored after the failure, unlike a number out of range, which
        // changes nothing.
        EXPECT_EQ(cam_->ComPort, 5);
        EXPECT_EQ(cam_->Online, 0);
    }
    {
        SCOPED_TRACE("a camera that does not answer the opening probe");
        cam_->Clear();
        // COM1 has a camera and can be opened, so here the failure comes from the unanswered first
        // query and not from the port.
        camera().InjectFault("SC?", Fault::Silent());
        EXPECT_EQ(cam_->Connect(1), -6);
        EXPECT_EQ(cam_->calls, expected);
        EXPECT_EQ(cam_->Synchronized, 0);
    }
}

TEST_F(CamIfTest, SecondInstanceSharesAnOpenPortAndCanLoseIt) {
    ConnectCamera(1);
    RecordingCamIf second;
    EXPECT_EQ(second.Connect(1), 0) << "the probe succeeds over the existing connection";
    EXPECT_EQ(second.Disconnect(), 0);  // closes the shared port
    cam_->Clear();
    // Disconnect passes on the library's -6 but still takes this object offline and reports it,
    // since its own state said online until now.
    EXPECT_EQ(cam_->Disconnect(), -6) << "the port was no longer open";
    EXPECT_EQ(cam_->Online, 0);
    EXPECT_EQ(cam_->calls, (Calls{"OnSynchronizedStatusChanged(0)", "OnOnlineStatusChanged(0)"}));
    EXPECT_EQ(cam_->Disconnect(), -6);
    // The count is still that of the first Disconnect; the second one added nothing.
    EXPECT_EQ(cam_->calls.size(), 2u) << "offline: no hook";
}

TEST_F(CamIfTest, ProbeThatTimesOutEndsTheConnection) {
    ConnectCamera(1);
    camera().InjectFault("", Fault::Silent(), 2);  // the set and the probe after it
    EXPECT_EQ(cam_->WriteBlackLevel(20), -7);
    EXPECT_EQ(cam_->Online, 0);
    EXPECT_EQ(cam_->Synchronized, 0);
    // The new value is reported first, then the failed exchange is logged. The sending pair after
    // the log belongs to the probe, and its silence brings the two offline hooks.
    EXPECT_EQ(cam_->calls,
              (Calls{"OnBlackLevelChanged", "OnControlToolMessage",
                     "OnSendingToCamStatusChanged(1)", "OnSendingToCamStatusChanged(0)",
                     "OnSynchronizedStatusChanged(0)", "OnOnlineStatusChanged(0)"}));
    EXPECT_EQ(cam_->messages, Calls{"SU=20\r\n" + kTimeoutText + "\r\n"});
    EXPECT_EQ(cam_->BlackLevel, 20) << "the value stays stored";
}

TEST_F(CamIfTest, MalformedReplyWhileTheCameraAnswersStaysOnline) {
    ConnectCamera(1);
    camera().InjectFault("BI?", Fault::WithoutEquals());
    EXPECT_EQ(cam_->ReadBinning(), -5);
    EXPECT_EQ(cam_->Online, 1);
    EXPECT_EQ(cam_->messages, Calls{"BI?\r\n" + kUnknownText + "\r\n"});
    // The receiving pair encloses the read itself, the sending pair the probe that follows the
    // failure. No offline hook appears, because that probe was answered.
    EXPECT_EQ(cam_->HookCalls(),
              (Calls{"OnReceiveFromCamStatusChanged(1)", "OnReceiveFromCamStatusChanged(0)",
                     "OnSendingToCamStatusChanged(1)", "OnSendingToCamStatusChanged(0)"}));
}

TEST_F(CamIfTest, ListIndexOutsideItsTableFailsTheRead) {
    ConnectCamera(1);
    cam_->WriteShutterSpeed(3);
    cam_->Clear();
    // The reply is well formed, but index 16 has no entry in the list of shutter speeds. The read
    // must fail before anything is stored, so index 3 and its text "1/100" survive and no change
    // is reported.
    camera().InjectFault("SH?", Fault::Reply("SH=16\r\n"));
    EXPECT_EQ(cam_->ReadShutterSpeed(), -5);
    EXPECT_EQ(cam_->ShutterSpeedIndex, 3);
    EXPECT_EQ(cam_->ShutterSpeedStr, "1/100");
    EXPECT_EQ(cam_->messages, Calls{"SH?\r\n" + kUnknownText + "\r\n"});
    for (const auto& call : cam_->calls)
        EXPECT_NE(call, "OnShutterSpeedChanged");
    EXPECT_EQ(cam_->Online, 1) << "the probe after the failure still answers";
}

TEST_F(CamIfTest, LogTextsOfReadsAndWrites) {
    ConnectCamera(1);
    // Sets the value in the camera itself, so the 5 in the first case can only have come over the
    // line.
    UpdateCamera([](k4sim::CameraModel& m) { m.Current().Set(VEKK4_CMD_SHUTTER_SPEED, 5); });
    // A null `faultMatch` leaves the camera to answer by itself. `log` is the first message of the
    // operation: the command, then the reply or result text, each closed by a line break. A result
    // without a text of its own, such as the -1 of the refused user ID, leaves the second line
    // empty.
    struct Case {
        const char* name;
        std::function<int(RecordingCamIf&)> operation;
        const char* faultMatch;
        Fault fault;
        int result;
        std::string log;
    } cases[] = {
        {"read", [](auto& c) { return c.ReadShutterSpeed(); }, nullptr, {}, 0, "SH?\r\nSH=5\r\n"},
        {"write",
         [](auto& c) { return c.WriteShutterSpeed(5); },
         nullptr,
         {},
         0,
         "SH=5\r\nCOMPLETE\r\n"},
        {"write timeout", [](auto& c) { return c.WriteShutterSpeed(5); }, "SH=", Fault::Silent(),
         -7, "SH=5\r\n" + kTimeoutText + "\r\n"},
        {"write refused",
         [](auto& c) { return c.WriteWhiteClip(300); },
         nullptr,
         {},
         -4,
         "WC=300\r\n" + kUnknownText + "\r\n"},
        {"read timeout", [](auto& c) { return c.ReadGamma(); }, "GS?", Fault::Silent(), -7,
         "GS?\r\n" + kTimeoutText + "\r\n"},
        {"empty user ID",
         [](auto& c) { return c.WriteUserID(""); },
         nullptr,
         {},
         0,
         "UD=\r\nCOMPLETE\r\n"},
        {"user ID",
         [](auto& c) { return c.WriteUserID("Line 3"); },
         nullptr,
         {},
         0,
         "UD=Line 3\r\nCOMPLETE\r\n"},
        {"user ID the library refuses",
         [](auto& c) { return c.WriteUserID("A\r\nSH=1"); },
         nullptr,
         {},
         -1,
         "UD=A\\x0D\\x0ASH=1\r\n\r\n"},
        {"store",
         [](auto& c) { return c.StoreSettingsToArea(7); },
         nullptr,
         {},
         -4,
         "SA=7\r\n" + kUnknownText + "\r\n"},
        {"firmware",
         [](auto& c) { return c.ReadFirmwareVersion(); },
         nullptr,
         {},
         0,
         "VN?\r\nVN=131\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one connection, so each must end online for the next to make sense; the
        // last check in the loop sees to that.
        if (c.faultMatch) camera().InjectFault(c.faultMatch, c.fault);
        cam_->Clear();
        EXPECT_EQ(c.operation(*cam_), c.result);
        // Fatal, because front() on an empty vector would be undefined.
        ASSERT_FALSE(cam_->messages.empty());
        EXPECT_EQ(cam_->messages.front(), c.log);
        EXPECT_EQ(cam_->Online, 1);
    }
    // The log shows the line break as `\x0D\x0A`, so that it cannot pass for a second command,
    // while the stored text keeps the raw characters.
    EXPECT_EQ(cam_->UserID, "A\r\nSH=1")
        << "a refused user ID stays stored, as every write's value";
}

TEST_F(CamIfTest, ReportExchangeTexts) {
    RecordingCamIf cam;
    for (const std::string& message : {kTimeoutText, kOfflineText, kUnknownText}) {
        // The texts share one width, so a change to one of them has to keep its length at 46.
        EXPECT_EQ(message.size(), 46u);
    }
    using Direction = CCamIf::ExchangeDirection;
    constexpr Direction kRead = Direction::kRead;
    constexpr Direction kWrite = Direction::kWrite;
    // `valueText` wins over `value`: 7 with "text wins" logs the text. NoNumber with an empty text
    // leaves nothing after the equals sign, and control characters in a text appear in hex. A
    // failed read shows the error text in place of the value, so the 5 is not logged.
    struct Case {
        Direction direction;
        int value;
        std::string valueText;
        int result;
        std::string log;
    } cases[] = {
        {kRead, 5, "", 0, "SH?\r\nSH=5\r\n"},
        {kRead, 5, "", -6, "SH?\r\n" + kOfflineText + "\r\n"},
        {kRead, 5, "", -5, "SH?\r\n" + kUnknownText + "\r\n"},
        {kWrite, -3, "", 0, "SH=-3\r\nCOMPLETE\r\n"},
        {kWrite, 5, "", -2, "SH=5\r\n\r\n"},
        {kWrite, RecordingCamIf::NoNumber, "", 0, "SH=\r\nCOMPLETE\r\n"},
        {kWrite, RecordingCamIf::NoNumber, "x\x7fy\tz", 0, "SH=x\\x7Fy\\x09z\r\nCOMPLETE\r\n"},
        {kWrite, 7, "text wins", 0, "SH=text wins\r\nCOMPLETE\r\n"},
        {static_cast<Direction>(2), 5, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        cam.Clear();
        cam.ReportExchange(c.direction, "SH", c.value, c.valueText, c.result);
        // Exactly one message is expected per call. That holds for the unknown direction too,
        // whose message is an empty text.
        EXPECT_EQ(cam.messages, Calls{c.log});
    }
}

TEST_F(CamIfTest, ReadsGoOutOfflineWritesStayLocal) {
    // Writes while offline store, report and return -6 without an exchange or log text.
    EXPECT_EQ(cam_->WriteBlackLevel(100), -6);
    EXPECT_EQ(cam_->WriteShutterSpeed(4), -6);
    EXPECT_EQ(cam_->WriteUserID("cam"), -6);
    EXPECT_EQ(cam_->BlackLevel, 100);
    // The text is looked up from index 4 without a camera, so index and text agree while offline
    // as well.
    EXPECT_EQ(cam_->ShutterSpeedStr, "1/250");
    EXPECT_EQ(cam_->UserID, "cam");
    EXPECT_EQ(cam_->calls,
              (Calls{"OnBlackLevelChanged", "OnShutterSpeedChanged", "OnUserIDChanged"}));
    // Operations that check Online first.
    EXPECT_EQ(cam_->ReadAll(), -6);
    EXPECT_EQ(cam_->WriteAll(), -6);
    EXPECT_EQ(cam_->StoreSettingsToArea(1), -6);
    EXPECT_EQ(cam_->LoadSettingsFromArea(1), -6);
    EXPECT_EQ(cam_->ReadEEPROMCurrentArea(), -6);
    // These five operations return before any exchange, so they leave nothing in the log.
    EXPECT_TRUE(cam_->messages.empty());
    // Reads that do not: the library answers -6 and the log says so.
    std::string text = "kept";
    EXPECT_EQ(cam_->ReadFirmwareVersion(), -6);
    EXPECT_EQ(cam_->ReadCameraID(text), -6);
    EXPECT_EQ(cam_->ReadBlackLevel(), -6);
    // A failed read must leave the caller's string alone.
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(cam_->messages,
              (Calls{"VN?\r\n" + kOfflineText + "\r\n", "ID?\r\n" + kOfflineText + "\r\n",
                     "SU?\r\n" + kOfflineText + "\r\n"}));
}

// A hook that connects on its own owns the connection: the outer Connect returns the
// nested result and leaves no port of its own open, whichever of its hooks did it:
// the ones fired while it closes the old port, on the port change, at the start and
// the end of the probe, and on going online. The last online hook tells the state
// that holds afterwards.
TEST_F(CamIfTest, HookThatConnectsOnItsOwnDuringConnect) {
    struct Case {
        const char* reconnectingHook;
        int occurrence;        // the call of that hook which connects, from 1
        bool connectedBefore;  // on COM1, so that Connect first closes it
        int outerPort;         // COM3 has a camera, COM5 none
        int nestedPort;
        bool outerUntouched;  // the nested connect came before the outer port was opened
    };
    // In the fifth row Connect(5) finds no camera, and the second sending hook, at the end of its
    // probe, connects to COM2. The outer call must then return 0 and not report its own failure
    // over the nested success. The last row is the reverse: the outer connect had succeeded, but
    // the nested one to COM5 fails, so the object ends offline.
    const Case cases[] = {
        {"OnSynchronizedStatusChanged", 1, true, 3, 2, true},
        {"OnOnlineStatusChanged", 1, true, 3, 2, true},
        {"OnComPortChanged", 1, true, 3, 2, true},
        {"OnSendingToCamStatusChanged", 1, false, 3, 2, false},
        {"OnSendingToCamStatusChanged", 2, false, 5, 2, false},
        {"OnOnlineStatusChanged", 1, false, 3, 2, false},
        {"OnOnlineStatusChanged", 1, false, 3, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reconnectingHook) + " #" + std::to_string(c.occurrence) +
                     " of Connect(" + std::to_string(c.outerPort) + ") to COM" +
                     std::to_string(c.nestedPort) +
                     (c.connectedBefore ? ", connected before" : ""));
        StartCamera(2, {});
        StartCamera(3, {});
        if (c.connectedBefore) ConnectCamera(1);
        cam_->Clear();
        int seen = 0;
        // 1 is none of the results expected here, so a nested connect that never ran cannot pass
        // for one that succeeded.
        int nestedResult = 1;
        cam_->onHook = [&](const std::string& hook) {
            // `seen` grows before the nested Connect, which fires the same hooks again. They find
            // a count beyond `occurrence`, so there is one nested connect and no endless
            // recursion.
            if (hook == c.reconnectingHook && ++seen == c.occurrence) {
                nestedResult = cam_->Connect(c.nestedPort);
            }
        };
        const int result = cam_->Connect(c.outerPort);
        // The callback holds references to locals of this round, so it has to go before they do;
        // the Disconnect below and later rounds fire hooks again.
        cam_->onHook = nullptr;
        // If the hook came too seldom, the row never reached its nested connect and would prove
        // nothing.
        ASSERT_GE(seen, c.occurrence);
        // The nested port is either 2, which has a camera, or 5, which has none.
        const bool online = c.nestedPort == 2;
        EXPECT_EQ(result, nestedResult);
        EXPECT_EQ(result == 0, online);
        EXPECT_EQ(cam_->ComPort, c.nestedPort);
        EXPECT_EQ(cam_->Online, online ? 1 : 0);
        // Searches from the end: earlier online hooks may tell of states that the nested connect
        // has since replaced, and a host relies on the last one.
        const auto lastOnlineHook = std::find_if(
            cam_->calls.rbegin(), cam_->calls.rend(),
            [](const std::string& call) { return call.starts_with("OnOnlineStatusChanged("); });
        ASSERT_NE(lastOnlineHook, cam_->calls.rend());
        EXPECT_EQ(*lastOnlineHook,
                  online ? "OnOnlineStatusChanged(1)" : "OnOnlineStatusChanged(0)");
        EXPECT_EQ(VekK4ExitComm(1), -6);
        EXPECT_EQ(VekK4ExitComm(c.outerPort), -6)
            << "no second port left open behind the nested connect";
        if (c.outerUntouched) {
            // No byte may have reached the outer port's camera, not even the opening probe.
            EXPECT_TRUE(Received(c.outerPort).empty());
        }
        // Closes the nested connection, so the next row starts offline.
        cam_->Disconnect();
    }
}

TEST_F(CamIfTest, DestructorDisconnects) {
    ConnectCamera(1);
    // The fixture's destructor resets the pointer again, which does nothing on an empty one.
    cam_.reset();
    EXPECT_EQ(VekK4ExitComm(1), -6);
}

}  // namespace
}  // namespace k4test
