/*
 * Answers a host's command lines from state held in memory. Handle sorts a line by its third byte,
 * looks up its two-letter mnemonic and passes it to Query or Set, which build the whole reply with
 * its CR LF. Settings change in the current set; SelectArea copies that set to or from a stored
 * area, and PowerUp reloads it from the power-up area. Bad values in a line are answered with a
 * refusal, while bad arguments to the public setters throw.
 */
#include "sim/CameraModel.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace k4sim {
namespace {

std::string_view MnemonicOf(CameraCommand code) {
    return VekK4CommandMnemonic(code);
}

bool IsArea(int area) {
    return area >= 0 && area < kAreaCount;
}

bool IsIdentityCommand(CameraCommand code) {
    return code == VEKK4_CMD_CAMERA_ID || code == VEKK4_CMD_MODEL_NAME || code == VEKK4_CMD_USER_ID;
}

std::string ValueReply(CameraCommand code, std::string_view valueText) {
    std::string reply(MnemonicOf(code));
    reply += '=';
    reply += valueText;
    reply += "\r\n";
    return reply;
}

std::string ValueReply(CameraCommand code, int value) {
    return ValueReply(code, std::to_string(value));
}

std::string Complete() {
    return std::string(kCompleteReply);
}
std::string Refusal() {
    return std::string(kRefusalReply);
}

std::string RangeText(const SettingSpec& spec) {
    return std::string(MnemonicOf(spec.code)) + " takes " + std::to_string(spec.minValue) + ".." +
           std::to_string(spec.maxValue);
}

// A CR or LF inside one of these texts would end the reply line early, and the host would take the
// rest for another line.
void RequireLineSafe(std::string_view text, const char* what) {
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        throw std::invalid_argument(std::string(what) + " must not contain CR or LF");
    }
}

}  // namespace

// The pointer leads into kSettingSpecs itself, not to a copy; Settings subtracts the table's start
// from it to get the row index.
const SettingSpec* FindSetting(CameraCommand code) {
    const auto* row = std::find_if(kSettingSpecs.begin(), kSettingSpecs.end(),
                                   [code](const SettingSpec& spec) { return spec.code == code; });
    return row == kSettingSpecs.end() ? nullptr : row;
}

const SettingSpec* FindSetting(std::string_view mnemonic) {
    const auto code = CommandOfMnemonic(mnemonic);
    return code ? FindSetting(*code) : nullptr;
}

std::optional<CameraCommand> CommandOfMnemonic(std::string_view mnemonic) {
    // Codes are tried upwards from 0, so where two codes share a mnemonic the lower one wins.
    for (int code = 0; code < VEKK4_CMD_COUNT; ++code) {
        if (mnemonic == VekK4CommandMnemonic(code)) return static_cast<CameraCommand>(code);
    }
    return std::nullopt;
}

std::optional<int> ParseDecimal(std::string_view text) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and stops at the first character that does not fit, so `stop`
    // must reach the end: "12x" stops at 'x' and is rejected. A number too large for int comes
    // back as an error.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

// values_ runs parallel to kSettingSpecs: element i holds the value of row i. Get and Set index it
// the same way.
Settings::Settings() {
    std::transform(kSettingSpecs.begin(), kSettingSpecs.end(), values_.begin(),
                   [](const SettingSpec& spec) { return spec.factoryValue; });
}

int Settings::Get(CameraCommand code) const {
    const SettingSpec* spec = FindSetting(code);
    if (spec == nullptr)
        throw std::invalid_argument("code " + std::to_string(code) + " is no setting");
    // The distance from the table's first row is the index: VEKK4_CMD_SHUTTER_SPEED is the fourth
    // row, so its value is values_[3].
    return values_[static_cast<std::size_t>(spec - kSettingSpecs.data())];
}

void Settings::Set(CameraCommand code, int value) {
    const SettingSpec* spec = FindSetting(code);
    if (spec == nullptr)
        throw std::invalid_argument("code " + std::to_string(code) + " is no setting");
    // Both limits are allowed values. The check comes before the write, so a rejected value leaves
    // the old one in place.
    if (value < spec->minValue || value > spec->maxValue) {
        throw std::invalid_argument(RangeText(*spec) + ", not " + std::to_string(value));
    }
    values_[static_cast<std::size_t>(spec - kSettingSpecs.data())] = value;
}

void Settings::Assign(std::string_view assignment) {
    const auto equals = assignment.find('=');
    // Without '=' `equals` is npos and the mnemonic is the whole text. "SH" is thus found as a
    // setting and rejected further down for its missing number, not as an unknown name.
    const std::string_view mnemonic = assignment.substr(0, equals);
    const SettingSpec* spec = FindSetting(mnemonic);
    if (spec == nullptr) {
        throw std::invalid_argument("\"" + std::string(mnemonic) + "\" is no setting");
    }
    const auto value = equals == std::string_view::npos
                           ? std::nullopt
                           : ParseDecimal(assignment.substr(equals + 1));
    if (!value) throw std::invalid_argument("\"" + std::string(assignment) + "\" needs a number");
    Set(spec->code, *value);
}

LineKind ClassifyLine(std::string_view line) {
    // Two bytes of mnemonic and the '?' or '=' make three, the least a command can have; this also
    // keeps line[2] in bounds.
    if (line.size() < 3) return LineKind::kOther;
    if (line[2] == '?') return LineKind::kQuery;
    if (line[2] == '=') return LineKind::kSet;
    return LineKind::kOther;
}

