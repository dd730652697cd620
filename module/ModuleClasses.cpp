/*
 * Keeps the constant table of classes that registration walks in order and that a lookup searches
 * by class ID.
 */
#include "module/ModuleClasses.h"

#include <algorithm>

#include "control/XVekK4Guids.h"

namespace xvekk4 {
namespace {

constexpr ModuleClass kModuleClasses[] = {
    {kClsidXVekK4, ClassKind::kControl, kControlProgId, true,
     resources::StringId::kControlTypeName},
    {kClsidOlePropPage1, ClassKind::kPropertyPage, "XVEKK4.OlePropPage1.1", false,
     resources::StringId::kPropertyPageTypeName},
    {kClsidOlePropPage2, ClassKind::kPropertyPage, "XVekCam.COlePropPage2", false,
     resources::StringId::kSecondPropertyPageTypeName},
};

}  // namespace

std::span<const ModuleClass> ModuleClasses() noexcept {
    return kModuleClasses;
}

const ModuleClass* FindModuleClass(const automation::Guid& clsid) noexcept {
    // Only the class ID is compared, and the result points into the static table, so callers may
    // keep it but must not free it.
    const auto* found = std::ranges::find(kModuleClasses, clsid, &ModuleClass::clsid);
    return found == std::end(kModuleClasses) ? nullptr : found;
}

}  // namespace xvekk4
