// k4ctl of a build without windows (Windows, or Linux without Qt): the control is
// linked in and created without its windows, and there is no --windows.
#include <memory>

#include "control/CXVekCamCtrl.h"
#include "hosts/k4ctl/Program.h"

int main(int argc, char** argv) {
    return k4ctl::Main(
        argc, argv,
        {.windowless =
             [](automation::PromptService& prompts) -> std::unique_ptr<automation::ControlBase> {
            return std::make_unique<xvekk4::CXVekCamCtrl>(prompts);
        }});
}
