// The properties of _DXVekK4 through Invoke: ranges, values passed on unchecked, option
// texts, argument conversion, the user ID, the COM port, a refused set, the modified
// flag and the predefined strings for property browsing.
#include <fcntl.h>
#include <sys/file.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/control/ControlFixture.h"
#include "tests/support/HeldByChild.h"

namespace k4test {
namespace {

using k4sim::Fault;

// Both bounds are inclusive: the test below stores min and max themselves and expects min - 1 and
// max + 1 to be refused.
struct RangedProperty {
    const char* name;
    DispId property;
    int min;
    int max;
    DispId event;
};

// Each min here equals 0, the value a new control holds. The refusal test relies on that: it
// expects 0 to be still stored after a refused set, and it sets max before min so that both sets
// change something.
constexpr RangedProperty kRangedProperties[] = {
    {"ShutterSpeedIndex", dispid::kShutterSpeedIndex, 0, 15, ev::kShutterSpeedChanged},
    {"TriggerTypeIndex", dispid::kTriggerTypeIndex, 0, 6, ev::kTriggerTypeChanged},
    {"WhiteClip", dispid::kWhiteClip, 0, 255, ev::kWhiteClipChanged},
    {"BlackLevel", dispid::kBlackLevel, 0, 255, ev::kBlackLevelChanged},
    {"ManualGainLevel", dispid::kManualGainLevel, 0, 255, ev::kManualGainLevelChanged},
    {"ProgrammableExposure", dispid::kProgrammableExposure, 0, 1023,
     ev::kProgrammableExposureChanged},
    {"AGCLevel", dispid::kAGCLevel, 0, 255, ev::kAGCLevelChanged},
};

// The refused values have to come first. Once one set is accepted the control counts as modified,
// and the check that refusals leave it unmodified could no longer be made.
TEST_F(ControlTest, RangedPropertiesRefuseValuesOutsideTheirRangeBeforeStoring) {
    for (const RangedProperty& p : kRangedProperties) {
        SCOPED_TRACE(p.name);
        // For WhiteClip this gives -1, 256, -32768 and 32767: the nearest neighbours of 0..255,
        // then the two ends of the 16-bit type. All of them fit I2, so the range check has to
        // refuse them, not the argument conversion.
        for (const int value : {p.min - 1, p.max + 1, -32768, 32767}) {
            SCOPED_TRACE(value);
            ExpectControlError([&] { Put(p.property, I2(value)); }, kInvalidValue, kInvalidInput);
            EXPECT_EQ(GetI2(p.property), 0);
            // Take hands over the events gathered since the last Take, so an empty list here means
            // that this one refused set announced nothing.
            EXPECT_EQ(sink_.Take(), Events{});
        }
    }
    EXPECT_FALSE(control_.IsModified()) << "a refused set leaves the control unmodified";

    for (const RangedProperty& p : kRangedProperties) {
        SCOPED_TRACE(p.name);
        // Max goes first because the property still holds 0. Setting min first would read back 0
        // even if nothing had been stored.
        for (const int value : {p.max, p.min}) {
            // Offline the writer answers -6, which passes without notice.
            Put(p.property, I2(value));
            EXPECT_EQ(GetI2(p.property), value);
            EXPECT_EQ(sink_.Take(), Events{p.event});
        }
    }
    EXPECT_TRUE(control_.IsModified());
}

// These properties have no range check in the control: the full 16-bit span, negative values
// included, is stored, read back unaltered and announced with exactly one event per set.
TEST_F(ControlTest, UnrangedPropertiesPassEveryValueOn) {
    constexpr std::pair<DispId, DispId> kUnranged[] = {
        {dispid::kTriggerPolarity, ev::kTriggerPolarityChanged},
        {dispid::kShutterMode, ev::kShutterModeChanged},
        {dispid::kEENWEN, ev::kEENWENChanged},
        {dispid::kWENPolarity, ev::kWENPolarityChanged},
        {dispid::kGainControl, ev::kGainControlChanged},
        {dispid::kRearPotSelect, ev::kRearPotSelectChanged},
        {dispid::kGamma, ev::kGammaChanged},
        {dispid::kHDSynchronous, ev::kHDSynchronousChanged},
        {dispid::kSyncSignalOutput, ev::kSyncSignalOutputChanged},
        {dispid::kPixelClockOut, ev::kPixelClockOutChanged},
    };
    for (const auto& [property, event] : kUnranged) {
        SCOPED_TRACE(property);
        for (const int value : {-32768, -1, 300, 32767, 0}) {
            Put(property, I2(value));
            EXPECT_EQ(GetI2(property), value);
            EXPECT_EQ(sink_.Take(), Events{event}) << "also when the value stays the same";
        }
    }
}

// The third kind of behaviour beside refusing and passing on: an index outside the table raises no
// error, stores nothing and fires no event, yet the set still marks the control as modified.
TEST_F(ControlTest, ListIndexesOutsideTheirTableCompleteSilently) {
    struct ListIndex {
        DispId index;
        DispId text;
        const char* initialText;
    };
    constexpr ListIndex kIndexes[] = {
        {dispid::kPartialScanIndex, dispid::kPartialScanStr, "Full Frame"},
        {dispid::kBinningIndex, dispid::kBinningStr, "Binning OFF"},
    };
    for (const ListIndex& list : kIndexes) {
        SCOPED_TRACE(list.initialText);
        // Both tables end at index 3, so 4 is the first index past the end; -1 and 32767 try the
        // other side and the far end.
        for (const int value : {4, -1, 32767}) {
            EXPECT_NO_THROW(Put(list.index, I2(value)));
            EXPECT_EQ(GetI2(list.index), 0);
            EXPECT_EQ(Get(list.text), Variant(list.initialText));
        }
    }
    EXPECT_EQ(sink_.Take(), Events{});
    EXPECT_TRUE(control_.IsModified()) << "the set got past the control's checks";

    // The last valid index of each table. It shows that the silence above came from the value, as
    // these sets do move the text and fire one event each.
    Put(dispid::kPartialScanIndex, I2{3});
    Put(dispid::kBinningIndex, I2{3});
    EXPECT_EQ(Get(dispid::kPartialScanStr), Variant("1/6 Partial"));
    EXPECT_EQ(Get(dispid::kBinningStr), Variant("V+H Binning"));
    EXPECT_EQ(sink_.Take(), (Events{ev::kPartialScanChanged, ev::kBinningChanged}));
}

// The text and the index are two views of one selection and share one change event. The position
// of a text in options is the index it must select.
struct TextProperty {
    const char* name;
    DispId text;
    DispId index;
    DispId event;
    const std::vector<std::string>* options;
};

// The rows point at the shared tables instead of copying them. The refusal test compares these
// pointers to pick a text from a different table.
const TextProperty kTextProperties[] = {
    {"ShutterSpeedStr", dispid::kShutterSpeedStr, dispid::kShutterSpeedIndex,
     ev::kShutterSpeedChanged, &kShutterSpeedTexts},
    {"TriggerTypeStr", dispid::kTriggerTypeStr, dispid::kTriggerTypeIndex, ev::kTriggerTypeChanged,
     &kTriggerTypeTexts},
    {"PartialScanStr", dispid::kPartialScanStr, dispid::kPartialScanIndex, ev::kPartialScanChanged,
     &kPartialScanTexts},
    {"BinningStr", dispid::kBinningStr, dispid::kBinningIndex, ev::kBinningChanged, &kBinningTexts},
};

TEST_F(ControlTest, TextPropertiesSelectTheEntryThatIsEqualByteForByte) {
    for (const TextProperty& p : kTextProperties) {
        SCOPED_TRACE(p.name);
        const auto& texts = *p.options;
        // Last to first, so that every step changes the index.
        for (int i = static_cast<int>(texts.size()) - 1; i >= 0; --i) {
            SCOPED_TRACE(texts[static_cast<std::size_t>(i)]);
            // Setting the text has to move the index too. With four binning texts, the steps
            // select 3, 2, 1 and 0.
            Put(p.text, Variant(texts[static_cast<std::size_t>(i)]));
            EXPECT_EQ(GetI2(p.index), i);
            EXPECT_EQ(Get(p.text), Variant(texts[static_cast<std::size_t>(i)]));
            EXPECT_EQ(sink_.Take(), Events{p.event});
        }
        // The index property leads the text too.
        const auto last = static_cast<I2>(texts.size() - 1);
        // The loop above ended on index 0, so selecting the last entry by number is a real change
        // that the text has to follow.
        Put(p.index, last);
        EXPECT_EQ(Get(p.text), Variant(texts.back()));
        // Drops the event of the index set, which would otherwise show up in the first comparison
        // for the next table row.
        sink_.Take();
    }
}

TEST_F(ControlTest, TextPropertiesRefuseTextsNotInTheirTable) {
    for (const TextProperty& p : kTextProperties) {
        SCOPED_TRACE(p.name);
        const std::string& first = p.options->front();
        const std::string& second = p.options->at(1);
        // Starts from entry 1, not the initial 0. A near miss of the first text that was wrongly
        // accepted would then move the index to 0 and be noticed.
        Put(p.text, Variant(second));
        sink_.Take();
        std::string upper = second;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string lower = first;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Each entry breaks one shortcut a comparison could take: trimming blanks, ignoring case,
        // reading "1" as an index, or matching a prefix. The text with an appended NUL would pass
        // a C string comparison, which stops at the NUL. The last one is valid, but only for
        // another property.
        const std::vector<std::string> refused{
            first + " ",
            " " + first,
            "\t" + first,
            first + "\r\n",
            lower,
            upper,
            "",
            "1",
            std::string(first).append(1, '\0'),
            first.substr(0, first.size() - 1),
            p.options == &kShutterSpeedTexts ? kTriggerTypeTexts[0] : kShutterSpeedTexts[2]};
        for (const std::string& text : refused) {
            SCOPED_TRACE("\"" + text + "\"");
            if (text == first || text == second) continue;  // "1/2 Partial" has no case to change
            ExpectControlError([&] { Put(p.text, Variant(text)); }, kInvalidValue, kInvalidInput);
            EXPECT_EQ(GetI2(p.index), 1);
            EXPECT_EQ(Get(p.text), Variant(second));
        }
        // Checked once after the whole list, so no refused text may have fired an event at any
        // point.
        EXPECT_EQ(sink_.Take(), Events{});
    }
    // A number reaches a text property as its decimal text, which no table holds.
    ExpectControlError([&] { Put(dispid::kShutterSpeedStr, I2{2}); }, kInvalidValue, kInvalidInput);
}

// A binding error arises while the arguments are converted, before the property's own code runs; a
// control error comes from the property's own check. The helpers tell the two apart, and this test
// covers the border between them.
TEST_F(ControlTest, ArgumentsThatDoNotFitTheirTypeNeverReachTheSetter) {
    // A value that is neither the initial 0 nor one of those tried below, so a set that slipped
    // through would show in the final check.
    Put(dispid::kBlackLevel, I2{7});
    sink_.Take();
    {
        SCOPED_TRACE("65636 wraps to 100 in 16 bits: it must overflow, not set 100");
        ExpectBindingError([&] { Put(dispid::kBlackLevel, I4{65636}); },
                           automation::kDispEOverflow);
        // The same trap from below zero: -65436 + 65536 = 100, so cutting it to 16 bits would also
        // give a valid level.
        ExpectBindingError([&] { Put(dispid::kBlackLevel, I4{-65436}); },
                           automation::kDispEOverflow);
    }
    {
        SCOPED_TRACE("text where a number is expected");
        ExpectBindingError([&] { Put(dispid::kBlackLevel, Variant("abc")); },
                           automation::kDispETypeMismatch);
        // A parser that stops at the first character it cannot use would read 10 here. The whole
        // text has to be a number.
        ExpectBindingError([&] { Put(dispid::kBlackLevel, Variant("10x")); },
                           automation::kDispETypeMismatch);
    }
    {
        SCOPED_TRACE("wrong number of arguments");
        ExpectBindingError(
            [&] {
                control_.Invoke(dispid::kBlackLevel, InvokeKind::kPropertyPut, {I2{1}, I2{2}});
            },
            automation::kDispEBadParamCount);
        ExpectBindingError(
            [&] { control_.Invoke(dispid::kBlackLevel, InvokeKind::kPropertyPut, {}); },
            automation::kDispEBadParamCount);
        ExpectBindingError(
            [&] { control_.Invoke(dispid::kBlackLevel, InvokeKind::kPropertyGet, {I2{1}}); },
            automation::kDispEBadParamCount);
        // One by-reference argument is too few for this method, and the count is checked for
        // methods as it is for properties.
        Variant min;
        ExpectBindingError([&] { Call(dispid::kGetMinMaxBlackLevel, {Argument::ByRef(min)}); },
                           automation::kDispEBadParamCount);
        ExpectBindingError(
            [&] {
                Call(dispid::kAutoSearchComPort, {I2{1}, I2{2}});
            },
            automation::kDispEBadParamCount);
    }
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 7);
    EXPECT_EQ(sink_.Take(), Events{});

