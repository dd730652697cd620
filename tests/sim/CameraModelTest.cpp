// The camera model's answers: every command with its range, the settings areas, the
// power-up area, and the identity commands that only firmware 131 and later know.
#include "sim/CameraModel.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace k4sim {
namespace {

const std::string kComplete(kCompleteReply);
const std::string kRefused(kRefusalReply);

// Builds a command without its line end, as Handle takes it: "SH", '=' and -1 give "SH=-1".
std::string Line(const std::string& mnemonic, char kind, int value) {
    return mnemonic + kind + std::to_string(value);
}

// An answer, unlike a command given to Handle, carries its CR LF: "SH" and 7 give "SH=7\r\n".
std::string Answer(const std::string& mnemonic, int value) {
    return mnemonic + "=" + std::to_string(value) + "\r\n";
}

// The camera's settings with their ranges, written out independently of the model's
// own table so that a wrong row there shows.
struct RangeCase {
    // Also the suffix of the generated test's name, so it must be unique in the table and made of
    // characters that such a name allows.
    const char* mnemonic;
    // Both ends belong to the range.
    int minValue;
    int maxValue;
};

// SH with 0 and 15, for example, has to take 0 and 15 and refuse -1 and 16.
constexpr RangeCase kRanges[] = {
    {"EB", 0, 1},   {"SC", 0, 3},   {"TR", 0, 6},   {"SH", 0, 15}, {"TP", 0, 1},
    {"WP", 0, 1},   {"EW", 0, 1},   {"RP", 0, 1},   {"GS", 0, 1},  {"AG", 0, 255},
    {"WC", 0, 255}, {"SU", 0, 255}, {"GA", 0, 255}, {"SM", 0, 1},  {"PE", 0, 1023},
    {"AS", 0, 1},   {"HC", 0, 1},   {"SO", 0, 1},   {"PC", 0, 1},  {"BI", 0, 3},
};

class SettingRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SettingRange, TakesItsRangeAndRefusesWhatLiesOutside) {
    const std::string mnemonic = GetParam().mnemonic;
    const int minValue = GetParam().minValue;
    const int maxValue = GetParam().maxValue;
    CameraModel model;
    // The maximum is set last, and the refusals below rely on it: it is the value they expect to
    // find unchanged.
    for (const int value : {minValue, maxValue}) {
        EXPECT_EQ(model.Handle(Line(mnemonic, '=', value)), kComplete) << value;
        EXPECT_EQ(model.Handle(mnemonic + "?"), Answer(mnemonic, value));
    }
    for (const int value : {minValue - 1, maxValue + 1}) {
        EXPECT_EQ(model.Handle(Line(mnemonic, '=', value)), kRefused) << value;
        EXPECT_EQ(model.Handle(mnemonic + "?"), Answer(mnemonic, maxValue))
            << "a refused set leaves the setting as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(EverySetting, SettingRange, ::testing::ValuesIn(kRanges),
                         [](const auto& test) { return std::string(test.param.mnemonic); });

struct LineCase {
    const char* line;
    // No value means that the camera stays silent, which is different from a refusal.
    std::optional<std::string> reply;
};

TEST(CameraModel, RefusesMalformedAndUnknownCommandsAndIgnoresWhatIsNoCommand) {
    // The line between the two outcomes is the '=' or '?': "XX?" is refused although the mnemonic
    // is unknown, while "SH" without either gets no answer.
    const LineCase cases[] = {
        {"SH=", kRefused},       {"SH=abc", kRefused}, {"SH=5x", kRefused},
        {"SH= 5", kRefused},     {"SH=+5", kRefused},  {"SH=99999999999", kRefused},
        {"SH?x", kRefused},      {"XX?", kRefused},    {"XX=1", kRefused},
        {"sh?", kRefused},       {"VN=140", kRefused}, {"ID=K4", kRefused},
        {"", std::nullopt},      {"SH", std::nullopt}, {"COMPLETE", std::nullopt},
        {"ERROR", std::nullopt},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        CameraModel model;
        EXPECT_EQ(model.Handle(c.line), c.reply);
        // A fresh model is the yardstick: neither a refused nor an ignored line may change a
        // setting.
        EXPECT_EQ(model.Current(), CameraModel().Current());
    }
}

TEST(SettingsAreas, StoreAndLoadCarryEverySettingAndAnswerTheLastArea) {
    CameraModel model;
    ASSERT_EQ(model.Handle("SH=7"), kComplete);
    ASSERT_EQ(model.Handle("PE=1000"), kComplete);
    EXPECT_EQ(model.Handle("SA=2"), kComplete);
    // Storing and loading share one record of the last area, so LD? answers 2 after SA=2, and SA?
    // further down answers 0 after LD=0.
    EXPECT_EQ(model.Handle("LD?"), "LD=2\r\n");
    const Settings stored = model.Current();

    // Changes the current settings only; area 2 keeps 7, which the load at the end brings back.
    ASSERT_EQ(model.Handle("SH=1"), kComplete);
    EXPECT_EQ(model.Handle("LD=0"), kComplete);
    EXPECT_EQ(model.Current(), CameraModel().Current()) << "area 0 holds the factory values";
    EXPECT_EQ(model.Handle("SA?"), "SA=0\r\n");

    EXPECT_EQ(model.Handle("LD=2"), kComplete);
    EXPECT_EQ(model.Current(), stored);
    EXPECT_EQ(model.Handle("SH?"), "SH=7\r\n");
    EXPECT_EQ(model.Handle("PE?"), "PE=1000\r\n");
}

TEST(SettingsAreas, StoreIntoAreaZeroReplacesTheFactorySettings) {
    CameraModel model;
    ASSERT_EQ(model.Handle("SU=99"), kComplete);
    EXPECT_EQ(model.Handle("SA=0"), kComplete);
    EXPECT_EQ(model.Area(0).Get(VEKK4_CMD_BLACK_LEVEL), 99);
    EXPECT_EQ(model.Area(1), CameraModel().Area(1)) << "the user areas stay";
}

TEST(SettingsAreas, RefusesAreasOutsideZeroToThree) {
    for (const char* line : {"SA=4", "SA=-1", "LD=4", "LD=-1", "EA=4", "EA=-1", "SA=", "LD=x"}) {
        SCOPED_TRACE(line);
        CameraModel model;
        // Moves the shutter away from its stored value, so that a load carried out by mistake
        // would show as something other than 3.
        ASSERT_EQ(model.Handle("SH=3"), kComplete);
        EXPECT_EQ(model.Handle(line), kRefused);
        EXPECT_EQ(model.Stored(), CameraModel().Stored());
        EXPECT_EQ(model.Current().Get(VEKK4_CMD_SHUTTER_SPEED), 3);
        EXPECT_EQ(model.LastArea(), 0);
    }
}

TEST(PowerUpArea, IsAnsweredSetAndLoadedAtPowerUp) {
    CameraModel model;
    EXPECT_EQ(model.Handle("EA?"), "EA=0\r\n");
    EXPECT_EQ(model.Handle("EA=2"), kComplete);
    EXPECT_EQ(model.Handle("EA?"), "EA=2\r\n");
    ASSERT_EQ(model.Handle("TR=5"), kComplete);
    ASSERT_EQ(model.Handle("SA=2"), kComplete);
    ASSERT_EQ(model.Handle("TR=0"), kComplete);
    // Makes area 1 the last one used and replaces the current settings, so the 5 and the 2
    // expected below have to come from PowerUp loading area 2.
    ASSERT_EQ(model.Handle("LD=1"), kComplete);

    model.PowerUp();
    EXPECT_EQ(model.Handle("TR?"), "TR=5\r\n");
    EXPECT_EQ(model.Handle("LD?"), "LD=2\r\n");
}

TEST(Identity, OnlyFirmware131AndLaterAnswerIdMdAndUd) {
    // 130 is the last version without the identity commands and 131 the first with them.
    for (const int firmware : {130, 131, 140}) {
        SCOPED_TRACE(firmware);
        CameraModel model(CameraIdentity{firmware, "K4-123", "RM-K4C"});
        const bool knows = firmware >= 131;
        auto expected = [knows](const char* reply) {
            // Older firmware leaves these commands unanswered instead of refusing them, even UD=
            // with its equals sign.
            return knows ? std::optional<std::string>(reply) : std::nullopt;
        };
        EXPECT_EQ(model.Handle("VN?"), Answer("VN", firmware));
        EXPECT_EQ(model.Handle("ID?"), expected("ID=K4-123\r\n"));
        EXPECT_EQ(model.Handle("MD?"), expected("MD=RM-K4C\r\n"));
        EXPECT_EQ(model.Handle("UD=Line 4"), expected("COMPLETE\r\n"));
        EXPECT_EQ(model.Handle("UD?"), expected("UD=Line 4\r\n"));
        EXPECT_EQ(model.UserId(), knows ? "Line 4" : "");
    }
}

TEST(Identity, UserIdTakesAtMost18PrintableCharacters) {
    // The length limit is tested on both sides, 18 and 19. An empty text is allowed, and blanks
    // are kept as they are, at the ends too.
    const struct {
        std::string text;
        bool taken;
    } cases[] = {
        {"", true},
        {std::string(18, 'A'), true},
        {"  spaced  out  ", true},
        {std::string(19, 'A'), false},
        {"tab\there", false},
        {std::string("nul\0", 4), false},
        {"del\x7f", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CameraModel model;
        // A known text to start from, since an empty one could not be told from a user ID that had
        // been cleared.
        model.SetUserId("before");
        EXPECT_EQ(model.Handle("UD=" + c.text), c.taken ? kComplete : kRefused);
        EXPECT_EQ(model.Handle("UD?"), "UD=" + (c.taken ? c.text : "before") + "\r\n");
    }
}

TEST(Settings, AssignNamesWhatIsWrong) {
    Settings settings;
    settings.Assign("SU=40");
    EXPECT_EQ(settings.Get(VEKK4_CMD_BLACK_LEVEL), 40);
    // 256 is one above the range of SU, and SA is a command but not a setting. After each failed
    // assignment the 40 must still stand.
    for (const char* bad : {"SU=256", "SU=", "SU", "SA=1", "XX=1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(settings.Assign(bad), std::invalid_argument);
    }
    EXPECT_EQ(settings.Get(VEKK4_CMD_BLACK_LEVEL), 40);
}

}  // namespace
}  // namespace k4sim
