#include "camif/SettingsFileFormat.h"

#include <limits>

namespace camif::settings_file {
namespace {

constexpr std::size_t IndexOf(CameraSetting setting) {
    return static_cast<std::size_t>(setting);
}

// True when every setting appears exactly once.
template <typename Order, typename SettingOf>
constexpr bool IsPermutation(const Order& order, SettingOf settingOf) {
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
    std::array<std::size_t, kCameraSettingCount> positions{};
    for (std::size_t position = 0; position < kSettingsKeys.size(); ++position) {
        positions[IndexOf(kSettingsKeys[position].setting)] = position;
    }
    return positions;
}();

// The white space that "%d" skips in the C locale.
constexpr bool IsSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

}  // namespace

const SettingsKey& KeyOf(CameraSetting setting) {
    return kSettingsKeys[kKeyPositions[IndexOf(setting)]];
}

std::optional<int> ParseDecimalPrefix(std::string_view text) noexcept {
    std::size_t position = 0;
    while (position < text.size() && IsSpace(text[position]))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    // The magnitude of the most negative int; anything beyond cannot be an int.
    constexpr long long kMaxMagnitude = -static_cast<long long>(std::numeric_limits<int>::min());
    const std::size_t firstDigit = position;
    long long magnitude = 0;
    for (; position < text.size() && IsDigit(text[position]); ++position) {
        magnitude = magnitude * 10 + (text[position] - '0');
        if (magnitude > kMaxMagnitude) return std::nullopt;
    }
    if (position == firstDigit) return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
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
    if (key.range && (*number < key.range->min || *number > key.range->max)) return std::nullopt;
    return number;
}

bool IsOwnCameraType(std::string_view text) noexcept {
    return text == kCameraType;
}

DecodedSettings DecodeSettings(const ValueLookup& lookup) {
    DecodedSettings decoded;
    decoded.valid = IsOwnCameraType(lookup(kMainSection, kCameraTypeKey));
    for (const CameraSetting setting : kReadingOrder) {
        const SettingsKey& key = KeyOf(setting);
        std::optional<int> value = DecodeValue(key, lookup(kShutterSection, key.name));
        if (!value) decoded.valid = false;
        decoded.values[IndexOf(setting)] = value;
    }
    return decoded;
}

}  // namespace camif::settings_file
