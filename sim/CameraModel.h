// The simulated camera's model: its settings, its four settings areas, its identity
// and the answer it gives to each command line. Pure: no I/O, no clock, no threads;
// the transport (SimulatedCamera) feeds it lines and sends back what it returns.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "comm/VekK4Comm.h"

namespace k4sim {

// The answer to a set that was taken, and the one to everything refused: an unknown
// command, a value out of range, a malformed value.
inline constexpr std::string_view kCompleteReply = "COMPLETE\r\n";
inline constexpr std::string_view kRefusalReply = "ERROR\r\n";

// Cameras with this firmware version or later know ID, MD and UD.
inline constexpr int kIdentityFirmwareVersion = 131;
// Longest user ID that "UD=" stores.
inline constexpr std::size_t kMaxUserIdLength = 18;
// Area 0 holds the factory settings, areas 1..3 are the user areas.
inline constexpr int kAreaCount = 4;

// One setting that the settings areas hold: its command, its range and the value it
// has in the factory area of a new camera.
struct SettingSpec {
    CameraCommand code;
    int minValue;
    int maxValue;
    int factoryValue;
};

inline constexpr std::array kSettingSpecs = {
    SettingSpec{VEKK4_CMD_EB, 0, 1, 0},
    SettingSpec{VEKK4_CMD_PARTIAL_SCAN, 0, 3, 0},
    SettingSpec{VEKK4_CMD_TRIGGER_TYPE, 0, 6, 0},
    SettingSpec{VEKK4_CMD_SHUTTER_SPEED, 0, 15, 0},
    SettingSpec{VEKK4_CMD_TRIGGER_POLARITY, 0, 1, 0},
    SettingSpec{VEKK4_CMD_WEN_POLARITY, 0, 1, 0},
    SettingSpec{VEKK4_CMD_EEN_WEN, 0, 1, 0},
    SettingSpec{VEKK4_CMD_REAR_POT_SELECT, 0, 1, 0},
    SettingSpec{VEKK4_CMD_GAMMA, 0, 1, 0},
    SettingSpec{VEKK4_CMD_AGC_LEVEL, 0, 255, 128},
    SettingSpec{VEKK4_CMD_WHITE_CLIP, 0, 255, 200},
    SettingSpec{VEKK4_CMD_BLACK_LEVEL, 0, 255, 32},
    SettingSpec{VEKK4_CMD_MANUAL_GAIN_LEVEL, 0, 255, 64},
    SettingSpec{VEKK4_CMD_SHUTTER_MODE, 0, 1, 0},
    SettingSpec{VEKK4_CMD_PROGRAMMABLE_EXPOSURE, 0, 1023, 0},
    SettingSpec{VEKK4_CMD_GAIN_CONTROL, 0, 1, 0},
    SettingSpec{VEKK4_CMD_HD_SYNCHRONOUS, 0, 1, 0},
    SettingSpec{VEKK4_CMD_SYNC_SIGNAL_OUTPUT, 0, 1, 0},
    SettingSpec{VEKK4_CMD_PIXEL_CLOCK_OUT, 0, 1, 0},
    SettingSpec{VEKK4_CMD_BINNING, 0, 3, 0},
};

// The row of a setting, or null when the code or mnemonic names no setting.
const SettingSpec* FindSetting(CameraCommand code);
const SettingSpec* FindSetting(std::string_view mnemonic);

// The command of a mnemonic ("EA" gives the settable code 18), if any.
std::optional<CameraCommand> CommandOfMnemonic(std::string_view mnemonic);

// A decimal number as the host writes it: an optional minus sign and digits, nothing
// else, within int.
std::optional<int> ParseDecimal(std::string_view text);

// What the camera holds in one settings area (and as its current settings).
class Settings {
public:
    // The factory values of kSettingSpecs.
    Settings();

    // Throw std::invalid_argument when the code names no setting, or (Set) the value
    // lies outside its range.
    int Get(CameraCommand code) const;
    void Set(CameraCommand code, int value);

    // Applies "SH=3": throws std::invalid_argument naming what is wrong.
    void Assign(std::string_view assignment);

    bool operator==(const Settings&) const = default;

private:
    std::array<int, kSettingSpecs.size()> values_{};
};

// What the camera keeps across power cycles.
struct StoredState {
    std::array<Settings, kAreaCount> areas{};
    int powerUpArea = 0;  // the area loaded at power-up, answered to "EA?"
    std::string userId;

    bool operator==(const StoredState&) const = default;
};

struct CameraIdentity {
    int firmwareVersion = kIdentityFirmwareVersion;
    std::string cameraId = "K4-0000001";
    std::string modelName = "RM-K4";

    bool operator==(const CameraIdentity&) const = default;
};

// The shape of a received line: a query has "?" as its third byte, a set "=".
enum class LineKind { kQuery, kSet, kOther };
LineKind ClassifyLine(std::string_view line);

// Whether "UD=" takes the text: at most kMaxUserIdLength printable ASCII characters.
bool IsAcceptableUserId(std::string_view text);

class CameraModel {
public:
    // A camera just powered up: every area holds `factorySettings`, the power-up area
    // is 0, the user ID is empty.
    CameraModel() : CameraModel(CameraIdentity{}) {}
    explicit CameraModel(CameraIdentity identity, Settings factorySettings = {});

    // The reply to one received line given without its CR LF, with CR LF; nothing for
    // a line that is no command (no "?" or "=" as third byte) and, below firmware 131,
    // for ID, MD and UD. Queries answer "SH=5\r\n"; sets answer kCompleteReply when
    // taken, kRefusalReply otherwise, and so does an unknown command.
    std::optional<std::string> Handle(std::string_view line);

    // Loads the power-up area into the current settings, as the camera does when it
    // is switched on; "SA?" and "LD?" then answer that area.
    void PowerUp();

    Settings& Current() { return current_; }
    const Settings& Current() const { return current_; }
    // Throw std::out_of_range outside 0..3.
    Settings& Area(int area) { return stored_.areas.at(static_cast<std::size_t>(area)); }
    const Settings& Area(int area) const {
        return stored_.areas.at(static_cast<std::size_t>(area));
    }

    const StoredState& Stored() const { return stored_; }
    // Throws std::invalid_argument for a power-up area outside 0..3 or a user ID with
    // CR or LF; the current settings stay as they are (see PowerUp).
    void RestoreStored(StoredState stored);

    int PowerUpArea() const { return stored_.powerUpArea; }
    void SetPowerUpArea(int area);  // throws std::invalid_argument outside 0..3
    // The area that "SA?" and "LD?" answer: the last one stored or loaded.
    int LastArea() const { return lastArea_; }

    // Any text without CR or LF, longer ones too, so that tests can exercise a host's
    // limits; "UD=" itself stores only what IsAcceptableUserId accepts.
    const std::string& UserId() const { return stored_.userId; }
    void SetUserId(std::string userId);

    const CameraIdentity& Identity() const { return identity_; }
    void SetIdentity(CameraIdentity identity);  // texts without CR or LF
    bool KnowsIdentityCommands() const;

private:
    std::string Query(CameraCommand code) const;
    std::string Set(CameraCommand code, std::string_view valueText);
    std::string SelectArea(CameraCommand code, int area);

    CameraIdentity identity_;
    StoredState stored_;
    Settings current_;
    int lastArea_ = 0;
};

}  // namespace k4sim
