// k4ctl: the command-line automation host of the XVekK4 camera control.
#include <iostream>

#include "control/XVekK4Guids.h"
#include "hosts/activation/ControlActivation.h"
#include "hosts/k4ctl/Program.h"

int main(int argc, char** argv) {
    const auto createControl = [](automation::PromptService& prompts) {
        return k4host::CreateControlByProgId(xvekk4::kControlProgId, {.prompts = prompts}, "k4ctl",
                                             std::cerr);
    };
    const auto moduleVersion = [] { return k4host::DescribeServingModule(xvekk4::kControlProgId); };
    return k4ctl::Main(argc, argv, createControl, moduleVersion);
}
