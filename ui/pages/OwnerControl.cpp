#include "ui/pages/OwnerControl.h"

#include "platform/profile/PrivateProfile.h"

namespace ui {

using automation::Argument;
using automation::InvokeKind;
using automation::Variant;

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

std::pair<int, int> OwnerControl::MinMax(automation::DispId method) const {
    Variant min{std::int16_t{0}};
    Variant max{std::int16_t{0}};
    Call(method, {Argument::ByRef(min), Argument::ByRef(max)});
    return {min.ToI2(), max.ToI2()};
}

}  // namespace ui