    // What does fit converts: a VT_I4 in range, numeric text, a boolean (true is -1).
    Put(dispid::kBlackLevel, I4{100});
    EXPECT_EQ(Get(dispid::kBlackLevel), Variant(I2{100})) << "a get answers VT_I2";
    // A leading blank is accepted in numeric text, unlike in the option texts, which must match
    // byte for byte.
    Put(dispid::kBlackLevel, Variant(" 42"));
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 42);
    // The boolean converts without trouble to -1, which then lies outside 0..255. That is why this
    // is a control error and not a binding error.
    ExpectControlError([&] { Put(dispid::kBlackLevel, Variant(true)); }, kInvalidValue,
                       kInvalidInput);
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 42);
    // By name, as a scripting host calls.
    control_.Invoke("blacklevel", InvokeKind::kPropertyPut, {I2{43}});
    // The set used "blacklevel" and the get "BlackLevel"; both reach the same property, so the
    // name lookup ignores case.
    EXPECT_EQ(control_.Invoke("BlackLevel", InvokeKind::kPropertyGet), Variant(I2{43}));
}

TEST_F(ControlTest, UserIdThatTheCameraCouldNotTakeIsRefusedBeforeItIsStored) {
    // The longest user ID accepted: 18 characters pass, and the 19 in the list below are refused.
    const std::string eighteen(18, 'u');
    Put(dispid::kUserID, Variant(eighteen));
    EXPECT_EQ(sink_.Take(), Events{ev::kUserIDChanged});

    // Apart from the overlong text, each entry holds one control character, either below 0x20 or
    // 0x7f. The text with the NUL needs its length of 5 spelled out, since the constructor would
    // otherwise stop after "nul".
    const std::vector<std::string> refused{std::string(19, 'v'),
                                           "line\x01",
                                           "tab\there",
                                           std::string("nul\0x", 5),
                                           "del\x7f",
                                           "cr\r",
                                           "lf\n"};
    for (const std::string& text : refused) {
        // Prints control characters as escapes, which keeps the failure message readable.
        SCOPED_TRACE(testing::PrintToString(text));
        ExpectControlError([&] { Put(dispid::kUserID, Variant(text)); }, kInvalidValue,
                           kInvalidInput);
        EXPECT_EQ(sink_.Take(), Events{}) << "nothing stored, nothing announced";
    }
    // Offline the get asks the camera in vain and gives the text stored.
    EXPECT_EQ(Get(dispid::kUserID), Variant(eighteen));

    // The empty text and 8-bit characters are fine.
    Put(dispid::kUserID, Variant(""));
    // The byte 0xe4 is negative where char is signed, so a check that compares plain char with
    // 0x20 would mistake it for a control character.
    Put(dispid::kUserID, Variant("Kamera \xe4"));
    EXPECT_EQ(Get(dispid::kUserID), Variant("Kamera \xe4"));
}

