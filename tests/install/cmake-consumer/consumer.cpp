// Opens COM1 through the C library, then through the control, and prints what each read.
#include <cstdio>

#include "VekK4Comm.h"
#include "module/XVekK4Module.h"
#include "platform/automation/ConsolePrompts.h"

int main() {
    int shutter = -1;
    // The query runs only if the port opened, because || stops at the first nonzero status. Either
    // failure gives the same message and exit code 1.
    if (VekK4InitComm(1) != 0 || VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &shutter) != 0) {
        std::puts("VekK4Comm: no camera on COM1");
        return 1;
    }
    // The C library's session on port 1 ends before the control is given the same port number
    // below.
    VekK4ExitComm(1);
    std::printf("VekK4Comm: shutter speed %d\n", shutter);

    automation::ConsolePrompts prompts([](const automation::PromptRecord&) {},
                                       automation::Answer::kNo);
    const auto control = xvekk4::CreateControl(prompts);
    control->Invoke("ComPort", automation::InvokeKind::kPropertyPut, {std::int32_t{1}});
    const bool online = control->Invoke("GetIsOnline", automation::InvokeKind::kMethod).ToBool();
    std::printf("XVekK4: online %s\n", online ? "yes" : "no");
    return online ? 0 : 1;
}
