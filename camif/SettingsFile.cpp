// CCamIf's camera settings files: the parameter set written to and read from an INI
// file through the private-profile calls. What the keys are and how each value is
// checked lives in SettingsFileFormat.h.
#include <array>
#include <filesystem>
#include <string>

#include "camif/CCamIf.h"
#include "camif/SettingsFileFormat.h"
#include "platform/profile/PrivateProfile.h"

namespace sf = camif::settings_file;

int CCamIf::WriteSettingsFile(const std::string& path) {
    using platform::profile::ProfileEntry;
    // The entries point into these texts.
    std::array<std::string, kCameraSettingCount> valueTexts;
    std::array<ProfileEntry, 1 + kCameraSettingCount> entries;
    entries[0] = {sf::kMainSection, sf::kCameraTypeKey, sf::kCameraType};
    for (std::size_t i = 0; i < sf::kSettingsKeys.size(); ++i) {
        const sf::SettingsKey& key = sf::kSettingsKeys[i];
        valueTexts[i] = sf::EncodeValue(key, ValueOf(key.setting));
        entries[i + 1] = {sf::kShutterSection, key.name, valueTexts[i]};
    }
    // One write for all keys: a failure leaves the file exactly as it was.
    const bool written =
        platform::profile::WritePrivateProfileStrings(entries, std::filesystem::path(path));
    return written ? VEKK4_OK : camif::kSettingsFileNotWritten;
}

int CCamIf::ReadSettingsFile(const std::string& path) {
    // One reading of the file for all keys, so that a writer replacing it meanwhile
    // cannot mix two versions.
    const platform::profile::ProfileSnapshot file{std::filesystem::path(path)};
    const sf::DecodedSettings decoded =
        sf::DecodeSettings([&file](std::string_view section, std::string_view key) {
            return file.GetString(section, key, sf::kNotFound);
        });
    for (const sf::SettingsKey& key : sf::kSettingsKeys) {
        const std::optional<int>& value = decoded.values[static_cast<std::size_t>(key.setting)];
        if (value) StoreSetting(key.setting, *value);
    }

    int outcome = decoded.valid ? VEKK4_OK : camif::kNotASettingsFile;
    if (Online) {
        // WriteAll reports every setting through its hook as it sends it.
        const int sent = WriteAll();
        if (sent != 0) outcome = sent;
    } else {
        for (const CameraSetting setting : sf::kAnnouncingOrder)
            NotifySettingChanged(setting);
    }
    return outcome;
}
