#include <iostream>
#include <memory>
#include <string_view>

#include <QApplication>

#include "control/XVekK4Guids.h"
#include "hosts/activation/ControlActivation.h"
#include "hosts/k4ctl/Program.h"
#include "platform/automation/DesktopService.h"

namespace {

// A script has no one to read a document: the control's windows open none.
class NoDesktop final : public automation::DesktopService {
public:
    bool OpenDocument(std::string_view) override { return false; }
    bool OpenAddress(std::string_view) override { return false; }
};

// The control through its ProgID and the registered module's class factory; with a
// desktop service, the full control with its windows.
std::unique_ptr<automation::ControlBase> CreateByProgId(automation::PromptService& prompts,
                                                        automation::DesktopService* desktop) {
    return k4host::CreateControlByProgId(
        xvekk4::kControlProgId, {.prompts = prompts, .desktop = desktop}, "k4ctl", std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    NoDesktop desktop;
    return k4ctl::Main(
        argc, argv,
        {.windowless =
             [](automation::PromptService& prompts) { return CreateByProgId(prompts, nullptr); },
         .withWindows =
             [&desktop](automation::PromptService& prompts) {
                 return CreateByProgId(prompts, &desktop);
             },
         .windowApplication =
             [](int& count, char** arguments) {
                 return std::unique_ptr<QCoreApplication>(
                     std::make_unique<QApplication>(count, arguments));
             }},
        [] { return k4host::DescribeServingModule(xvekk4::kControlProgId); });
}
