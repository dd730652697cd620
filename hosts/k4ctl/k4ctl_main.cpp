#include <iostream>
#include <memory>
#include <string_view>

#include <QApplication>

#include "control/XVekK4Guids.h"
#include "hosts/activation/ControlActivation.h"
#include "hosts/k4ctl/Display.h"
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

// The Qt Widgets application of the control's windows, on the offscreen platform when
// there is no display.
class QtWindowApplication final : public k4ctl::WindowApplication {
public:
    QtWindowApplication(int& argc, char** argv) : application_(argc, argv) {
        QCoreApplication::setApplicationName("k4ctl");
    }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

private:
    QApplication application_;
};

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
         .windowApplication = [](int& count,
                                 char** arguments) -> std::unique_ptr<k4ctl::WindowApplication> {
             k4ctl::UseOffscreenWithoutDisplay();
             return std::make_unique<QtWindowApplication>(count, arguments);
         }},
        [] { return k4host::DescribeServingModule(xvekk4::kControlProgId); });
}