// Two failures with different results: a number outside 1..16 is refused before anything is
// stored, while a valid number is recorded first and fails when the port is opened.
TEST_F(ControlTest, ComPortOutsideOneToSixteenAndAPortWithoutCamera) {
    EXPECT_EQ(Get(dispid::kComPort), Variant(I2{0})) << "before any port was set";
    for (const int port : {0, 17, -1, 32767}) {
        SCOPED_TRACE(port);
        ExpectControlError([&] { Put(dispid::kComPort, I2(port)); }, kInvalidValue, kOnlyCom1To16);
    }
    EXPECT_EQ(GetI2(dispid::kComPort), 0);
    EXPECT_EQ(sink_.Take(), Events{});
    EXPECT_FALSE(control_.IsModified());

    // COM5 has no entry in the port directory; COM16 links to nothing.
    env_.LinkCom(16, env_.root() / "no-such-device");
    for (const int port : {5, 16}) {
        SCOPED_TRACE(port);
        ExpectControlError([&] { Put(dispid::kComPort, I2(port)); }, kDeviceIoError,
                           CameraNotFoundText(port));
        EXPECT_EQ(GetI2(dispid::kComPort), port) << "the port stays recorded";
        EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(false));
    }
    // Recording the port does not mark the control as modified when the set ends in an error.
    EXPECT_FALSE(control_.IsModified());
}

