// The control without its windows, as the server's objects hold it. Apart from the
// system's headers, whose macros (CreateWindow, ...) would rename the control's members.
#include "control/CXVekCamCtrl.h"
#include "module/XVekK4Module.h"

namespace xvekk4 {

std::unique_ptr<automation::ControlBase> CreateControl(automation::PromptService& prompts) {
    return std::make_unique<CXVekCamCtrl>(prompts);
}

}  // namespace xvekk4
