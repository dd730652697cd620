// k4tool_screenshots DIR: draws k4tool's main window and the control's windows on Qt's
// offscreen platform into DIR/*.png, for the README and the manual, and prints the
// path of each picture. The camera is the one on COM1 (scripts/screenshots starts
// k4sim there).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "hosts/k4tool/CallPanel.h"
#include "hosts/k4tool/MainWindow.h"
#include "module/XVekK4Module.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/ScriptedPrompts.h"

namespace {

bool Save(QWidget& widget, const QDir& dir, const QString& name) {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: k4tool_screenshots DIR\n", stderr);
        return 2;
    }
    // Always offscreen: the pictures do not depend on the desktop they are made on.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "k4tool_screenshots: no directory %s\n", argv[1]);
        return 2;
    }

    // Nothing of the pictures may wait for an answer or open a browser.
    automation::ScriptedPrompts prompts;
    automation::RecordingDesktop desktop;
    k4tool::MainWindow window(
        [&desktop](automation::PromptService& controlPrompts) {
            return xvekk4::CreateControlWithWindows(controlPrompts, desktop);
        },
        prompts, nullptr);
    window.resize(900, 560);
    window.show();
    QApplication::processEvents();
    Call(window, "ComPort", {"1"}, true);
    Call(window, "ReadAllFromCamera", {});
    Call(window, "BlackLevel", {"100"}, true);
    Call(window, "GetMinMaxBlackLevel", {"_", "_"});
    QApplication::processEvents();

    bool saved = Save(window, dir, "k4tool");
    return saved ? 0 : 1;
}
