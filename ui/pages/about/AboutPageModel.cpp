/*
 * Keeps the page's state in one set of fields and pushes it to the window through Refresh. An
 * operator's action first pulls the window's values into the fields with ReadInput, then works
 * through the control. Texts that arrive through the Show operations are stored, shown and written
 * to the profile, in that order. Initialize has to run before a help file can be opened, because
 * it fills both the list and the directory that the opened path is joined from.
 */
#include "ui/pages/about/AboutPageModel.h"

#include <cstdint>
#include <utility>

#include "control/XVekK4TypeLib.h"
#include "platform/profile/PrivateProfile.h"
#include "resources/StringTable.h"
#include "ui/pages/PagePrompts.h"

namespace ui {

namespace dispid = xvekk4::dispid;
namespace profile = platform::profile;
using automation::Argument;
using automation::Variant;
using namespace about;

// Keeps `display` by reference, so it must outlive the model. Nothing is called on it here, which
// lets a window pass itself while it is still being constructed.
AboutPageModel::AboutPageModel(OwnerControl control, AboutDisplay& display,
                               std::function<void(const std::filesystem::path&)> openDocument)
    : control_(control), display_(display), openDocument_(std::move(openDocument)) {}

void AboutPageModel::Initialize(bool isVisibleFlag, const std::filesystem::path& workingDirectory) {
    // A new window starts with every user ID control enabled; the identity texts stay
    // as last shown.
    fields_.userIdControls = {};
    control_.Put(dispid::kShowAboutWnd, isVisibleFlag);

    workingDirectory_ = workingDirectory;
    fields_.helpFiles = ListHelpDocuments(workingDirectory);
    // Preselects the first document. With an empty list the index is -1, which OnOpenHelpFile
    // answers with a message.
    fields_.helpFile = fields_.helpFiles.empty() ? -1 : 0;
    // Shown before the camera is asked, so the help list is already there if a query below raises
    // an error and ends the initialisation.
    display_.Refresh();

    if (control_.Call(dispid::kGetIsOnline).ToBool()) {
        if (!HasIdentity(FirmwareVersion())) {
            fields_.userIdControls.saveEnabled = false;
            fields_.userIdControls.protectEnabled = false;
            fields_.userIdControls.editEnabled = false;
        } else {
            for (const auto& [method, show] :
                 {std::pair{dispid::kGetCameraID, &AboutPageModel::ShowCameraID},
                  std::pair{dispid::kGetModelName, &AboutPageModel::ShowModelName}}) {
                // The text comes back also when the query failed.
                Variant text{std::string()};
                control_.Call(method, {Argument::ByRef(text)});
                (this->*show)(text.ToBstr());
            }
            // Reading the property asks the camera and shows the ID through the hook.
            fields_.userIdText = control_.Get(dispid::kUserID).ToBstr();
        }
        display_.Refresh();
    }
    // Comes last because it overrides two flags from above: the field becomes read-only and saving
    // is disabled. It leaves the radio buttons' flags alone, so they stay disabled for a camera
    // with firmware 130, say.
    SetUserIDEditMode(UserIdMode::kProtect);
}

int AboutPageModel::FirmwareVersion() {
    return control_.Call(dispid::kGetFirmwareVersion).ToI2();
}

// ---- Display operations.

void AboutPageModel::ShowOnlineState(bool online) {
    fields_.online = online;
    display_.Refresh();
}

// Refreshes twice when on line: at once with the new text, then again after the firmware query has
// settled which controls are enabled. Off line the controls keep their state.
void AboutPageModel::ShowUserID(const std::string& userId) {
    fields_.userIdText = userId;
    display_.Refresh();
    // The result is dropped: a write that reports failure does not keep the firmware rules below
    // from being applied.
    static_cast<void>(profile::WriteProfileString(kSection, kUserIDKey, userId));
    if (!control_.Call(dispid::kGetIsOnline).ToBool()) return;
    ApplyFirmwareRules(fields_.userIdControls, fields_.userIdMode, FirmwareVersion());
    display_.Refresh();
}

void AboutPageModel::ShowCameraID(const std::string& cameraId) {
    fields_.cameraIdText = cameraId;
    display_.Refresh();
    static_cast<void>(profile::WriteProfileString(kSection, kCameraIDKey, cameraId));
}

void AboutPageModel::ShowModelName(const std::string& modelName) {
    fields_.modelNameText = modelName;
    display_.Refresh();
    static_cast<void>(profile::WriteProfileString(kSection, kModelNameKey, modelName));
}

// The mode is stored as well as applied, because ShowUserID later passes the stored mode to
// ApplyFirmwareRules.
void AboutPageModel::SetUserIDEditMode(UserIdMode mode) {
    fields_.userIdMode = mode;
    ApplyUserIdMode(fields_.userIdControls, mode);
    display_.Refresh();
}

// ---- Actions.

void AboutPageModel::ReadInput() {
    // Takes over only what the operator can change. This has to precede a Refresh within an
    // action, which would put the old field values back over the operator's input.
    AboutInput input = display_.ReadInput();
    fields_.userIdText = std::move(input.userIdText);
    fields_.userIdMode = input.userIdMode;
    fields_.alwaysOnTop = input.alwaysOnTop;
    fields_.helpFile = input.helpFile;
}

// Each check can end the action: a blank text brings a message before the camera is asked, an
// off-line camera ends it silently, and old firmware clears the text and disables the controls.
// Only a text that passes all three is put to the property.
void AboutPageModel::OnSaveUserID() {
    control_.ShowingErrors([this] {
        ReadInput();
        // A text of blanks only is as empty as no text: saving it would clear the ID.
        const std::optional<std::string> text = UserIdToSave(fields_.userIdText);
        if (!text) {
            control_.prompts().ShowMessage(resources::LoadString(resources::StringId::kUserIdEmpty),
                                           control_.applicationName());
            return;
        }
        if (!control_.Call(dispid::kGetIsOnline).ToBool()) return;
        if (!HasIdentity(FirmwareVersion())) {
            fields_.userIdText.clear();
            DisableUserIdEditing(fields_.userIdControls);
            display_.Refresh();
            return;
        }
        control_.Put(dispid::kUserID, *text);
    });
}

void AboutPageModel::OnOpenHelpFile() {
    control_.ShowingErrors([this] {
        ReadInput();
        // Rejects -1 and an index past the end, so the element access below stays in range: with
        // three files, 0 to 2 pass and 3 does not.
        if (fields_.helpFile < 0 ||
            static_cast<std::size_t>(fields_.helpFile) >= fields_.helpFiles.size()) {
            control_.prompts().ShowMessage(
                resources::LoadString(resources::StringId::kNoHelpFileSelected),
                control_.applicationName());
            return;
        }
        // Only a listed name is opened, and only from the directory it was found in.
        openDocument_(workingDirectory_ /
                      fields_.helpFiles[static_cast<std::size_t>(fields_.helpFile)]);
    });
}

void AboutPageModel::OnAlwaysOnTop() {
    control_.ShowingErrors([this] {
        ReadInput();
        const bool alwaysOnTop = fields_.alwaysOnTop;
        const automation::WaitCursor waiting(control_.prompts());
        // Re-creates this page's window: nothing of the page is touched afterwards.
        control_.Call(dispid::kSetWindowPosTopBottom, {std::int32_t{alwaysOnTop ? 1 : 0}});
    });
}

void AboutPageModel::RequestHide() {
    control_.ShowingErrors([this] { control_.Put(dispid::kShowAboutWnd, false); });
}

}  // namespace ui
