// The two ways the module creates its control: without user interface (no window to
// make, nothing connected) and with it (a window with its toolbar panel).
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "module/XVekK4Module.h"
#include "platform/automation/ScriptedPrompts.h"
#include "tests/support/TestEnvironment.h"

namespace k4test {
namespace {

TEST(ModuleTest, ControlWithoutAndWithItsUserInterface) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "module_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    IsolatedEnvironment env;
    automation::ScriptedPrompts prompts;
    automation::RecordingDesktop desktop;
    QWidget host;

    const auto bare = xvekk4::CreateControl(prompts);
    EXPECT_EQ(xvekk4::CreateControlWindow(*bare, &host), nullptr) << "no user interface";

    const auto full = xvekk4::CreateControlWithWindows(prompts, desktop);
    QWidget* window = xvekk4::CreateControlWindow(*full, &host);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &host);
    EXPECT_EQ(window->size(), QSize(175, 30));
    EXPECT_FALSE(window->children().isEmpty()) << "the toolbar panel";
    delete window;
}

}  // namespace
}  // namespace k4test
