// k4tool's main window in-process on Qt's offscreen platform, against a simulated
// camera on COM1: where it stands, what the event list shows of a call, and what the
// call panel gives for a property, a method with out-parameters and an automation
// error.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "hosts/k4tool/CallPanel.h"
#include "hosts/k4tool/EventListPanel.h"
#include "hosts/k4tool/MainWindow.h"
#include "module/XVekK4Module.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/ScriptedPrompts.h"
#include "platform/profile/PrivateProfile.h"
#include "tests/support/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"
#include "ui/property/PropertyFrame.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using platform::profile::ControlProfileFile;
using platform::profile::GetPrivateProfileInt;
using platform::profile::GetPrivateProfileString;
using platform::profile::WritePrivateProfileString;

class K4toolWindow : public ::testing::Test {
protected:
    // The application comes from tests/ui/GuiEnvironment.cpp.
    // The window on the profile as it stands, shown and settled.
    k4tool::MainWindow& Open() {
        window_ = std::make_unique<k4tool::MainWindow>(
            [this](automation::PromptService& prompts) {
                return xvekk4::CreateControlWithWindows(prompts, desktop_);
            },
            prompts_, desktop_);
        window_->show();
        QApplication::processEvents();
        return *window_;
    }

    // Fills the fields in order, then gets (or calls) the member.
    QString Call(const QString& member, const QStringList& fields, bool put = false) {
        k4tool::CallPanel& panel = window_->callPanel();
        EXPECT_TRUE(panel.SelectMember(member)) << member.toStdString();
        for (int i = 0; i < fields.size(); ++i)
            panel.ArgumentField(i)->setText(fields[i]);
        put ? panel.Put() : panel.Get();
        return panel.ResultText();
    }

    k4test::IsolatedEnvironment environment_;
    k4test::SimulatedCameraOnPort camera_{environment_, 1};
    automation::ScriptedPrompts prompts_;
    automation::RecordingDesktop desktop_;
    std::unique_ptr<k4tool::MainWindow> window_;
};

// The visible top-level window titled `title`, if any.
QWidget* ShownWindow(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == title) return widget;
    }
    return nullptr;
}

TEST_F(K4toolWindow, StandsAtTheProfilePositionWithTheToolWindowsOfTheProfile) {
    const ControlProfileFile profile;
    ASSERT_TRUE(WritePrivateProfileString("Main", "TopLeftX", "250", profile));
    ASSERT_TRUE(WritePrivateProfileString("Main", "TopLeftY", "40", profile));
    ASSERT_TRUE(WritePrivateProfileString("About", "Is Visible", "1", profile));
    k4tool::MainWindow& window = Open();
    EXPECT_EQ(window.windowTitle(), "RM-K4 Camera Control Tool");
    EXPECT_EQ(window.geometry().topLeft(), QPoint(250, 40));
    // The control has its window inside the main window, which applied the show flags.
    ASSERT_NE(window.controlWindow(), nullptr);
    EXPECT_TRUE(window.isAncestorOf(window.controlWindow()));
    EXPECT_NE(ShownWindow("About"), nullptr);
    EXPECT_EQ(ShownWindow("Camera Control"), nullptr);

    window.setGeometry(QRect(QPoint(120, 70), window.size()));
    QApplication::processEvents();
    EXPECT_EQ(GetPrivateProfileInt("Main", "TopLeftX", 0, profile), 120);
    EXPECT_EQ(GetPrivateProfileInt("Main", "TopLeftY", 0, profile), 70);
}

// The container's "Properties" verb: the frame shows the show properties as they stand,
// and clearing "Communication" and OK hides that tool window.
TEST_F(K4toolWindow, PropertiesOpensTheFrameThatShowsAndHidesTheToolWindows) {
    const ControlProfileFile profile;
    ASSERT_TRUE(WritePrivateProfileString("Communication", "Is Visible", "1", profile));
    k4tool::MainWindow& window = Open();
    QApplication::processEvents();
    ASSERT_NE(ShownWindow("Communication"), nullptr);
    bool checkedWhenOpened = false;
    QTimer::singleShot(0, [&] {
        auto* frame = qobject_cast<ui::PropertyFrame*>(QApplication::activeModalWidget());
        ASSERT_NE(frame, nullptr);
        auto* communication = frame->findChild<QCheckBox*>("id261");
        ASSERT_NE(communication, nullptr);
        checkedWhenOpened = communication->isChecked();
        QTest::mouseClick(communication, Qt::LeftButton);
        frame->okButton()->click();
    });
    window.propertiesAction()->trigger();
    EXPECT_TRUE(checkedWhenOpened);
    EXPECT_EQ(ShownWindow("Communication"), nullptr);
    EXPECT_EQ(GetPrivateProfileString("Communication", "Is Visible", "", profile), "0");
}

TEST_F(K4toolWindow, AnEmptyProfilePutsItAt100And100WithoutWritingItsPosition) {
    k4tool::MainWindow& window = Open();
    EXPECT_EQ(window.geometry().topLeft(), QPoint(100, 100));
    window_.reset();
    EXPECT_EQ(GetPrivateProfileString("Main", "TopLeftX", "none", ControlProfileFile()), "none");
}

