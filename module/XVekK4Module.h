// The XVekK4 control module as hosts reach it.
#pragma once

#include <memory>

#include "platform/automation/ControlBase.h"
#include "platform/automation/PromptService.h"

namespace xvekk4 {

// Creates the XVekK4 control as its class factory does. `prompts` shows the control's
// message boxes and questions and must outlive the control. The host owns the
// control; destroying it closes the camera's port and writes nothing to the profile.
std::unique_ptr<automation::ControlBase> CreateControl(automation::PromptService& prompts);

}  // namespace xvekk4
