// Inside the module: the user interface that the full control gets, shared by
// CreateControlWithWindows and the control's class factory.
#pragma once

#include "control/CXVekCamCtrl.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"

namespace xvekk4 {

// Gives `control` its tool windows, pages and toolbar panel; `prompts` and `desktop`
// must outlive it.
void AttachUserInterface(CXVekCamCtrl& control, automation::PromptService& prompts,
                         automation::DesktopService& desktop);

}  // namespace xvekk4