TEST_F(K4toolWindow, HelpOpensTheManualsContentsThroughTheDesktop) {
    k4tool::MainWindow& window = Open();
    QAction* manual = nullptr;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == "Operator's &Manual") manual = action;
    }
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->shortcut(), QKeySequence(QKeySequence::HelpContents));
    manual->trigger();
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_TRUE(desktop_.opened[0].starts_with("address file:///")) << desktop_.opened[0];
    EXPECT_TRUE(desktop_.opened[0].ends_with("/docs/manual/index.html")) << desktop_.opened[0];

    // F1 on the control's toolbar panel opens the contents once, not once for the panel
    // and once more for the host's menu.
    desktop_.opened.clear();
    QApplication::setActiveWindow(&window);
    ASSERT_NE(window.controlWindow(), nullptr);
    QWidget* panel = window.controlWindow()->findChild<QWidget*>();
    ASSERT_NE(panel, nullptr);
    panel->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_F1);
    EXPECT_EQ(desktop_.opened.size(), 1u) << ::testing::PrintToString(desktop_.opened);
}

TEST_F(K4toolWindow, ListsTheEventsOfACallUnderIt) {
    Open();
    Call("ComPort", {"1"}, true);
    Call("BlackLevel", {"100"}, true);
    const QStringList lines = window_->eventList().Lines();
    const auto call = lines.indexOf("BlackLevel := 100");
    ASSERT_GE(call, 0) << lines.join('\n').toStdString();
    ASSERT_GT(lines.size(), call + 1);
    EXPECT_EQ(lines[call + 1], "    event BlackLevelChanged (11)");
    EXPECT_TRUE(lines.contains("    event OnlineStatusChanged (1)"))
        << lines.join('\n').toStdString();
    const auto received = k4test::ReceivedLineBytes(camera_.camera());
    EXPECT_NE(std::find(received.begin(), received.end(), "SU=100\r\n"), received.end());
}

TEST_F(K4toolWindow, CallPanelShowsResultsOutParametersAndErrors) {
    Open();
    struct Case {
        QString member;
        QStringList fields;
        bool put;
        QString shown;
    };
    const Case cases[] = {
        {"BlackLevel", {"120"}, true, "BlackLevel := 120"},
        {"blacklevel", {}, false, "BlackLevel = 120"},
        {"GetMinMaxBlackLevel",
         {"_", "_"},
         false,
         "GetMinMaxBlackLevel(_, _) -> 0  [0, 255]\npMin = 0, pMax = 255"},
        // An out-parameter left empty at the end is missing: the control answers -1.
        {"GetMinMaxBlackLevel",
         {"_", ""},
         false,
         "GetMinMaxBlackLevel(_) -> -1  [0, missing]\npMin = 0, pMax = missing"},
        {"GetValidShutterSpeed",
         {"4", "_"},
         false,
         "GetValidShutterSpeed(4, _) -> 0  [\"1/250\"]\nShutterStr = \"1/250\""},
        {"BlackLevel",
         {"65636"},
         true,
         "BlackLevel := 65636  error 0x8002000A: Overflow: VT_I4 65636 does not fit VT_I2 "
         "(value of BlackLevel)"},
        {"BlackLevel",
         {"256"},
         true,
         "BlackLevel := 256  error 0x800A017C: Invalid input parameter (XVekK4)"},
        // An initial value that an out-parameter's type cannot hold calls nothing.
        {"GetMinMaxBlackLevel", {"_:abc", "_"}, false, "Not called: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member.toStdString() + " " + c.fields.join(',').toStdString());
        const QString shown = Call(c.member, c.fields, c.put);
        if (c.shown.startsWith("Not called")) {
            EXPECT_TRUE(shown.startsWith(c.shown)) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, c.shown);
        }
    }
}

TEST_F(K4toolWindow, CallPanelPassesFileNamesAsTheirBytesAndCameraTextsAsLatin1) {
    Open();
    Call("ComPort", {"1"}, true);
    camera_->ClearReceived();
    Call("UserID", {QString::fromUtf8("caf\u00e9")}, true);
    // The camera refuses the byte, but it is the one byte of the text.
    const auto received = camera_->ReceivedLines();
    EXPECT_TRUE(std::any_of(received.begin(), received.end(),
                            [](const auto& line) { return line.bytes.ends_with("=caf\xE9\r\n"); }));
    camera_->ClearReceived();
    EXPECT_TRUE(Call("UserID", {QString::fromUtf8("\u20ac")}, true).startsWith("Not called: "))
        << "a character beyond U+00FF is refused, not sent as '?'";
    const auto afterRefusal = camera_->ReceivedLines();
    EXPECT_TRUE(std::none_of(afterRefusal.begin(), afterRefusal.end(),
                             [](const auto& line) { return line.bytes.ends_with("=?\r\n"); }));

    const QString folder =
        QFile::decodeName(QByteArray::fromStdString(environment_.root().string()));
    Call("WriteAllToFile", {folder + QString::fromUtf8("/caf\u00e9.cam")});
    EXPECT_TRUE(std::filesystem::is_regular_file(environment_.root() / "caf\xC3\xA9.cam"))
        << "the name's UTF-8 bytes, as every other program writes them";
}

}  // namespace
