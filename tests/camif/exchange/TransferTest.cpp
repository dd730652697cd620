// ReadAll, WriteAll, settings areas and identity: the order on the wire, the
// result of a sequence with failures, and re-entrant hooks.
#include <algorithm>

#include <gtest/gtest.h>

#include "sim/CameraModel.h"
#include "tests/camif/exchange/CamIfFixture.h"

namespace k4test {
namespace {

using Lines = std::vector<std::string>;

// The 21 queries of ReadAll in wire order. The firmware version comes last because its answer
// decides whether the three identity texts are queried after it, as the tests for 131 and 130
// show. The order matters, since the tests compare whole sequences.
const Lines kReadAllSettingLines{"SH?\r\n", "BI?\r\n", "SC?\r\n", "TR?\r\n", "TP?\r\n", "WC?\r\n",
                                 "SU?\r\n", "RP?\r\n", "GA?\r\n", "EW?\r\n", "AG?\r\n", "AS?\r\n",
                                 "GS?\r\n", "PE?\r\n", "SM?\r\n", "WP?\r\n", "HC?\r\n", "SO?\r\n",
                                 "PC?\r\n", "EA?\r\n", "VN?\r\n"};
// The 19 settings in WriteAll's order, which is not the reading order: SH is queried first but
// written 16th. EA and VN are missing because WriteAll does not send them.
const Lines kWriteAllMnemonics{"WP", "BI", "TP", "SC", "TR", "WC", "SU", "GA", "EW", "AG",
                               "AS", "GS", "PE", "RP", "SM", "SH", "HC", "SO", "PC"};

// Takes the first list by value, so appending to it leaves a shared constant such as
// kReadAllSettingLines unchanged.
Lines Concat(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::size_t Count(const Lines& calls, const std::string& call) {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

// Distinct current values, so every member shows where it came from.
void SetDistinctValues(k4sim::Settings& settings, int offset) {
    // Binning moves against the offset: an offset of 1 gives shutter speed 4 but binning 2.
    // Settings not named here keep what the model already holds.
    settings.Set(VEKK4_CMD_SHUTTER_SPEED, 3 + offset);
    settings.Set(VEKK4_CMD_TRIGGER_TYPE, 2 + offset);
    settings.Set(VEKK4_CMD_PARTIAL_SCAN, 1 + offset);
    settings.Set(VEKK4_CMD_BINNING, 3 - offset);
    settings.Set(VEKK4_CMD_TRIGGER_POLARITY, 1);
    settings.Set(VEKK4_CMD_WHITE_CLIP, 201 + offset);
    settings.Set(VEKK4_CMD_BLACK_LEVEL, 33 + offset);
    settings.Set(VEKK4_CMD_MANUAL_GAIN_LEVEL, 65 + offset);
    settings.Set(VEKK4_CMD_AGC_LEVEL, 129 + offset);
    settings.Set(VEKK4_CMD_PROGRAMMABLE_EXPOSURE, 1000 + offset);
    settings.Set(VEKK4_CMD_GAMMA, 1);
}

TEST_F(CamIfTest, ReadAllOnFirmware131ReadsEverySettingThenTheIdentity) {
    ConnectCamera(1);
    // Changes the model directly and not through cam_, so the members can take these values only
    // from the replies to ReadAll.
    UpdateCamera([](k4sim::CameraModel& model) {
        SetDistinctValues(model.Current(), 0);
        model.SetPowerUpArea(2);
        model.SetUserId("Line 3");
    });
    EXPECT_EQ(cam_->ReadAll(), 0);
    EXPECT_EQ(Received(), Concat(kReadAllSettingLines, {"UD?\r\n", "MD?\r\n", "ID?\r\n"}));
    // The index read from the camera also selects the text: shutter speed 3 gives "1/100", trigger
    // type 2 "Pulse Width Control", partial scan 1 "1/2 Partial" and binning 3 "V+H Binning".
    EXPECT_EQ(cam_->ShutterSpeedStr, "1/100");
    EXPECT_EQ(cam_->TriggerTypeStr, "Pulse Width Control");
    EXPECT_EQ(cam_->PartialScanStr, "1/2 Partial");
    EXPECT_EQ(cam_->BinningStr, "V+H Binning");
    EXPECT_EQ(cam_->WhiteClip, 201);
    EXPECT_EQ(cam_->BlackLevel, 33);
    EXPECT_EQ(cam_->ManualGainLevel, 65);
    EXPECT_EQ(cam_->AGCLevel, 129);
    EXPECT_EQ(cam_->ProgrammableExposure, 1000);
    EXPECT_EQ(cam_->TriggerPolarity, 1);
    EXPECT_EQ(cam_->Gamma, 1);
    EXPECT_EQ(cam_->EEPROMCurrentArea, 2);
    EXPECT_EQ(cam_->FirmwareVersion, 131);
    EXPECT_EQ(cam_->UserID, "Line 3");
    EXPECT_EQ(cam_->ModelName, "RM-K4");
    EXPECT_EQ(cam_->CameraID, "K4-0000001");
    EXPECT_EQ(cam_->Synchronized, 1);
    EXPECT_EQ(cam_->HookCalls().back(), "OnSynchronizedStatusChanged(1)");
    // Every read brackets its query with Receiving, except programmable exposure,
    // EEPROM area and firmware version.
    EXPECT_EQ(Count(cam_->calls, "OnReceiveFromCamStatusChanged(1)"), 18u + 3u);
    // Gamma is read just before programmable exposure, so its hook must stand two calls ahead of
    // this one with only the log message between them. A Receiving bracket would put its closing
    // call there instead.
    const auto pe =
        std::find(cam_->calls.begin(), cam_->calls.end(), "OnProgrammableExposureChanged");
    ASSERT_NE(pe, cam_->calls.end());
    EXPECT_EQ(*(pe - 1), "OnControlToolMessage");
    EXPECT_EQ(*(pe - 2), "OnGammaChanged") << "no Receiving bracket around PE";
    // One log entry for each exchange: 21 settings and 3 identity texts.
    EXPECT_EQ(cam_->messages.size(), 24u);
}

TEST_F(CamIfTest, ReadAllOnFirmware130EmptiesTheIdentityTexts) {
    ConnectCamera(1);
    SetFirmware(130);
    EXPECT_EQ(cam_->ReadAll(), 0);
    // The same 21 queries as on 131, but no UD?, MD? or ID? after them.
    EXPECT_EQ(Received(), kReadAllSettingLines);
    const Lines hooks = cam_->HookCalls();
    // The three identity hooks are called although nothing was queried, so a listener learns that
    // the texts are now empty. They still come before the synchronized hook.
    EXPECT_EQ(Lines(hooks.end() - 4, hooks.end()),
              (Lines{"OnUserIDChanged", "OnModelNameChanged", "OnCameraIDChanged",
                     "OnSynchronizedStatusChanged(1)"}));
    EXPECT_EQ(cam_->CameraID, "");
    EXPECT_EQ(cam_->FirmwareVersion, 130);
}

TEST_F(CamIfTest, ReadAllWithFailuresGoesOnAndReturnsTheLastCode) {
    ConnectCamera(1);
    {
        SCOPED_TRACE("one failure");
        camera().InjectFault("GS?", Fault::WithoutEquals());
        EXPECT_EQ(cam_->ReadAll(), -5);
        EXPECT_EQ(cam_->Synchronized, 0);
        EXPECT_EQ(cam_->CameraID, "K4-0000001") << "the sequence went on to the end";
    }
    {
        SCOPED_TRACE("two failures: the later one's code");
        // TR? is the 4th query and would give -5, PC? is the 19th and gives -7. Each later failure
        // replaces the code, while the successful reads after it do not reset it to 0.
        camera().InjectFault("TR?", Fault::WithoutEquals());
        camera().InjectFault("PC?", Fault::Silent());
        EXPECT_EQ(cam_->ReadAll(), -7);
    }
    {
        SCOPED_TRACE("only the camera ID fails: its code, Synchronized unchanged");
        // The failures above left Synchronized at 0. A complete WriteAll brings it back to 1,
        // without which the check for an unchanged value below would prove nothing.
        ASSERT_EQ(cam_->WriteAll(), 0);
        ASSERT_EQ(cam_->Synchronized, 1);
        cam_->Clear();
        camera().InjectFault("ID?", Fault::WithoutEquals());
        // The camera ID is the last query, so its code is what ReadAll returns. This failure
        // neither clears Synchronized nor announces it again.
        EXPECT_EQ(cam_->ReadAll(), -5);
        EXPECT_EQ(cam_->Synchronized, 1);
        EXPECT_EQ(Count(cam_->calls, "OnSynchronizedStatusChanged(1)"), 0u);
    }
}

TEST_F(CamIfTest, ConnectionLostInTheMiddleOfReadAll) {
    ConnectCamera(1);
    camera().InjectFault("TP?", Fault::HangUp());
    EXPECT_EQ(cam_->ReadAll(), -6);
    EXPECT_EQ(cam_->Online, 0);
    // Four reads are answered and the fifth times out. The rest log the offline text without
    // reaching the camera, and no identity query is logged after VN.
    Lines expected{"SH?\r\nSH=0\r\n", "BI?\r\nBI=0\r\n", "SC?\r\nSC=0\r\n", "TR?\r\nTR=0\r\n",
                   "TP?\r\n" + kTimeoutText + "\r\n"};
    for (const char* mnemonic : {"WC", "SU", "RP", "GA", "EW", "AG", "AS", "GS", "PE", "SM", "WP",
                                 "HC", "SO", "PC", "VN"}) {
        expected.push_back(std::string(mnemonic) + "?\r\n" + kOfflineText + "\r\n");
    }
    EXPECT_EQ(cam_->messages, expected) << "EA returns -6 without an exchange or a log line";
    // The change to offline is reported once, however many reads fail after it.
    EXPECT_EQ(Count(cam_->calls, "OnOnlineStatusChanged(0)"), 1u);
    // One probe follows the timeout of TP? and one follows each of the 15 reads logged as offline,
    // 16 in all. EA adds none.
    EXPECT_EQ(Count(cam_->calls, "OnSendingToCamStatusChanged(1)"), 1u + 15u)
        << "every failed read probes again";
}

TEST_F(CamIfTest, WriteAllOrderWithAndWithoutTheUserId) {
    ConnectCamera(1);
    ASSERT_EQ(cam_->ReadFirmwareVersion(), 0);  // 131: the user ID is written too
    ASSERT_EQ(cam_->WriteUserID("Line 3"), 0);
    // Gives one setting a value other than 0, so that the lines below show the member's value
    // being sent. The setup's own traffic is then cleared from both records.
    cam_->WriteBlackLevel(77);
    camera().ClearReceived();
    cam_->Clear();

    EXPECT_EQ(cam_->WriteAll(), 0);
    Lines expected;
    for (const auto& mnemonic : kWriteAllMnemonics) {
        const int value = mnemonic == "SU" ? 77 : 0;
        expected.push_back(mnemonic + "=" + std::to_string(value) + "\r\n");
    }
    EXPECT_EQ(Received(), Concat(expected, {"UD=Line 3\r\n"}));
    EXPECT_EQ(cam_->Synchronized, 1);
    const Lines hooks = cam_->HookCalls();
    EXPECT_EQ(hooks.front(), "OnWENPolarityChanged");
    // SH is the 16th mnemonic, hence index 15. The index holds only because each write before it
    // calls exactly one hook, without a Sending or Receiving bracket.
    EXPECT_EQ(hooks[15], "OnShutterSpeedChanged");
    EXPECT_EQ(Lines(hooks.end() - 2, hooks.end()),
              (Lines{"OnUserIDChanged", "OnSynchronizedStatusChanged(1)"}));
    // Reads the model itself: the value has arrived in the camera and not only on the wire.
    EXPECT_EQ(camera().Model().Current().Get(VEKK4_CMD_BLACK_LEVEL), 77);

    SCOPED_TRACE("an empty user ID is not sent, but logged as accepted");
    ASSERT_EQ(cam_->WriteUserID(""), 0);
    camera().ClearReceived();
    cam_->Clear();
    EXPECT_EQ(cam_->WriteAll(), 0);
    // The same 19 lines as before, now without UD= at the end.
    EXPECT_EQ(Received(), expected);
    EXPECT_EQ(cam_->messages.back(), "UD=\r\nCOMPLETE\r\n");
}

TEST_F(CamIfTest, WriteAllOnFirmware130AndWithFailures) {
    ConnectCamera(1);
    SetFirmware(130);
    ASSERT_EQ(cam_->ReadFirmwareVersion(), 0);
    // Stores an ID that WriteAll would send on firmware 131. With 130 the sequence has to end at
    // PC, after 19 lines.
    cam_->WriteUserID("never sent");
    camera().ClearReceived();
    EXPECT_EQ(cam_->WriteAll(), 0);
    EXPECT_EQ(Received().size(), 19u);
    EXPECT_EQ(Received().back(), "PC=0\r\n");

    cam_->Clear();
    camera().InjectFault("SC=", Fault::Refuse());
    camera().InjectFault("SM=", Fault::Silent());
    cam_->WriteProgrammableExposure(5000);  // beyond the camera's range: refused too
    // In writing order SC is 4th, PE 13th and SM 15th. The silent SM is therefore the last
    // failure, and its -7 replaces the -4 of a refused write.
    EXPECT_EQ(cam_->WriteAll(), -7) << "the last failed step";
    EXPECT_EQ(Count(cam_->calls, "OnSynchronizedStatusChanged(1)"), 0u);
    // A refused value stays in the member, so the object can differ from the camera until the next
    // successful transfer.
    EXPECT_EQ(cam_->ProgrammableExposure, 5000);
}

TEST_F(CamIfTest, StoreAndLoadSettingsAreas) {
    ConnectCamera(1);
    UpdateCamera([](k4sim::CameraModel& model) {
        // Area 0 gets black level 33 while the current settings get 99, so the two later checks
        // can tell a store from a load.
        SetDistinctValues(model.Area(0), 0);
        model.Current().Set(VEKK4_CMD_BLACK_LEVEL, 99);
    });
    EXPECT_EQ(cam_->StoreSettingsToArea(2), 0);
    EXPECT_EQ(camera().Model().Area(2).Get(VEKK4_CMD_BLACK_LEVEL), 99);

    camera().ClearReceived();
    cam_->Clear();
    EXPECT_EQ(cam_->LoadSettingsFromArea(0), 0) << "the result of the ReadAll after the load";
    EXPECT_EQ(Received().front(), "LD=0\r\n");
    // One load command, then the full ReadAll of 21 settings and 3 identity texts.
    EXPECT_EQ(Received().size(), 1u + 24u);
    EXPECT_EQ(cam_->BlackLevel, 33);
    EXPECT_EQ(cam_->messages.front(), "LD=0\r\nCOMPLETE\r\n");
    // The load is bracketed with the Receiving status, not with Sending, although it is a command.
    EXPECT_EQ(Lines(cam_->calls.begin(), cam_->calls.begin() + 2),
              (Lines{"OnReceiveFromCamStatusChanged(1)", "OnReceiveFromCamStatusChanged(0)"}));

    cam_->Clear();
    // Area 7 is refused, yet the result is 0: the load's own failure shows only in the log.
    EXPECT_EQ(cam_->LoadSettingsFromArea(7), 0)
        << "a refused load still reads, and ReadAll decides";
    EXPECT_EQ(cam_->messages.front(), "LD=7\r\n" + kUnknownText + "\r\n");
}

TEST_F(CamIfTest, HooksThatCallBackDuringReadAll) {
    ConnectCamera(1);
    bool nested = false;
    cam_->onHook = [&](const std::string& hook) {
        // The flag limits the nested read to the first call of this hook. It starts while ReadAll
        // is still at its first setting, so GS? becomes the second line on the wire.
        if (hook == "OnShutterSpeedChanged" && !nested) {
            nested = true;
            EXPECT_EQ(cam_->ReadGamma(), 0);
        }
        // PC is followed only by EA and VN, so the connection ends with two reads outstanding and
        // their -6 is the result.
        if (hook == "OnPixelClockOutChanged") cam_->Disconnect();
    };
    EXPECT_EQ(cam_->ReadAll(), -6) << "disconnected by a hook before the last reads";
    EXPECT_EQ(Received()[0], "SH?\r\n");
    EXPECT_EQ(Received()[1], "GS?\r\n") << "the nested read ran inside the hook";
    EXPECT_EQ(cam_->Online, 0);
    // Disconnecting from inside a hook must not leave the Receiving status set.
    EXPECT_EQ(cam_->Receiving, 0);
    EXPECT_EQ(cam_->Synchronized, 0);
}

TEST_F(CamIfTest, SingleReadsAndWritesThatATableCouldFlatten) {
    ConnectCamera(1);
    // List settings are checked before anything is stored or sent. A numeric value such as the 300
    // below goes out as it is, and the camera's refusal gives -4.
    EXPECT_EQ(cam_->WriteShutterSpeed(16), -1);
    EXPECT_EQ(cam_->WriteBinning(-1), -1);
    EXPECT_TRUE(cam_->calls.empty()) << "a refused list index stores and reports nothing";
    EXPECT_EQ(cam_->WriteWhiteClip(300), -4) << "the range is the control's business";
    EXPECT_EQ(Received(), (Lines{"WC=300\r\n", "SH?\r\n"})) << "sent unchanged, then the probe";
    EXPECT_EQ(cam_->WhiteClip, 300);

    cam_->Clear();
    std::string text;
    EXPECT_EQ(cam_->ReadModelName(text), 0);
    EXPECT_EQ(text, "RM-K4");
    // The bracket closes before the change hook is called, so a hook that starts another read does
    // so with Receiving already off.
    EXPECT_EQ(cam_->HookCalls(), (Lines{"OnReceiveFromCamStatusChanged(1)",
                                        "OnReceiveFromCamStatusChanged(0)", "OnModelNameChanged"}));
    EXPECT_EQ(cam_->messages, Lines{"MD?\r\nMD=RM-K4\r\n"});

    cam_->Clear();
    EXPECT_EQ(cam_->ReadFirmwareVersion(), 0);
    EXPECT_TRUE(cam_->HookCalls().empty()) << "the firmware read calls no hook";
    EXPECT_EQ(cam_->ReadEEPROMCurrentArea(), 0);
    EXPECT_EQ(cam_->HookCalls(), Lines{"OnEEPROMCurrentAreaChanged"});

    cam_->Clear();
    // Unlike a refused list index, a user ID that is too long is still stored in the member and
    // logged, with an empty reply, and the failure is followed by a probe.
    EXPECT_EQ(cam_->WriteUserID(std::string(19, 'u')), -1);
    EXPECT_EQ(cam_->UserID, std::string(19, 'u'));
    EXPECT_EQ(cam_->messages, Lines{"UD=" + std::string(19, 'u') + "\r\n\r\n"});
    EXPECT_EQ(Count(cam_->calls, "OnSendingToCamStatusChanged(1)"), 1u) << "probed after -1";
}

}  // namespace
}  // namespace k4test