bool IsAcceptableUserId(std::string_view text) {
    // The empty text passes, so "UD=" clears the user ID. Bytes from 0x80 up fail whether char is
    // signed or not: as negative numbers they lie below 0x20, as positive ones above 0x7e.
    return text.size() <= kMaxUserIdLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

CameraModel::CameraModel(CameraIdentity identity, Settings factorySettings) {
    SetIdentity(std::move(identity));
    // The areas have to be filled before PowerUp, which copies the power-up area into the current
    // settings.
    stored_.areas.fill(factorySettings);
    PowerUp();
}

std::optional<std::string> CameraModel::Handle(std::string_view line) {
    // A line that is no command (for instance our own reply, echoed by a host port
    // still in cooked mode) gets no answer, so such a host cannot start an endless
    // exchange of refusals.
    const LineKind kind = ClassifyLine(line);
    if (kind == LineKind::kOther) return std::nullopt;
    const auto code = CommandOfMnemonic(line.substr(0, 2));
    if (!code) return Refusal();
    // Tested before queries and sets part ways, so older firmware stays silent on both, where an
    // unknown mnemonic gets a refusal.
    if (IsIdentityCommand(*code) && !KnowsIdentityCommands()) return std::nullopt;
    // A query ends at its '?': "SH?" is answered, "SH?5" refused.
    if (kind == LineKind::kQuery) return line.size() == 3 ? Query(*code) : Refusal();
    return Set(*code, line.substr(3));
}

// A command that is not a row of kSettingSpecs needs its own case here, because Settings::Get
// throws for it in the default branch.
std::string CameraModel::Query(CameraCommand code) const {
    switch (code) {
        case VEKK4_CMD_STORE_SETTINGS:
        case VEKK4_CMD_LOAD_SETTINGS:
            return ValueReply(code, lastArea_);
        case VEKK4_CMD_EEPROM_AREA:
            return ValueReply(code, stored_.powerUpArea);
        case VEKK4_CMD_FIRMWARE_VERSION:
            return ValueReply(code, identity_.firmwareVersion);
        case VEKK4_CMD_CAMERA_ID:
            return ValueReply(code, std::string_view(identity_.cameraId));
        case VEKK4_CMD_MODEL_NAME:
            return ValueReply(code, std::string_view(identity_.modelName));
        case VEKK4_CMD_USER_ID:
            return ValueReply(code, std::string_view(stored_.userId));
        default:
            return ValueReply(code, current_.Get(code));
    }
}

std::string CameraModel::Set(CameraCommand code, std::string_view valueText) {
    // Handled ahead of ParseDecimal because a user ID is text: "UD=007" keeps its zeros.
    if (code == VEKK4_CMD_USER_ID) {
        if (!IsAcceptableUserId(valueText)) return Refusal();
        stored_.userId = valueText;
        return Complete();
    }
    const auto value = ParseDecimal(valueText);
    if (!value) return Refusal();
    switch (code) {
        case VEKK4_CMD_STORE_SETTINGS:
        case VEKK4_CMD_LOAD_SETTINGS:
            return SelectArea(code, *value);
        case VEKK4_CMD_EEPROM_AREA:
            if (!IsArea(*value)) return Refusal();
            // Only the choice for the next PowerUp changes; the current settings and lastArea_
            // stay as they are.
            stored_.powerUpArea = *value;
            return Complete();
        default: {
            // VN, ID and MD are no settings and end up refused here.
            const SettingSpec* spec = FindSetting(code);
            // Tests the range itself, since Settings::Set would throw where the host is to get a
            // refusal.
            if (spec == nullptr || *value < spec->minValue || *value > spec->maxValue) {
                return Refusal();
            }
            current_.Set(code, *value);
            return Complete();
        }
    }
}

// Storing copies the current settings into the area, loading copies the area over them. Either way
// lastArea_ follows, but only once the area is known to exist, so a refused command leaves the
// answers to "SA?" and "LD?" alone.
std::string CameraModel::SelectArea(CameraCommand code, int area) {
    if (!IsArea(area)) return Refusal();
    Settings& stored = Area(area);
    if (code == VEKK4_CMD_STORE_SETTINGS) {
        stored = current_;
    } else {
        current_ = stored;
    }
    lastArea_ = area;
    return Complete();
}

void CameraModel::PowerUp() {
    // Settings are copied by value, so later changes to current_ do not reach the area, and
    // changes that were not stored are lost here.
    current_ = Area(stored_.powerUpArea);
    lastArea_ = stored_.powerUpArea;
}

void CameraModel::RestoreStored(StoredState stored) {
    // Both checks come before the move, so a rejected state leaves the camera with the one it had.
    if (!IsArea(stored.powerUpArea)) throw std::invalid_argument("the power-up area takes 0..3");
    RequireLineSafe(stored.userId, "the user ID");
    stored_ = std::move(stored);
}

void CameraModel::SetPowerUpArea(int area) {
    if (!IsArea(area)) throw std::invalid_argument("the power-up area takes 0..3");
    stored_.powerUpArea = area;
}

void CameraModel::SetUserId(std::string userId) {
    RequireLineSafe(userId, "the user ID");
    stored_.userId = std::move(userId);
}

void CameraModel::SetIdentity(CameraIdentity identity) {
    // Both texts are checked before identity_ is touched, so a bad model name does not leave a
    // half-changed identity.
    RequireLineSafe(identity.cameraId, "the camera ID");
    RequireLineSafe(identity.modelName, "the model name");
    identity_ = std::move(identity);
}

bool CameraModel::KnowsIdentityCommands() const {
    return identity_.firmwareVersion >= kIdentityFirmwareVersion;
}

}  // namespace k4sim
