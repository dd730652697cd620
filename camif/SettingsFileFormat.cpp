/*
 * Converts setting values to file texts and back, and checks at compile time that the key table
 * and both orders cover the settings. DecodeSettings walks kReadingOrder, finds each key through
 * KeyOf, fetches its text from the lookup and hands it to DecodeValue. A text that fails leaves
 * its value empty and clears the valid flag without ending the walk.
 */
#include "camif/SettingsFileFormat.h"

#include "platform/text/Decimal.h"

namespace camif::settings_file {
namespace {

constexpr std::size_t IndexOf(CameraSetting setting) {
    return static_cast<std::size_t>(setting);
}

// True when every setting appears exactly once.
template <typename Order, typename SettingOf>
constexpr bool IsPermutation(const Order& order, SettingOf settingOf) {
    // An omitted setting leaves a count of 0 and a repeated one reaches 2, so either makes the
    // result false.
    std::array<int, kCameraSettingCount> seen{};
    for (const auto& entry : order)
        ++seen[IndexOf(settingOf(entry))];
    for (const int count : seen) {
        if (count != 1) return false;
    }
    return true;
}
constexpr CameraSetting Itself(CameraSetting setting) {
    return setting;
}
constexpr CameraSetting SettingOfKey(const SettingsKey& key) {
    return key.setting;
}
static_assert(IsPermutation(kSettingsKeys, SettingOfKey), "one key per setting");
static_assert(IsPermutation(kReadingOrder, Itself), "the reader visits every key once");
static_assert(IsPermutation(kAnnouncingOrder, Itself), "every setting is announced once");

// Where each setting's key stands in kSettingsKeys.
constexpr std::array<std::size_t, kCameraSettingCount> kKeyPositions = [] {
    // Inverts the key table: Shutter Speed is its first entry, so that setting's index maps to
    // position 0. The assertion on kSettingsKeys rules out a setting left at the initial 0 because
    // its key is absent.
    std::array<std::size_t, kCameraSettingCount> positions{};
    for (std::size_t position = 0; position < kSettingsKeys.size(); ++position) {
        positions[IndexOf(kSettingsKeys[position].setting)] = position;
    }
    return positions;
}();

}  // namespace

const SettingsKey& KeyOf(CameraSetting setting) {
    return kSettingsKeys[kKeyPositions[IndexOf(setting)]];
}

std::optional<int> ParseDecimalPrefix(std::string_view text) noexcept {
    return platform::text::CheckedDecimal(text);
}

std::string EncodeValue(const SettingsKey& key, int value) {
    if (key.options != nullptr && key.options->Contains(value)) {
        return std::string(key.options->TextAt(value));
    }
    return std::to_string(value);
}

std::optional<int> DecodeValue(const SettingsKey& key, std::string_view text) {
    if (key.options != nullptr) return key.options->IndexOf(text);
    const std::optional<int> number = ParseDecimalPrefix(text);
    if (!number) return std::nullopt;
    const std::optional<ValueRange> range = RangeOf(key.setting);
    // A setting without a range accepts any number that fits an int.
    if (range && !range->Contains(*number)) return std::nullopt;
    return number;
}

bool IsOwnCameraType(std::string_view text) noexcept {
    return text == kCameraType;
}

DecodedSettings DecodeSettings(const ValueLookup& lookup) {
    DecodedSettings decoded;
    // A wrong camera type only clears the flag; the keys below are still decoded.
    decoded.valid = IsOwnCameraType(lookup(kMainSection, kCameraTypeKey));
    for (const CameraSetting setting : kReadingOrder) {
        const SettingsKey& key = KeyOf(setting);
        std::optional<int> value = DecodeValue(key, lookup(kShutterSection, key.name));
        if (!value) decoded.valid = false;
        // Stored by setting, not by reading position, because ReadSettingsFile looks values up
        // that way.
        decoded.values[IndexOf(setting)] = value;
    }
    return decoded;
}

}  // namespace camif::settings_file
