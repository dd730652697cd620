// What the About page (dialog template 100) shows and allows, as data and pure rules
// (its controls are those of resources::about_page): the user ID rules by firmware version, the
// user ID text to save, the help documents of a directory and the web addresses the link label
// opens.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui::about {

// The profile entries of the page.
inline constexpr std::string_view kSection = "About";
inline constexpr std::string_view kCameraIDKey = "Camera ID";
inline constexpr std::string_view kModelNameKey = "Model Name";
inline constexpr std::string_view kUserIDKey = "User ID";

// The edit field takes at most this many characters from the keyboard.
inline constexpr int kMaxUserIdLength = 16;
// Cameras with an older firmware know no camera ID, model name or user ID.
inline constexpr int kIdentityFirmwareVersion = 131;
constexpr bool HasIdentity(int firmwareVersion) noexcept {
    return firmwareVersion >= kIdentityFirmwareVersion;
}

enum class UserIdMode : int { kNone = -1, kProtect = 0, kEdit = 1 };

// The user ID controls: field 280, "Save User ID" and the two radio buttons.
struct UserIdControls {
    bool fieldReadOnly = false;
    bool fieldEnabled = true;
    bool saveEnabled = true;
    bool protectEnabled = true;
    bool editEnabled = true;
};

// The mode's own effect: the field is read-only exactly in protect mode, and "Save
// User ID" enabled exactly in edit mode.
void ApplyUserIdMode(UserIdControls& controls, UserIdMode mode) noexcept;
// After a user ID was shown, for a camera on line: with the firmware that knows a user
// ID both modes are offered (and saving in edit mode); with an older one nothing can
// be changed.
void ApplyFirmwareRules(UserIdControls& controls, UserIdMode mode, int firmwareVersion) noexcept;
// Every user ID control off: what an older camera leaves after a save was tried.
void DisableUserIdEditing(UserIdControls& controls) noexcept;

// The text that "Save User ID" sends: without its leading white space; trailing white
// space stays. None when nothing is left to send (an empty or a blank text).
std::optional<std::string> UserIdToSave(std::string_view text);

// The names of the ordinary files of `directory` whose name ends in ".pdf" (in any
// letter case, as the original platform matches "*.pdf"), sorted without regard to
// case. An unreadable or missing directory gives none.
std::vector<std::string> ListHelpDocuments(const std::filesystem::path& directory);

// Whether the link label may open `address`: an absolute http or https address with a
// host, and nothing that a shell or the desktop could take for a command or a file.
bool IsOpenableWebAddress(std::string_view address);

}  // namespace ui::about
