// k4ctl: the command-line automation host of the XVekK4 camera control.
#include <memory>

#include <QApplication>

#include "hosts/k4ctl/Program.h"
#include "module/XVekK4Module.h"

int main(int argc, char** argv) {
    return k4ctl::Main(argc, argv,
                       {.windowless = xvekk4::CreateControl,
                        .withWindows = xvekk4::CreateControl,
                        .windowApplication = [](int& count, char** arguments) {
                            return std::unique_ptr<QCoreApplication>(
                                std::make_unique<QApplication>(count, arguments));
                        }});
}
