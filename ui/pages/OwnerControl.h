// A page's calls on its owning control, and the one way a page shows what went wrong.
//
// Every operator action becomes one property or method call through Invoke, by DISPID,
// as a host would make it. The calls raise what the control raises; an action that
// the operator started runs inside ShowingErrors, which turns an error raised by the
// control (an automation error) or by the file system into a message box with the
// error's text, captioned with the module's name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/ControlBase.h"
#include "platform/automation/PromptService.h"

namespace ui {

// The minimum and maximum of a GetMinMax method; empty (max below min) when the
// method reported a failure.
struct MinMaxRange {
    int min = 0;
    int max = -1;
    bool empty() const noexcept { return max < min; }
    friend bool operator==(const MinMaxRange&, const MinMaxRange&) = default;
};

class OwnerControl {
public:
    // Both outlive every page that calls through this.
    OwnerControl(automation::ControlBase& control, automation::PromptService& prompts) noexcept
        : control_(&control), prompts_(&prompts) {}

    automation::Variant Get(automation::DispId property) const;
    void Put(automation::DispId property, automation::Variant value) const;
    automation::Variant Call(automation::DispId method,
                             const std::vector<automation::Argument>& args = {}) const;
    // A GetMinMax method's range; empty when its result code is not 0.
    MinMaxRange MinMax(automation::DispId getMinMax) const;
    // A GetValid method's text for `index`; empty when its result code is not 0.
    std::string OptionText(automation::DispId getValid, int index) const;

    // Runs an operator's action. An automation error or a file-system error that it
    // raises reaches the operator as a message box with the error's text; the action
    // ends there. True when it raised none.
    bool ShowingErrors(const std::function<void()>& action) const;
    // Runs a step whose failure the page passes over (its start-up, a value that the
    // property may refuse): the same errors end the step without a word. True when it
    // raised none.
    bool IgnoringErrors(const std::function<void()>& action) const;

    automation::PromptService& prompts() const noexcept { return *prompts_; }
    // The caption of the page's message boxes: the module's name.
    std::string_view applicationName() const noexcept { return control_->moduleName(); }

private:
    automation::ControlBase* control_;
    automation::PromptService* prompts_;
};

}  // namespace ui