// The string table's text, then one line with the cause as the platform sees it.
TEST_F(ControlTest, AFailedComPortNamesTheCauseOnALineOfItsOwn) {
    // Spelled out in full, with the blanks around its line breaks, because the message is compared
    // character by character up to the cause.
    const std::string fixedText =
        "Camera not found or unable to open COM%d.\n\nMake sure that no other programs \n are "
        "connected to this COM port.\n";
    const auto textFor = [&](int port) {
        std::string text = fixedText;
        text.replace(text.find("%d"), 2, std::to_string(port));
        return text;
    };
    // The directory has an entry for COM6, but its target does not exist. COM5 has no entry at
    // all, and the two must be reported differently.
    env_.LinkCom(6, env_.root() / "gone");
    StartCamera(7);
    // The descriptor is deliberately left open, as closing it would release the lock. LOCK_NB
    // makes a lock that is already taken fail at once instead of waiting, and O_NOCTTY keeps the
    // terminal from becoming the controlling one.
    HeldByChild holder([&] {
        const int fd = open((env_.portsDir() / "COM7").c_str(), O_RDWR | O_NOCTTY);
        return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    });
    // Without the lock COM7 would be an ordinary port with a working camera, and its case below
    // would fail for the wrong reason.
    ASSERT_TRUE(holder.acquired());
    StartCamera(8);
    // The port opens normally, but the query used to look for a camera gets no answer, which leads
    // to the fourth cause.
    camera(8).InjectFault("SH?", Fault::Silent(), 10);
    const std::string ports = env_.portsDir().string();
    const struct {
        int port;
        std::string causePattern;
    } cases[] = {
        {5, "COM5 has no entry in the port directory " + ports + "\\."},
        {6,
         "COM6: no such device \\(" + ports + "/COM6 -> " + env_.root().string() + "/gone\\)\\."},
        {7, "COM7 is held by [^,]+ \\(pid [0-9]+\\)\\."},
        {8, "No camera answered on COM8 \\(" + ports + "/COM8 -> /dev/pts/[0-9]+\\)\\."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const auto error = ErrorOf([&] { Put(dispid::kComPort, I2(c.port)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), kDeviceIoError);
        const std::string& text = error->description();
        // Has to stop the test on failure: substr below throws when the text is shorter than the
        // fixed part.
        ASSERT_TRUE(text.starts_with(textFor(c.port))) << text;
        // The pattern must match all that remains after the fixed text, so nothing may follow the
        // cause, not even a line break.
        EXPECT_THAT(text.substr(textFor(c.port).size()), testing::MatchesRegex(c.causePattern));
    }
}

// A set runs in a fixed order: store the value, fire its event, send the command. A refusal
// therefore comes too late to undo the first two, and the caller sees the error with the new value
// already in place.
TEST_F(ControlTest, RefusedSetRaisesUnknownCommandAfterItsEvent) {
    ConnectCamera(1);
    // This fault affects a single exchange: SU=101 further down is accepted although nothing
    // clears the fault in between.
    camera().InjectFault("SU=", Fault::Refuse());
    ExpectControlError([&] { Put(dispid::kBlackLevel, I2{100}); }, kDeviceIoError, kUnknownCommand);
    EXPECT_EQ(sink_.Take(), (Events{ev::kBlackLevelChanged, ev::kSendingToCamStatusChanged,
                                    ev::kSendingToCamStatusChanged}))
        << "the event, then the probe after the failed exchange";
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 100) << "the value stays stored";

    camera().InjectFault("UD=", Fault::Refuse());
    ExpectControlError([&] { Put(dispid::kUserID, Variant("refused")); }, kDeviceIoError,
                       kUnknownCommand);
    // Only the first event matters here; the probe's events follow it. Taking the list also
    // empties it for the exact comparison below.
    EXPECT_EQ(sink_.Take().front(), ev::kUserIDChanged);

    // The same set accepted: sent as it was given, nothing raised.
    Put(dispid::kBlackLevel, I2{101});
    Put(dispid::kShutterSpeedStr, Variant("1/60"));
    EXPECT_EQ(sink_.Take(), (Events{ev::kBlackLevelChanged, ev::kShutterSpeedChanged}));
    // The whole traffic in order. Each refused set is followed by the probe SH?, the accepted ones
    // are not. The text "1/60" is entry 2 of its table and goes out as SH=2.
    EXPECT_EQ(Received(), (std::vector<std::string>{"SU=100\r\n", "SH?\r\n", "UD=refused\r\n",
                                                    "SH?\r\n", "SU=101\r\n", "SH=2\r\n"}));
    // Read from the simulated camera itself, so it proves that the accepted level arrived and was
    // not merely stored in the control.
    EXPECT_EQ(camera().Model().Current().Get(VEKK4_CMD_BLACK_LEVEL), 101);
}

TEST_F(ControlTest, ShutterSpeedAndTriggerTypeOfferTheirTextsToPropertyBrowsers) {
    const std::pair<DispId, const std::vector<std::string>*> kOffering[] = {
        {dispid::kShutterSpeedStr, &kShutterSpeedTexts},
        {dispid::kTriggerTypeStr, &kTriggerTypeTexts},
    };
    for (const auto& [property, texts] : kOffering) {
        SCOPED_TRACE(property);
        const auto offered = control_.GetPredefinedStrings(property);
        // Stops on a size mismatch, since a longer list would make the at() calls in the loop
        // throw.
        ASSERT_EQ(offered.size(), texts->size());
        for (std::uint32_t cookie = 0; cookie < offered.size(); ++cookie) {
            EXPECT_EQ(offered[cookie].cookie, cookie);
            EXPECT_EQ(offered[cookie].text, texts->at(cookie));
            // The cookie is the table index, but the value it yields is the text, ready to be set
            // on the text property.
            EXPECT_EQ(control_.GetPredefinedValue(property, cookie), Variant(texts->at(cookie)));
        }
        // The table size is the first cookie past the end; it gives no value instead of an error.
        EXPECT_EQ(control_.GetPredefinedValue(property, static_cast<std::uint32_t>(texts->size())),
                  std::nullopt);
    }
    // Having a text table is not enough: the partial scan and binning texts offer nothing, nor do
    // a free text and the index that belongs to an offering property.
    for (const DispId other : {dispid::kPartialScanStr, dispid::kBinningStr, dispid::kUserID,
                               dispid::kShutterSpeedIndex}) {
        EXPECT_TRUE(control_.GetPredefinedStrings(other).empty()) << other;
    }
}

}  // namespace
}  // namespace k4test
