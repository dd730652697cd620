// A page's calls on its owning control: every operator action becomes one property
// or method call through Invoke, by DISPID, as a host would make it.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/ControlBase.h"

namespace ui {

class OwnerControl {
public:
    explicit OwnerControl(automation::ControlBase& control) noexcept : control_(&control) {}

    automation::Variant Get(automation::DispId property) const;
    void Put(automation::DispId property, automation::Variant value) const;
    automation::Variant Call(automation::DispId method,
                             const std::vector<automation::Argument>& args = {}) const;
    // The minimum and maximum of a GetMinMax method.
    std::pair<int, int> MinMax(automation::DispId method) const;

    // The caption of the page's message boxes: the module's name.
    std::string_view applicationName() const noexcept { return control_->moduleName(); }

private:
    automation::ControlBase* control_;
};

}  // namespace ui
