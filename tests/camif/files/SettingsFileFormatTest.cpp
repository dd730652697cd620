// The pure part of the settings file: the "%d" reading of a number and the option keys.
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "camif/SettingsFileFormat.h"

namespace {

namespace sf = camif::settings_file;

TEST(SettingsValueTest, NumbersAreReadAsPercentDReadsThemAndNeverWrap) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        std::string text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"-1", -1},
        {"+7", 7},
        {" \t12", 12},
        {"100abc", 100},
        {"0x5", 0},
        {"0042", 42},
        {"00000000000000000000042", 42},
        {"2147483647", kMax},
        {"-2147483648", kMin},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"abc", std::nullopt},
        {"Not Found", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967396", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE("\"" + text + "\"");
        EXPECT_EQ(sf::ParseDecimalPrefix(text), value);
    }
}

TEST(SettingsValueTest, OptionKeysMatchTheirTextsExactly) {
    const sf::SettingsKey& trigger = sf::KeyOf(CameraSetting::kTriggerType);
    EXPECT_EQ(sf::DecodeValue(trigger, "Start-Stop"), 5);
    EXPECT_EQ(sf::DecodeValue(trigger, "start-stop"), std::nullopt);
    EXPECT_EQ(sf::DecodeValue(trigger, "5"), std::nullopt) << "no index in place of the text";
    EXPECT_EQ(sf::EncodeValue(trigger, 5), "Start-Stop");
    EXPECT_EQ(sf::EncodeValue(trigger, 7), "7") << "outside the table: no text is read";
    EXPECT_EQ(sf::DecodeValue(trigger, sf::EncodeValue(trigger, 7)), std::nullopt);
    EXPECT_EQ(sf::EncodeValue(sf::KeyOf(CameraSetting::kBlackLevel), -3), "-3");
}

}  // namespace
