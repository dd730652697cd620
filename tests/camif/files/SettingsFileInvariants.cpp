/*
 * Reads arbitrary bytes as a settings file and compares the outcome with a second, independent
 * calculation of what each key should give. The bytes go to a scratch file for the object under
 * test, while the expected texts are looked up in the same bytes in memory and turned into numbers
 * by strtoll. A key that yields no value must leave the setting at its starting value and make the
 * whole read return -11, yet the other keys still apply. The first mismatch is returned as text,
 * so a caller needs no test framework.
 */
#include "tests/camif/files/SettingsFileInvariants.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "camif/SettingsFileFormat.h"
#include "platform/profile/IniText.h"
#include "platform/profile/PrivateProfile.h"
#include "tests/camif/files/FilesTestSupport.h"

namespace k4test {
namespace {

namespace sf = camif::settings_file;

// Valid values, so that every member is within its checks before the read.
SettingValues StartValues() {
    SettingValues values{};
    // Gives 0, 1 and 2 in turn, which fit even the smallest option tables, those with four
    // entries, and every number range.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int>(i % 3);
    return values;
}

// The value text as the private-profile read returns it.
std::string ValueTextOf(const std::string& bytes, std::string_view section, std::string_view key) {
    const std::optional<std::string_view> value =
        platform::profile::FindIniValue(bytes, section, key);
    // A missing key comes back as the not-found text rather than as an empty result, so the
    // callers handle it like any other value that may fail to match.
    if (!value) return std::string(sf::kNotFound);
    // The cut comes before any parsing, so characters past the limit count neither as digits nor
    // as part of an option text.
    return std::string(value->substr(0, platform::profile::kMaxValueLength));
}

// "%d" by way of strtoll: no digits or a number beyond int gives nothing.
std::optional<int> ParseWithStrtoll(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a leftover ERANGE would
    // reject a good number.
    errno = 0;
    const long long number = std::strtoll(start, &end, 10);
    // Covers three cases: no digits were consumed, the number exceeds long long, or it fits long
    // long but not int, such as 2147483648.
    if (end == start || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

// Option keys need an exact table text; numeric keys need a number, inside the range if the
// setting has one. Nothing is returned when the key must be rejected.
std::optional<int> ExpectedValue(const sf::SettingsKey& key, const std::string& text) {
    if (key.options != nullptr) return key.options->IndexOf(text);
    const std::optional<int> number = ParseWithStrtoll(text);
    const std::optional<camif::ValueRange> range = camif::RangeOf(key.setting);
    if (number && range && (*number < range->min || *number > range->max)) {
        return std::nullopt;
    }
    return number;
}

// Only these four settings carry a text beside their index. The caller asks only for keys with an
// option table, so the empty default is not compared.
std::string TextMemberOf(const RecordingCamIf& cam, CameraSetting setting) {
    switch (setting) {
        case CameraSetting::kShutterSpeed:
            return cam.ShutterSpeedStr;
        case CameraSetting::kTriggerType:
            return cam.TriggerTypeStr;
        case CameraSetting::kPartialScan:
            return cam.PartialScanStr;
        case CameraSetting::kBinning:
            return cam.BinningStr;
        default:
            return {};
    }
}

}  // namespace

std::string CheckSettingsFileReading(const std::string& bytes,
                                     const std::filesystem::path& scratchFile) {
    WriteBytes(scratchFile, bytes);
    const SettingValues before = StartValues();
    RecordingCamIf cam;
    Assign(cam, before);
    const int result = cam.ReadSettingsFile(scratchFile.string());

    // A wrong camera type makes the result -11 but does not stop the loop below: the settings are
    // still expected to be taken from the file.
    bool valid = ValueTextOf(bytes, sf::kMainSection, sf::kCameraTypeKey) == sf::kCameraType;
    const SettingValues after = ValuesOf(cam);
    for (const sf::SettingsKey& key : sf::kSettingsKeys) {
        const auto index = static_cast<std::size_t>(key.setting);
        const std::string text = ValueTextOf(bytes, sf::kShutterSection, key.name);
        const std::optional<int> expected = ExpectedValue(key, text);
        if (!expected) valid = false;
        // A rejected key must leave the starting value untouched, not reset it to zero.
        const int wanted = expected.value_or(before[index]);
        if (after[index] != wanted) {
            return std::string(key.name) + " holds " + std::to_string(after[index]) +
                   " instead of " + std::to_string(wanted);
        }
        // Checked against the index actually held, so after a rejected key the text must still
        // belong to the old index.
        if (key.options != nullptr &&
            TextMemberOf(cam, key.setting) != key.options->TextAt(after[index])) {
            return std::string(key.name) + ": the text does not follow the index";
        }
    }
    if (result != (valid ? 0 : -11)) return "result " + std::to_string(result);
    // One hook call is expected for each setting, whether its key was accepted or not.
    if (cam.calls.size() != kCameraSettingCount) {
        return std::to_string(cam.calls.size()) + " hook calls instead of 19";
    }
    return {};
}

}  // namespace k4test
