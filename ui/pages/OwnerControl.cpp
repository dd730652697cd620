#include "ui/pages/OwnerControl.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/automation/AutomationError.h"
#include "platform/file/FileError.h"
#include "platform/profile/PrivateProfile.h"

namespace ui {

using automation::Argument;
using automation::InvokeKind;
using automation::Variant;

namespace {

// Runs `action`; the text of an error that it raised and that a page shows, else none.
std::optional<std::string> ErrorOf(const std::function<void()>& action) {
    try {
        action();
        return std::nullopt;
    } catch (const automation::AutomationError& error) {
        return std::string(error.description());
    } catch (const platform::FileError& error) {
        // Names the file and the reason: cannot write "/data/log.txt": Permission denied
        return std::string(error.what());
    }
}

}  // namespace

Variant OwnerControl::Get(automation::DispId property) const {
    return control_->Invoke(property, InvokeKind::kPropertyGet);
}

void OwnerControl::Put(automation::DispId property, Variant value) const {
    // The profile entries that the call writes follow its exchange with the camera, in
    // one replacement, so that the operator's step reaches the wire first.
    const platform::profile::ProfileWriteBatch profileWrites;
    control_->Invoke(property, InvokeKind::kPropertyPut, {Argument(std::move(value))});
}

Variant OwnerControl::Call(automation::DispId method, const std::vector<Argument>& args) const {
    const platform::profile::ProfileWriteBatch profileWrites;  // as for Put
    return control_->Invoke(method, InvokeKind::kMethod, args);
}

MinMaxRange OwnerControl::MinMax(automation::DispId getMinMax) const {
    Variant min{std::int16_t{0}};
    Variant max{std::int16_t{0}};
    if (Call(getMinMax, {Argument::ByRef(min), Argument::ByRef(max)}).ToI4() != 0) return {};
    return {min.ToI4(), max.ToI4()};
}

std::string OwnerControl::OptionText(automation::DispId getValid, int index) const {
    Variant text{std::string()};
    const Variant result = Call(getValid, {Argument(std::int16_t(index)), Argument::ByRef(text)});
    return result.ToI4() == 0 ? text.ToBstr() : std::string();
}

bool OwnerControl::ShowingErrors(const std::function<void()>& action) const {
    const std::optional<std::string> error = ErrorOf(action);
    if (error) prompts_->ShowMessage(*error, applicationName());
    return !error;
}

bool OwnerControl::IgnoringErrors(const std::function<void()>& action) const {
    return !ErrorOf(action);
}

}  // namespace ui
