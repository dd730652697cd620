// The methods of _DXVekK4 through Invoke: the range and option-text families with their
// error event, status and transfer results, the file methods' automation errors, the
// identity methods, the profile and window methods.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/profile/PrivateProfile.h"
#include "tests/control/ControlFixture.h"

namespace k4test {
namespace {

using automation::PromptKind;
using k4sim::Fault;
namespace profile = platform::profile;

// Adds two helpers to ControlTest. ExpectOneErrorEvent consumes what it checks, so calls can be
// judged one after another, and ProfileValue reads the stored text directly, so a property write
// is checked without relying on the control's own getter.
class MethodsTest : public ControlTest {
protected:
    // Expects exactly one stock Error event since the last check, as a host sees it.
    void ExpectOneErrorEvent(const std::string& description) {
        // ASSERT guards the front() below against an empty list. It leaves only this helper, so
        // the calling test goes on after a failure.
        ASSERT_EQ(sink_.errors.size(), 1u);
        const automation::ErrorEvent& error = sink_.errors.front();
        EXPECT_EQ(error.number, 380);
        EXPECT_EQ(error.status, kInvalidValue);
        EXPECT_EQ(error.description, description);
        EXPECT_EQ(error.source, "XVekK4");
        EXPECT_EQ(error.helpFile, "");
        // The sink keeps error details apart from the list of event ids. Both are emptied here,
        // the ids through Take(); a leftover would make the next call in a loop look like two
        // events.
        sink_.errors.clear();
        EXPECT_EQ(sink_.Take(), Events{automation::kDispidErrorEvent});
    }
    // The fallback "<missing>" keeps a key that was not written apart from a stored "0" or an
    // empty value.
    std::string ProfileValue(std::string_view section, std::string_view key) {
        return profile::GetPrivateProfileString(section, key, "<missing>", profile::ProfilePath());
    }
};

struct MinMaxMethod {
    const char* name;
    DispId method;
    int min;
    int max;
};

// One row per method with the exact bounds it must hand out, for example 1 and 16 for
// GetMinMaxComPortId. The bounds are converted to I2 before the comparison, so a new row has to
// stay within 16 bits.
constexpr MinMaxMethod kMinMaxMethods[] = {
    {"GetMinMaxComPortId", dispid::kGetMinMaxComPortId, 1, 16},
    {"GetMinMaxShutterSpeed", dispid::kGetMinMaxShutterSpeed, 0, 15},
    {"GetMinMaxTriggerType", dispid::kGetMinMaxTriggerType, 0, 6},
    {"GetMinMaxPartialScan", dispid::kGetMinMaxPartialScan, 0, 3},
    {"GetMinMaxWhiteClip", dispid::kGetMinMaxWhiteClip, 0, 255},
    {"GetMinMaxBlackLevel", dispid::kGetMinMaxBlackLevel, 0, 255},
    {"GetMinMaxManualGainLevel", dispid::kGetMinMaxManualGainLevel, 0, 255},
    {"GetMinMaxProgrammableExposure", dispid::kGetMinMaxProgrammableExposure, 0, 1023},
    {"GetMinMaxAGCLevel", dispid::kGetMinMaxAGCLevel, 0, 255},
    {"GetMinMaxUserSettingsId", dispid::kGetMinMaxUserSettingsId, 1, 3},
    {"GetMinMaxPowerOnSettings", dispid::kGetMinMaxPowerOnSettings, 1, 3},
    {"GetMinMaxBinning", dispid::kGetMinMaxBinning, 0, 3},
};

TEST_F(MethodsTest, MinMaxFamilyGivesItsRangeOrTheErrorEventAndMinusOne) {
    for (const MinMaxMethod& m : kMinMaxMethods) {
        SCOPED_TRACE(m.name);
        // Both variants start empty, so a bound that the method failed to write cannot match the
        // expected I2.
        Variant min, max;
        EXPECT_EQ(Call(m.method, {Argument::ByRef(min), Argument::ByRef(max)}), Variant(I2{0}));
        EXPECT_EQ(min, Variant(I2(m.min)));
        EXPECT_EQ(max, Variant(I2(m.max)));
        EXPECT_EQ(sink_.Take(), Events{});

        // 77 is neither a minimum nor a maximum in the table, so a bound written into this variant
        // would show. Each position is left out in turn with the other one given, which shows that
        // both arguments are checked before either is written.
        Variant kept(I2{77});
        EXPECT_EQ(Call(m.method, {Argument::ByRef(kept), Argument::Missing()}), Variant(I2{-1}));
        ExpectOneErrorEvent(kInvalidInputNull);
        EXPECT_EQ(Call(m.method, {Argument::Missing(), Argument::ByRef(kept)}), Variant(I2{-1}));
        ExpectOneErrorEvent(kInvalidInputNull);
        EXPECT_EQ(kept, Variant(I2{77})) << "nothing written";
    }
}

struct ValidMethod {
    const char* name;
    DispId method;
    // The expected texts come from the list itself, so its length also sets which indexes count as
    // valid in the test.
    const std::vector<std::string>* texts;
};

const ValidMethod kValidMethods[] = {
    {"GetValidShutterSpeed", dispid::kGetValidShutterSpeed, &kShutterSpeedTexts},
    {"GetValidTriggerType", dispid::kGetValidTriggerType, &kTriggerTypeTexts},
    {"GetValidPartialScan", dispid::kGetValidPartialScan, &kPartialScanTexts},
    {"GetValidBinning", dispid::kGetValidBinning, &kBinningTexts},
};

TEST_F(MethodsTest, ValidFamilyGivesTheTextOfAnIndexOrTheErrorEventAndMinusOne) {
    for (const ValidMethod& m : kValidMethods) {
        SCOPED_TRACE(m.name);
        const auto size = static_cast<I2>(m.texts->size());
        for (I2 index = 0; index < size; ++index) {
            // The old content must be replaced as a whole, so the variant starts with a text that
            // is expected for no index.
            Variant text("previous text");
            EXPECT_EQ(Call(m.method, {index, Argument::ByRef(text)}), Variant(I2{0}));
            EXPECT_EQ(text, Variant(m.texts->at(static_cast<std::size_t>(index))));
        }
        EXPECT_EQ(sink_.Take(), Events{});

        // The cases are one below the first index, the first index past the end and the largest
        // I2. For a list of four texts they are -1, 4 and 32767, while 3 is still valid.
        for (const I2 outside : {I2(-1), size, I2{32767}}) {
            SCOPED_TRACE(outside);
            Variant text("kept");
            EXPECT_EQ(Call(m.method, {outside, Argument::ByRef(text)}), Variant(I2{-1}));
            ExpectOneErrorEvent(kInvalidInput);
            EXPECT_EQ(text, Variant("kept"));
        }
        // Index 0 is valid, so the missing out-parameter is the only thing wrong, and the event
        // carries kInvalidInputNull where a bad index gives kInvalidInput.
        EXPECT_EQ(Call(m.method, {I2{0}, Argument::Missing()}), Variant(I2{-1}));
        ExpectOneErrorEvent(kInvalidInputNull);
    }
}

TEST_F(MethodsTest, ErrorEventShowsItsMessageBoxUnlessASinkCancelsIt) {
    // Leaves out the maximum, the simplest way to raise one error event per call.
    const auto call = [&] {
        Variant min;
        Call(dispid::kGetMinMaxBlackLevel, {Argument::ByRef(min), Argument::Missing()});
    };
    call();
    ASSERT_EQ(prompts_.prompts().size(), 1u);
    EXPECT_EQ(prompts_.prompts()[0].kind, PromptKind::kMessage);
    EXPECT_EQ(prompts_.prompts()[0].text, kInvalidInputNull);
    EXPECT_EQ(prompts_.prompts()[0].caption, "XVekK4");

    sink_.cancelErrorDisplay = true;
    call();
    // The prompt list is not emptied between the calls, so a count still at 1 means the second
    // call added nothing; a second box would make it 2.
    EXPECT_EQ(prompts_.prompts().size(), 1u) << "the sink cancelled the display";
}

TEST_F(MethodsTest, OfflineTransfersAndStatusReturnTheirCodesOnly) {
    // No camera has been connected in this test. The transfers report that by returning -6, not by
    // raising an automation error as the file methods do.
    EXPECT_EQ(Call(dispid::kWriteAllToCamera), Variant(I2{-6}));
    EXPECT_EQ(Call(dispid::kReadAllFromCamera), Variant(I2{-6}));
    EXPECT_EQ(Call(dispid::kStoreSettings, {I2{2}}), Variant(I2{-6}));
    EXPECT_EQ(Call(dispid::kLoadSettings, {I2{0}}), Variant(I2{-6}));
    EXPECT_EQ(Call(dispid::kWriteCameraDataToFile, {(env_.root() / "r.txt").string()}),
              Variant(I2{-6}));
    // The link is checked before the file is opened, so no empty report is left on disk.
    EXPECT_FALSE(std::filesystem::exists(env_.root() / "r.txt"));
    for (const DispId status :
         {dispid::kGetIsSynchronized, dispid::kGetIsSending, dispid::kGetIsReceiving}) {
        EXPECT_EQ(Call(status), Variant(false));
    }
    EXPECT_EQ(Call(dispid::kGetEEPROMCurrentAreaNo), Variant(I2{0}));
    // This check has to come before the firmware query, which fires events even without a link.
    EXPECT_EQ(sink_.Take(), Events{}) << "no exchange, no event, no error event";
    // The firmware query does not look at the link; the library answers at once and
    // the failed read probes.
    EXPECT_EQ(Call(dispid::kGetFirmwareVersion), Variant(I2{0})) << "none read yet";
    // The list holds event ids without their arguments, so this pins the number and order of the
    // notifications but not the status each one carried.
    EXPECT_EQ(sink_.Take(),
              (Events{ev::kSendingToCamStatusChanged, ev::kSendingToCamStatusChanged}));
    EXPECT_TRUE(prompts_.prompts().empty());
}

TEST_F(MethodsTest, SettingsFileErrorsAreAutomationErrorsWithTheirTexts) {
    // A missing directory, and a directory where the file should be.
    for (const std::filesystem::path& path : {env_.root() / "no-such-dir" / "a.cam", env_.root()}) {
        SCOPED_TRACE(path);
        ExpectControlError([&] { Call(dispid::kWriteAllToFile, {path.string()}); }, kInvalidValue,
                           "Error writing to file");
    }

    // The name in the text is the caller's, verbatim, format characters and all.
    // A refused file is still applied as far as its values are valid, and announced.
    const std::string foreign = (env_.root() / "odd %s %d name.cam").string();
    std::ofstream(foreign) << "[Main]\r\nCamera Type=rm-k4\r\n[Shutter]\r\nBlack Level=77\r\n";
    const std::string missing = "relative/../missing.cam";
    // The order matters: the first file sets the black level to 77, and the missing file and the
    // directory must then leave it there. An unreadable file therefore does not reset the
    // settings, yet all three names announce the same 19 events.
    for (const std::string& name : {foreign, missing, env_.root().string()}) {
        SCOPED_TRACE(name);
        ExpectControlError([&] { Call(dispid::kReadAllFromFile, {name}); }, kInvalidValue,
                           "The file \"" + name + "\" is not a valid inifile for RM-K4");
        EXPECT_EQ(sink_.Take().size(), 19u);
        EXPECT_EQ(GetI2(dispid::kBlackLevel), 77);
    }

    // A file written by the control reads back.
    Put(dispid::kBlackLevel, I2{99});
    const std::string good = (env_.root() / "good.cam").string();
    EXPECT_EQ(Call(dispid::kWriteAllToFile, {good}), Variant(I2{0}));
    // Changing the level to 1 between writing and reading means that the 99 expected below can
    // only have come from the file.
    Put(dispid::kBlackLevel, I2{1});
    EXPECT_EQ(Call(dispid::kReadAllFromFile, {good}), Variant(I2{0}));
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 99);
}

TEST_F(MethodsTest, ProfilePositionShowFlagsAboutBoxAndTopMostWindows) {
    Variant x, y;
    EXPECT_EQ(Call(dispid::kGetMainWindowDefaultPosition, {Argument::ByRef(x), Argument::ByRef(y)}),
              Variant(I2{0}));
    EXPECT_EQ(x, Variant(I2{100})) << "missing from the profile";
    EXPECT_EQ(y, Variant(I2{100}));
    // The negative coordinate must survive as signed decimal text in the profile and come back as
    // the I2 -40 further down.
    EXPECT_EQ(Call(dispid::kSetMainWindowDefaultPosition, {I2{250}, I2{-40}}), Variant(I2{0}));
    EXPECT_EQ(ProfileValue("Main", "TopLeftX"), "250");
    EXPECT_EQ(ProfileValue("Main", "TopLeftY"), "-40");
    // Only the out-parameters given are written, without an error event.
    Variant onlyY(I2{7});
    // This differs from the range methods, where one missing out-parameter makes the call return
    // -1 and leaves the other argument unwritten.
    EXPECT_EQ(
        Call(dispid::kGetMainWindowDefaultPosition, {Argument::Missing(), Argument::ByRef(onlyY)}),
        Variant(I2{0}));
    EXPECT_EQ(onlyY, Variant(I2{-40}));
    EXPECT_EQ(
        Call(dispid::kGetMainWindowDefaultPosition, {Argument::Missing(), Argument::Missing()}),
        Variant(I2{0}));

    struct ShowFlag {
        DispId property;
        const char* section;
    };
    // Pairs each property with the profile section that keeps its flag. The camera control window
    // is stored under "Shutter", so the section cannot be derived from the property's name.
    constexpr ShowFlag kShowFlags[] = {{dispid::kShowCameraControlWnd, "Shutter"},
                                       {dispid::kShowCommunicationWnd, "Communication"},
                                       {dispid::kShowAboutWnd, "About"}};
    for (const ShowFlag& flag : kShowFlags) {
        SCOPED_TRACE(flag.section);
        EXPECT_EQ(Get(flag.property), Variant(false)) << "all false at construction";
        // The 5 is reduced to a boolean before it is stored: the getter answers true and the
        // profile holds "1", not "5".
        Put(flag.property, I2{5});
        EXPECT_EQ(Get(flag.property), Variant(true)) << "any nonzero value is true";
        EXPECT_EQ(ProfileValue(flag.section, "Is Visible"), "1");
        Put(flag.property, false);
        EXPECT_EQ(ProfileValue(flag.section, "Is Visible"), "0");
    }

    // The loop above left the About flag false. The second round finds it already true and must
    // leave it so, which shows that AboutBox sets the flag and does not toggle it.
    for (int i = 0; i < 2; ++i) {
        Call(dispid::kAboutBox);
        EXPECT_EQ(Get(dispid::kShowAboutWnd), Variant(true));
        EXPECT_EQ(ProfileValue("About", "Is Visible"), "1");
    }
    EXPECT_EQ(ProfileValue("Shutter", "Is Visible"), "0") << "the other windows untouched";

    // Without a user interface there is nothing to re-create.
    for (const I4 onTop : {I4{0}, I4{1}}) {
        EXPECT_EQ(Call(dispid::kSetWindowPosTopBottom, {onTop}), Variant(I2{0}));
    }
    // Nothing earlier in this test drains the sink, so this one check covers all the calls above.
    EXPECT_EQ(sink_.Take(), Events{}) << "none of these fire an event";
}

TEST_F(MethodsTest, OnlineIdentityStoreAndReportToAnUncreatablePath) {
    ConnectCamera(1);
    {
        SCOPED_TRACE("identity with and without its out-parameter");
        Variant id("old"), model;
        EXPECT_EQ(Call(dispid::kGetCameraID, {Argument::ByRef(id)}), Variant(I2{0}));
        EXPECT_EQ(id, Variant("K4-0000001"));
        EXPECT_EQ(Call(dispid::kGetModelName, {Argument::ByRef(model)}), Variant(I2{0}));
        EXPECT_EQ(model, Variant("RM-K4"));
        // A missing out-parameter is accepted here: the read still succeeds with 0, and the checks
        // below confirm that no error event or message box follows.
        EXPECT_EQ(Call(dispid::kGetCameraID, {Argument::Missing()}), Variant(I2{0}));
        EXPECT_EQ(Call(dispid::kGetModelName, {Argument::Missing()}), Variant(I2{0}));
        EXPECT_EQ(Call(dispid::kGetFirmwareVersion), Variant(I2{131}));
        EXPECT_TRUE(sink_.errors.empty());
        EXPECT_TRUE(prompts_.prompts().empty());
    }
    {
        SCOPED_TRACE("settings areas");
        // This store has to come before the fault is injected, since it shows that the same
        // command succeeds when the camera accepts it.
        EXPECT_EQ(Call(dispid::kStoreSettings, {I2{2}}), Variant(I2{0}));
        camera().InjectFault("SA=", Fault::Refuse());
        ExpectControlError([&] { Call(dispid::kStoreSettings, {I2{3}}); }, kDeviceIoError,
                           kUnknownCommand);
    }
    {
        SCOPED_TRACE("a report that cannot be created names its path and the reason");
        const std::string path = (env_.root() / "no-such-dir" / "report.txt").string();
        // Drops the commands of the earlier steps, so that the list compared below holds just what
        // the report call sent.
        camera().ClearReceived();
        const auto error = ErrorOf([&] { Call(dispid::kWriteCameraDataToFile, {path}); });
        // The error is dereferenced from here on, so the test has to stop if the call did not
        // raise one.
        ASSERT_TRUE(error);
        EXPECT_EQ(automation::FormatStatus(error->status()), "0x800A004B");
        EXPECT_NE(error->description().find(path), std::string::npos) << error->description();
        // The reason is taken from strerror at run time because its wording depends on the
        // platform's C library.
        EXPECT_NE(error->description().find(std::strerror(ENOENT)), std::string::npos)
            << error->description();
        EXPECT_EQ(error->source(), std::optional<std::string>("XVekK4"));
        // The version query is the single command sent, so the file is opened after that query and
        // before the report goes on to the settings.
        EXPECT_EQ(Received(), std::vector<std::string>{"VN?\r\n"})
            << "refused before any setting of the camera was touched";
    }
    // Neither the refused store nor the failed report drops the link: the port is still 1 and the
    // control still online.
    EXPECT_EQ(GetI2(dispid::kComPort), 1);
    EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(true));
    // The version read last stays when the camera is gone.
    control_.Disconnect();
    EXPECT_EQ(Call(dispid::kGetFirmwareVersion), Variant(I2{131}));
    Variant id("kept?");
    EXPECT_EQ(Call(dispid::kGetCameraID, {Argument::ByRef(id)}), Variant(I2{-6}));
    // Unlike the range and option-text methods, which leave the argument alone on failure, this
    // one overwrites it, so a caller cannot keep an earlier text across a failed read.
    EXPECT_EQ(id, Variant("")) << "a failed read hands out the empty text";
}

}  // namespace
}  // namespace k4test
