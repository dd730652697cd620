// Renders the Camera Control page in a few states to PNG files, for the manual and for
// a developer to look at: k4render_camera_control [--dark] <output directory> (--dark:
// under a dark palette). Runs on Qt's offscreen platform in an isolated profile, with
// the camera offline.
#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/CXVekCamCtrl.h"
#include "control/XVekK4TypeLib.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/ScriptedPrompts.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/DarkPalette.h"
#include "ui/CToolWindow.h"
#include "ui/CXVekCamCtrlWindow.h"
#include "ui/ControlUserInterface.h"
#include "ui/pages/camera_control/CCameraControlPage.h"

namespace {

using automation::Argument;
using automation::InvokeKind;
using automation::Variant;
namespace dispid = xvekk4::dispid;

// One property put, as a host would make it. The Variant must carry the type that the property
// takes: text for the Str properties, a 16-bit integer for the others here.
struct Setting {
    automation::DispId property;
    Variant value;
};

// One picture: the file's name inside the output directory, and the settings put in the order
// listed before it is taken.
struct State {
    const char* file;
    std::vector<Setting> settings;
};

// The order inside a state counts. In the second one the trigger mode and partial scan come first
// and rebuild the speed list. 1/1000 is then still there to select, at row 6 of the eleven, while
// rows 1 and 2 are empty.
const State kStates[] = {
    {"camera-control-defaults.png", {}},
    {"camera-control-edge-preselect-partial-scan.png",
     {{dispid::kTriggerTypeStr, Variant("Edge Pre-select")},
      {dispid::kPartialScanStr, Variant("1/6 Partial")},
      {dispid::kTriggerPolarity, Variant(std::int16_t{1})},
      {dispid::kShutterSpeedStr, Variant("1/1000")}}},
    {"camera-control-programmable-exposure.png",
     {{dispid::kTriggerTypeStr, Variant("Smearless")},
      {dispid::kShutterMode, Variant(std::int16_t{1})},
      {dispid::kProgrammableExposure, Variant(std::int16_t{512})}}},
    {"camera-control-auto-gain-long-exposure.png",
     {{dispid::kTriggerTypeStr, Variant("Long Time Exposure")},
      {dispid::kGainControl, Variant(std::int16_t{1})},
      {dispid::kAGCLevel, Variant(std::int16_t{200})},
      {dispid::kGamma, Variant(std::int16_t{1})}}},
};

}  // namespace

int main(int argc, char** argv) {
    // In both accepted forms the directory is the last argument, which is why argv[argc - 1]
    // serves for either.
    const bool dark = argc == 3 && std::string_view(argv[1]) == "--dark";
    if (argc != 2 && !dark) {
        std::fprintf(stderr, "usage: k4render_camera_control [--dark] <output directory>\n");
        return 2;
    }
    // Qt chooses its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any widget exists, so each page is built under the palette it is drawn with.
    if (dark) QApplication::setPalette(k4test::DarkPalette());
    const QDir output(QString::fromLocal8Bit(argv[argc - 1]));
    // mkpath also creates missing parent directories. A directory that is already there is used as
    // it is.
    if (!output.exists() && !QDir().mkpath(output.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[argc - 1]);
        return 1;
    }
    int failures = 0;
    for (const State& state : kStates) {
        // Made anew for each state, because the page remembers its settings in the profile and one
        // picture would otherwise start from the last one's values. Being declared first, it is
        // also destroyed last, after the control and its windows.
        const k4test::IsolatedEnvironment environment;
        automation::ScriptedPrompts prompts;
        automation::RecordingDesktop desktop;
        xvekk4::CXVekCamCtrl control(prompts);
        ui::PageFactory pages;
        pages.cameraControl = ui::MakeCameraControlPage;
        auto windows = std::make_unique<ui::ControlUserInterface>(control, prompts, desktop, pages);
        // Taken before the move, which leaves `windows` empty. The object itself stays where it
        // is, now owned by the control.
        ui::ControlUserInterface& userInterface = *windows;
        control.AttachWindows(std::move(windows));
        // Put after the windows are attached, so the pictures show the page following changes from
        // a host.
        for (const Setting& setting : state.settings)
            control.Invoke(setting.property, InvokeKind::kPropertyPut, {Argument(setting.value)});
        ui::CToolWindow* frame = userInterface.toolWindow(0);
        frame->show();
        // Lets Qt deliver the pending show and layout events before the frame is grabbed.
        QApplication::processEvents();
        const QString path = output.filePath(QString::fromLatin1(state.file));
        // The format follows from the file's .png suffix. A failed write is counted and the
        // remaining states are still rendered.
        if (!frame->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    // Reduced to 0 or 1, so the exit status does not depend on how many files failed; 2 is kept
    // for wrong usage.
    return failures == 0 ? 0 : 1;
}
