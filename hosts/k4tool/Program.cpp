#include "hosts/k4tool/Program.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

#include "control/XVekK4Guids.h"
#include "hosts/activation/ControlActivation.h"
#include "hosts/k4ctl/Display.h"
#include "hosts/k4tool/MainWindow.h"
#include "hosts/k4tool/ProgramStyle.h"
#include "hosts/k4tool/QuitWhenShown.h"
#include "hosts/k4tool/TerminationSignals.h"
#include "hosts/k4tool/WirePanel.h"
#include "platform/process/ProgramStart.h"
#include "ui/QtPromptService.h"

namespace k4tool {
namespace {

constexpr const char* kDescription =
    "The operator's program of the RM-K4 camera control: the XVekK4 control with its\n"
    "toolbar and tool windows, a list of the events it fires, and a panel that calls\n"
    "any of its properties and methods.\n"
    "\n"
    "The camera's port is the one of the control's profile\n"
    "(${XDG_CONFIG_HOME:-$HOME/.config}/XVekK4.ini, COM1 when none is set); COMn is\n"
    "the entry COMn of the port directory ($VEKK4_PORTS, or\n"
    "${XDG_CONFIG_HOME:-$HOME/.config}/VekK4/ports), else /dev/ttyS<n-1>.";

// --help and --version only print: they need no display.
bool OnlyPrints(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (argument == "-h" || argument == "--help" || argument == "-V" || argument == "--version")
            return true;
    }
    return false;
}

// What the parser refused, with an unknown option spelt as it was given ('--bogus').
QString UsageErrorText(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) return parser.errorText();
    const QString& name = unknown.first();
    return QString("unknown option '%1%2'").arg(name.size() == 1 ? "-" : "--", name);
}

// Prints `text` on standard output: 0, or 1 when it could not be written, which is said
// on standard error. A standard output closed at the start (now /dev/null) is lost.
int PrintOut(const QString& text, bool outputClosed) {
    std::fputs(qPrintable(text), stdout);
    const int reason = outputClosed ? EBADF : platform::StandardOutputError();
    if (reason == 0) return 0;
    std::fprintf(stderr, "k4tool: cannot write to standard output: %s\n", std::strerror(reason));
    return 1;
}

// The windows of the program until they end: the control with its tool windows, the
// main window, the event loop.
int RunWindows(TerminationSignals& terminationSignals, bool quitWhenShown) {
    // Before the control opens its port: the library takes its trace file then.
    const std::unique_ptr<WireTraceFile> wireTrace = WireTraceFile::ForThisProcess();
    ui::QtPromptService prompts;
    ui::QtDesktopService desktop;
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>(
            [&desktop](automation::PromptService& controlPrompts) {
                return k4host::CreateControlByProgId(
                    xvekk4::kControlProgId, {.prompts = controlPrompts, .desktop = &desktop},
                    "k4tool");
            },
            prompts, desktop, wireTrace.get());
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, kMainWindowTitle,
                              QString("The camera control cannot be created: ") + error.what());
        return 3;
    }
    // A signal ends the program as Quit does, with nobody there to answer a dialog: a
    // close of the main window, kept while an operation runs.
    terminationSignals.EndWith([window = QPointer<MainWindow>(window.get())] {
        if (window) window->EndOnRequest();
    });
    window->show();
    // Shown means with the control's window (and its toolbar) in place.
    if (quitWhenShown)
        QuitWhenShown(*window, [&window] { return window->controlWindow() != nullptr; });
    // A signal that a prompt's event loop took while the control was being made has
    // ended that loop only.
    if (terminationSignals.Received()) return 0;
    return QApplication::exec();
}

}  // namespace

int Main(int argc, char** argv) {
    const bool outputClosed = platform::PrepareProgram().standardOutputWasClosed;
    // Printing needs no window platform, whose start-up would warn on standard error
    // about the session (XDG_RUNTIME_DIR unset, as for root or in a container); without
    // a display only the command line is read.
    const bool windowed = !OnlyPrints(argc, argv) && k4ctl::HasWindowPlatform();
    const std::unique_ptr<QCoreApplication> application =
        windowed ? std::make_unique<QApplication>(argc, argv)
                 : std::make_unique<QCoreApplication>(argc, argv);
    QApplication::setApplicationName("k4tool");
    QApplication::setApplicationVersion(K4TOOL_VERSION);
    // Qt took the locale from the environment; numbers keep the C notation.
    std::setlocale(LC_NUMERIC, "C");
    if (windowed) UseProgramStyle();

    QCommandLineParser parser;
    parser.setApplicationDescription(kDescription);
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version({"V", "version"}, "Show the version and exit.");
    parser.addOption(help);
    parser.addOption(version);
    QCommandLineOption quitWhenShown("quit-when-shown");
    quitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(quitWhenShown);
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "k4tool: %s\nTry 'k4tool --help' for more information.\n",
                     qPrintable(UsageErrorText(parser)));
        return 2;
    }
    if (parser.isSet(help)) return PrintOut(parser.helpText(), outputClosed);
    if (parser.isSet(version)) return PrintOut("k4tool " K4TOOL_VERSION "\n", outputClosed);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr,
                     "k4tool: takes no arguments\nTry 'k4tool --help' for more information.\n");
        return 2;
    }
    if (!windowed) {
        std::fputs(
            "k4tool: no display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
            "Start it on a desktop, or set QT_QPA_PLATFORM=offscreen to run it unseen.\n",
            stderr);
        return 1;
    }

    TerminationSignals terminationSignals;
    const int status = RunWindows(terminationSignals, parser.isSet(quitWhenShown));
    // The control is gone and the temporary files with it.
    terminationSignals.EndByReceivedSignal();
    return status;
}

}  // namespace k4tool
