// The control's class factory with a desktop service makes the full control, whose
// window the module then creates, as an operator's program asks for it.
#include <QApplication>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

#include "control/XVekK4Guids.h"
#include "module/ClassFactory.h"
#include "module/XVekK4Module.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/ScriptedPrompts.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(ClassFactory, WithADesktopServiceMakesTheControlWithItsWindows) {
    // QApplication takes argc by reference and keeps using argv, so both must outlive it; static
    // storage ensures that.
    static int argc = 1;
    static char name[] = "module_factory_windows_tests";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first. The test then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const k4test::IsolatedEnvironment environment;
    automation::ScriptedPrompts prompts;
    automation::RecordingDesktop desktop;
    QWidget host;

    void* object = nullptr;
    ASSERT_EQ(DllGetClassObject(&xvekk4::kClsidXVekK4, &xvekk4::kIidClassFactory, &object),
              automation::kSOk);
    auto& factory = *static_cast<xvekk4::ClassFactory*>(object);
    std::unique_ptr<automation::ControlBase> windowless;
    std::unique_ptr<automation::ControlBase> full;
    ASSERT_EQ(factory.CreateInstance({.prompts = prompts}, windowless), automation::kSOk);
    // The two requests differ only in the desktop service, which alone decides whether the window
    // call below returns null.
    ASSERT_EQ(factory.CreateInstance({.prompts = prompts, .desktop = &desktop}, full),
              automation::kSOk);
    EXPECT_EQ(xvekk4::CreateControlWindow(*windowless, &host), nullptr);
    // Declared after host, so it is destroyed first and leaves the host's list of children;
    // otherwise the host would delete the window and this pointer would delete it again.
    const std::unique_ptr<QWidget> window(xvekk4::CreateControlWindow(*full, &host));
    EXPECT_NE(window, nullptr);
}

}  // namespace
