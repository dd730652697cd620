#include "module/XVekK4Module.h"

#include "control/CXVekCamCtrl.h"

namespace xvekk4 {

std::unique_ptr<automation::ControlBase> CreateControl(automation::PromptService& prompts) {
    return std::make_unique<CXVekCamCtrl>(prompts);
}

}  // namespace xvekk4
