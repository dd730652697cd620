// k4ctl: the command-line automation host of the XVekK4 camera control.
#include <memory>
#include <string_view>

#include <QApplication>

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

}  // namespace

int main(int argc, char** argv) {
    NoDesktop desktop;
    return k4ctl::Main(argc, argv,
                       {.windowless = xvekk4::CreateControl,
                        .withWindows =
                            [&desktop](automation::PromptService& prompts) {
                                return xvekk4::CreateControlWithWindows(prompts, desktop);
                            },
                        .windowApplication =
                            [](int& count, char** arguments) {
                                return std::unique_ptr<QCoreApplication>(
                                    std::make_unique<QApplication>(count, arguments));
                            }});
}
