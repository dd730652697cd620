#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>

#include <QCoreApplication>

#include "control/XVekK4Guids.h"
#include "hosts/activation/ControlActivation.h"
#include "hosts/k4ctl/Display.h"
#include "hosts/k4ctl/ExitStatus.h"
#include "hosts/k4ctl/Program.h"
#include "module/XVekK4Module.h"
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
    return k4host::CreateControlByProgId(xvekk4::kControlProgId,
                                         {.prompts = prompts, .desktop = desktop}, "k4ctl");
}

// The Qt Widgets application that the control's windows bring, on the offscreen
// platform when there is no display. k4ctl itself links only Qt Core.
class QtWindowApplication final : public k4ctl::WindowApplication {
public:
    explicit QtWindowApplication(std::unique_ptr<QCoreApplication> application)
        : application_(std::move(application)) {
        QCoreApplication::setApplicationName("k4ctl");
    }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

private:
    std::unique_ptr<QCoreApplication> application_;
};

// Without the control's windows there is no control with windows to create: the
// documented status of that.
std::unique_ptr<k4ctl::WindowApplication> CreateWindowApplication(int& argc, char** argv) {
    k4ctl::UseOffscreenWithoutDisplay();
    try {
        return std::make_unique<QtWindowApplication>(
            std::unique_ptr<QCoreApplication>(xvekk4::CreateWindowApplication(argc, argv)));
    } catch (const std::exception& error) {
        std::cerr << "k4ctl: " << error.what() << '\n' << std::flush;
        std::exit(static_cast<int>(k4ctl::ExitStatus::kNoControl));
    }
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
                 return CreateWindowApplication(count, arguments);
             }},
        [] { return k4host::DescribeServingModule(xvekk4::kControlProgId); });
}
