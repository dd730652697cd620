// k4tool_screenshots [--dark] DIR: draws k4tool's main window and the control's windows on
// Qt's offscreen platform into DIR/*.png, for the README and the manual, and prints the
// path of each picture; with --dark, the main window and Camera Control under a dark
// palette. The camera is the one on COM1 (scripts/screenshots starts k4sim there).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include "hosts/k4tool/CallPanel.h"
#include "hosts/k4tool/MainWindow.h"
#include "hosts/k4tool/ProgramStyle.h"
#include "hosts/k4tool/WirePanel.h"
#include "module/XVekK4Module.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/ScriptedPrompts.h"
#include "ui/dialog/PaletteColours.h"

namespace {

bool Save(QWidget& widget, const QDir& dir, const QString& name) {
    // What the windows do once the event loop turns (a list following its newest line,
    // laid out first) belongs in the picture.
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    const QString path = dir.absoluteFilePath(name + ".png");
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "k4tool_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Calls `member` with the fields in order through the call panel, as an operator does.
void Call(k4tool::MainWindow& window, const QString& member, const QStringList& fields,
          bool put = false) {
    k4tool::CallPanel& panel = window.callPanel();
    panel.SelectMember(member);
    for (int i = 0; i < fields.size(); ++i)
        panel.ArgumentField(i)->setText(fields[i]);
    put ? panel.Put() : panel.Get();
}

// The visible top-level window titled `title`; with an empty title, the first visible
// one whose title is none of `known`.
QWidget* TopLevel(const QString& title, const QStringList& known = {}) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        if (title.isEmpty() ? !known.contains(widget->windowTitle())
                            : widget->windowTitle() == title)
            return widget;
    }
    return nullptr;
}

struct ToolWindowPicture {
    const char* showProperty;
    const char* title;
    const char* file;
};

constexpr ToolWindowPicture kToolWindows[] = {
    {"ShowCameraControlWnd", "Camera Control", "camera-control"},
    {"ShowCommunicationWnd", "Communication", "communication"},
    {"ShowAboutWnd", "About", "about"},
};

// Draws the progress window of a port search while it is up: the search lets the
// event loop run before each port, where the timer's turn comes.
bool SaveProgressWindow(k4tool::MainWindow& window, const QDir& dir) {
    QStringList known{window.windowTitle()};
    for (const ToolWindowPicture& tool : kToolWindows)
        known.append(tool.title);
    bool saved = false;
    QTimer::singleShot(0, &window, [&] {
        if (QWidget* progress = TopLevel({}, known)) saved = Save(*progress, dir, "progress");
    });
    // COM2 and up lead nowhere: the search tries each and ends where it began.
    Call(window, "AutoSearchComPort", {"2", "16", "1"});
    if (!saved) std::fputs("k4tool_screenshots: the progress window did not show\n", stderr);
    return saved;
}

// The main window with its Wire tab in front, after a typed query.
bool SaveWirePanel(k4tool::MainWindow& window, const QDir& dir) {
    auto* tabs = window.findChild<QTabWidget*>("eventTabs");
    if (!tabs) {
        std::fputs("k4tool_screenshots: no event tabs\n", stderr);
        return false;
    }
    tabs->setCurrentWidget(&window.wirePanel());
    window.wirePanel().commandField().setText("SH?");
    window.wirePanel().SendTypedLine();
    QApplication::processEvents();
    const bool saved = Save(window, dir, "k4tool-wire");
    tabs->setCurrentIndex(0);
    return saved;
}

// The main window, after an error in the call panel, and Camera Control on the camera,
// under a dark palette set before anything was built, as a dark desktop sets it.
bool SaveDarkPictures(k4tool::MainWindow& window, const QDir& dir) {
    Call(window, "ShowCameraControlWnd", {"true"}, true);
    Call(window, "BlackLevel", {"256"}, true);
    QApplication::processEvents();
    bool saved = Save(window, dir, "k4tool-dark");
    if (QWidget* toolWindow = TopLevel("Camera Control")) {
        saved = Save(*toolWindow, dir, "camera-control-dark") && saved;
    } else {
        std::fputs("k4tool_screenshots: no tool window Camera Control\n", stderr);
        saved = false;
    }
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dark = argc == 3 && std::string_view(argv[1]) == "--dark";
    if (argc != 2 && !dark) {
        std::fputs("usage: k4tool_screenshots [--dark] DIR\n", stderr);
        return 2;
    }
    // Always offscreen: the pictures do not depend on the desktop they are made on.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    k4tool::UseProgramStyle();  // as k4tool draws its windows
    if (dark) QApplication::setPalette(ui::SampleDarkPalette());
    const char* dirArgument = argv[argc - 1];
    const QDir dir(QString::fromLocal8Bit(dirArgument));
    if (!dir.exists()) {
        std::fprintf(stderr, "k4tool_screenshots: no directory %s\n", dirArgument);
        return 2;
    }

    // Nothing of the pictures may wait for an answer or open a browser.
    automation::ScriptedPrompts prompts;
    automation::RecordingDesktop desktop;
    // Before the control opens COM1, so that the Wire panel has the run's lines.
    const std::unique_ptr<k4tool::WireTraceFile> wireTrace =
        k4tool::WireTraceFile::ForThisProcess();
    k4tool::MainWindow window(
        [&desktop](automation::PromptService& controlPrompts) {
            return xvekk4::CreateControlWithWindows(controlPrompts, desktop);
        },
        prompts, desktop, wireTrace.get());
    window.resize(900, 560);
    window.show();
    QApplication::processEvents();
    Call(window, "ComPort", {"1"}, true);
    Call(window, "ReadAllFromCamera", {});
    Call(window, "BlackLevel", {"100"}, true);
    Call(window, "GetMinMaxBlackLevel", {"_", "_"});
    QApplication::processEvents();
    if (dark) return SaveDarkPictures(window, dir) ? 0 : 1;

    bool saved = Save(window, dir, "k4tool");
    saved = SaveWirePanel(window, dir) && saved;
    if (QWidget* controlWindow = window.controlWindow()) {
        saved = Save(*controlWindow, dir, "panel") && saved;
    } else {
        std::fputs("k4tool_screenshots: the control has no window\n", stderr);
        saved = false;
    }
    for (const ToolWindowPicture& tool : kToolWindows) {
        Call(window, tool.showProperty, {"true"}, true);
        QApplication::processEvents();
        QWidget* toolWindow = TopLevel(tool.title);
        if (!toolWindow) {
            std::fprintf(stderr, "k4tool_screenshots: no tool window %s\n", tool.title);
            saved = false;
            continue;
        }
        saved = Save(*toolWindow, dir, tool.file) && saved;
        Call(window, tool.showProperty, {"false"}, true);
    }
    saved = SaveProgressWindow(window, dir) && saved;
    return saved ? 0 : 1;
}
