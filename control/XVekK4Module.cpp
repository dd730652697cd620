/*
 * Creates the control behind its base type; the caller owns it.
 */
#include "XVekK4Module.h"

#include "CXVekCamCtrl.h"

namespace xvekk4 {

std::unique_ptr<automation::ControlBase> CreateControl(automation::PromptService& prompts) {
    return std::make_unique<CXVekCamCtrl>(prompts);
}

}  // namespace xvekk4
