// The pure part of the settings file: the "%d" reading of a number and the option keys.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camif/SettingsFileFormat.h"

namespace {

namespace sf = camif::settings_file;

// Reading skips leading blanks, takes one optional sign and stops at the first character that is
// not a digit, so "100abc" gives 100 and "0x5" gives 0. Length alone is no reason to reject: 23
// digits that are mostly leading zeros still give 42. A value beyond int gives nothing; 4294967396
// is 2^32 + 100 and would become 100 if it were cut to 32 bits.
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

// An option key stores the text of its choice, not the index, and the comparison is
// case-sensitive. Encoding never fails, so it can produce a text that decoding refuses.
TEST(SettingsValueTest, OptionKeysMatchTheirTextsExactly) {
    const sf::SettingsKey& trigger = sf::KeyOf(CameraSetting::kTriggerType);
    EXPECT_EQ(sf::DecodeValue(trigger, "Start-Stop"), 5);
    EXPECT_EQ(sf::DecodeValue(trigger, "start-stop"), std::nullopt);
    EXPECT_EQ(sf::DecodeValue(trigger, "5"), std::nullopt) << "no index in place of the text";
    EXPECT_EQ(sf::EncodeValue(trigger, 5), "Start-Stop");
    EXPECT_EQ(sf::EncodeValue(trigger, 7), "7") << "outside the table: no text is read";
    // Index 7 is one past the seven trigger types, so it is written as the plain number "7". That
    // matches no option text, so a file written from such a value is rejected for this key when it
    // is read back.
    EXPECT_EQ(sf::DecodeValue(trigger, sf::EncodeValue(trigger, 7)), std::nullopt);
    // Encoding applies no range check: -3 is written for a level whose range is 0 to 255, and only
    // decoding would refuse it.
    EXPECT_EQ(sf::EncodeValue(sf::KeyOf(CameraSetting::kBlackLevel), -3), "-3");
}

// The file's keys, written out here rather than taken from the production tables (as
// the fuzz invariants do), so that a renamed key, a moved key or a changed range fails.
// In writing order; `readAs` is the key's place in the reader's order.
struct KeyRow {
    const char* name;
    CameraSetting setting;
    // Places count from 2, so the 19 settings occupy 2 to 20; the test subtracts 2 to get an
    // index.
    int readAs;
    int optionCount;  // 0 for a number
    // Empty for a key whose number is stored without a range check.
    std::optional<camif::ValueRange> range;
};

// Shared by the four level keys; both ends are valid values.
constexpr camif::ValueRange kLevel{0, 255};
const KeyRow kKeyRows[] = {
    {"Shutter Speed", CameraSetting::kShutterSpeed, 7, 16, {{0, 15}}},
    {"Trigger Mode", CameraSetting::kTriggerType, 4, 7, {{0, 6}}},
    {"Trigger Polarity", CameraSetting::kTriggerPolarity, 13, 0, std::nullopt},
    {"Partial Scan", CameraSetting::kPartialScan, 5, 4, {{0, 3}}},
    {"Binning", CameraSetting::kBinning, 6, 4, {{0, 3}}},
    {"Black Level", CameraSetting::kBlackLevel, 14, 0, kLevel},
    {"White Clip", CameraSetting::kWhiteClip, 15, 0, kLevel},
    {"Manual Gain Level", CameraSetting::kManualGainLevel, 17, 0, kLevel},
    {"EEN/WEN", CameraSetting::kEENWEN, 12, 0, std::nullopt},
    {"AGC Level", CameraSetting::kAGCLevel, 16, 0, kLevel},
    {"Gain Type", CameraSetting::kGainControl, 18, 0, std::nullopt},
    {"Gamma", CameraSetting::kGamma, 20, 0, std::nullopt},
    {"Programmable Exposure", CameraSetting::kProgrammableExposure, 3, 0, {{0, 1023}}},
    {"Rear Potentiometer Select", CameraSetting::kRearPotSelect, 19, 0, std::nullopt},
    {"Shutter Mode", CameraSetting::kShutterMode, 2, 0, std::nullopt},
    {"WEN Polarity", CameraSetting::kWENPolarity, 8, 0, std::nullopt},
    {"HD Synchronous Accumulation", CameraSetting::kHDSynchronous, 9, 0, std::nullopt},
    {"Sync Signal Output", CameraSetting::kSyncSignalOutput, 10, 0, std::nullopt},
    {"Pixel Clock Out", CameraSetting::kPixelClockOut, 11, 0, std::nullopt},
};

// Walks the rows in writing order and compares each with the production table at the same index,
// then rebuilds the reading order from the rows and compares that as a whole. A new key needs a
// row here at its writing position and a place in the reading order, with the later places moved
// up.
TEST(SettingsKeysTest, NamesOrdersAndChecksAreThoseOfTheFileFormat) {
    ASSERT_EQ(std::size(kKeyRows), sf::kSettingsKeys.size());
    // Sized up front because the rows arrive in writing order and are stored by reading place:
    // "Shutter Mode" with place 2 goes to slot 0, "Gamma" with place 20 to slot 18.
    std::vector<CameraSetting> readingOrder(std::size(kKeyRows));
    for (std::size_t i = 0; i < std::size(kKeyRows); ++i) {
        const KeyRow& row = kKeyRows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sf::kSettingsKeys[i].name, row.name) << "writing order";
        EXPECT_EQ(sf::KeyOf(row.setting).name, row.name);
        readingOrder[static_cast<std::size_t>(row.readAs - 2)] = row.setting;

        const sf::SettingsKey& key = sf::KeyOf(row.setting);
        EXPECT_EQ(key.options ? key.options->size() : 0, row.optionCount);
        if (key.options != nullptr) continue;  // option texts: OptionKeysMatchTheirTextsExactly
        // Probes both ends of the range and the first number outside each. For a level key, "0"
        // and "255" must decode while "-1" and "256" must not, which catches a bound that is off
        // by one in either direction.
        if (row.range) {
            EXPECT_EQ(sf::DecodeValue(key, std::to_string(row.range->min)), row.range->min);
            EXPECT_EQ(sf::DecodeValue(key, std::to_string(row.range->max)), row.range->max);
            EXPECT_EQ(sf::DecodeValue(key, std::to_string(row.range->min - 1)), std::nullopt);
            EXPECT_EQ(sf::DecodeValue(key, std::to_string(row.range->max + 1)), std::nullopt);
        } else {
            EXPECT_EQ(sf::DecodeValue(key, "7"), 7) << "stored without a range check";
            EXPECT_EQ(sf::DecodeValue(key, "-1"), -1);
        }
    }
    // The form with two end iterators also fails when the lengths differ, so a setting added to or
    // dropped from the production order is noticed.
    EXPECT_TRUE(std::equal(readingOrder.begin(), readingOrder.end(), sf::kReadingOrder.begin(),
                           sf::kReadingOrder.end()))
        << "reading order";
}

}  // namespace
