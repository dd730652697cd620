// k4monkey: random clicks, keys and typed texts over the control's windows on the
// simulated camera, as an impatient operator would give them. Afterwards the profile
// must be well formed and, after a WriteAllToCamera that returns 0, the camera must
// hold the control's values. A watchdog ends the run as a failure when one action takes
// longer than a minute (a hang).
//
// A seed gives one run: the choices depend only on it and on what the windows show
// after each action, not on timers (the activity indicator, tooltips) or on the order
// in which Qt happens to keep its windows. Only a run longer than a minute meets the
// Communication page's link check, whose probe may change what the page shows. The
// run prints a digest of its actions, so two runs of one seed can be compared.
//
//   k4monkey [ACTIONS [SEED]]      default 10000 actions, seed from the clock
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "comm/VekK4Comm.h"
#include "module/XVekK4Module.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"
#include "sim/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace automation;

// Answers every question and file dialog at random, at once: the monkey never waits
// on a modal window.
class RandomPrompts final : public PromptService {
public:
    RandomPrompts(std::mt19937& random, std::filesystem::path directory)
        : random_(random), directory_(std::move(directory)) {}

    void ShowMessage(std::string_view, std::string_view) override { ++messages; }
    Answer AskYesNo(std::string_view, std::string_view) override {
        return Coin() ? Answer::kYes : Answer::kNo;
    }
    FileDialogResult AskFileName(const FileDialogRequest& request) override {
        switch (random_() % 4) {
            case 0:
                return FileDialogResult::Cancelled();
            case 1:
                return FileDialogResult::Failed();
            default: {
                const std::string extension =
                    request.defaultExtension.empty() ? "txt" : request.defaultExtension;
                return FileDialogResult::Chosen(
                    (directory_ / ("file" + std::to_string(random_() % 3) + "." + extension))
                        .string());
            }
        }
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    int messages = 0;

private:
    bool Coin() { return (random_() & 1u) != 0; }

    std::mt19937& random_;
    std::filesystem::path directory_;
};

// The camera settings as property and command, to compare control and camera.
struct SettingPair {
    const char* property;
    CameraCommand command;
};
constexpr SettingPair kSettings[] = {
    {"ShutterSpeedIndex", VEKK4_CMD_SHUTTER_SPEED},
    {"TriggerTypeIndex", VEKK4_CMD_TRIGGER_TYPE},
    {"PartialScanIndex", VEKK4_CMD_PARTIAL_SCAN},
    {"BinningIndex", VEKK4_CMD_BINNING},
    {"TriggerPolarity", VEKK4_CMD_TRIGGER_POLARITY},
    {"WENPolarity", VEKK4_CMD_WEN_POLARITY},
    {"EENWEN", VEKK4_CMD_EEN_WEN},
    {"RearPotSelect", VEKK4_CMD_REAR_POT_SELECT},
    {"Gamma", VEKK4_CMD_GAMMA},
    {"AGCLevel", VEKK4_CMD_AGC_LEVEL},
    {"WhiteClip", VEKK4_CMD_WHITE_CLIP},
    {"BlackLevel", VEKK4_CMD_BLACK_LEVEL},
    {"ManualGainLevel", VEKK4_CMD_MANUAL_GAIN_LEVEL},
    {"ShutterMode", VEKK4_CMD_SHUTTER_MODE},
    {"ProgrammableExposure", VEKK4_CMD_PROGRAMMABLE_EXPOSURE},
    {"GainControl", VEKK4_CMD_GAIN_CONTROL},
    {"HDSynchronous", VEKK4_CMD_HD_SYNCHRONOUS},
    {"SyncSignalOutput", VEKK4_CMD_SYNC_SIGNAL_OUTPUT},
    {"PixelClockOut", VEKK4_CMD_PIXEL_CLOCK_OUT},
};

constexpr Qt::Key kKeys[] = {Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Up,        Qt::Key_Down,
                             Qt::Key_Left,  Qt::Key_Right,   Qt::Key_Space,     Qt::Key_Return,
                             Qt::Key_Enter, Qt::Key_Escape,  Qt::Key_Backspace, Qt::Key_Delete,
                             Qt::Key_Home,  Qt::Key_End,     Qt::Key_PageUp,    Qt::Key_PageDown,
                             Qt::Key_F1,    Qt::Key_0,       Qt::Key_5,         Qt::Key_9};

class Monkey {
public:
    Monkey(std::mt19937& random, QWidget& host) : random_(random), host_(host) {}

    // One random action on a random visible, enabled widget.
    std::string Act() {
        const std::vector<QWidget*> targets = Targets();
        if (targets.empty()) return "nothing to act on";
        QWidget* target = targets[random_() % targets.size()];
        const std::string name = Describe(target);
        switch (random_() % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
                QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, RandomPoint(target));
                return "click " + name;
            case 4:
            case 5:
            case 6: {
                const Qt::Key key = kKeys[random_() % std::size(kKeys)];
                target->setFocus();
                QTest::keyClick(target, key);
                return "key " + std::to_string(key) + " on " + name;
            }
            default: {
                const std::string text = RandomText();
                target->setFocus();
                QTest::keyClicks(target, QString::fromLatin1(text.c_str()));
                return "type \"" + text + "\" on " + name;
            }
        }
    }

private:
    // The visible windows in an order of their own: Qt keeps its top-level widgets in
    // a hash, whose order changes from run to run.
    static std::vector<QWidget*> Windows() {
        std::vector<QWidget*> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowType() != Qt::ToolTip)
                windows.push_back(window);
        }
        const auto key = [](const QWidget* window) {
            return std::string(window->metaObject()->className()) + '\n' +
                   window->windowTitle().toStdString() + '\n' + window->objectName().toStdString();
        };
        std::stable_sort(windows.begin(), windows.end(),
                         [&](const QWidget* a, const QWidget* b) { return key(a) < key(b); });
        return windows;
    }

    // Labels only show things, and some of them (the activity indicator) come and go
    // with a timer; a label with a link is operated like a button.
    static bool IsOperable(const QWidget* widget) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        return label == nullptr || (label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    }

    static std::vector<QWidget*> Targets() {
        std::vector<QWidget*> targets;
        for (QWidget* window : Windows()) {
            for (QWidget* child : window->findChildren<QWidget*>()) {
                if (child->isVisible() && child->isEnabled() && child->width() > 0 &&
                    child->height() > 0 && IsOperable(child)) {
                    targets.push_back(child);
                }
            }
        }
        return targets;
    }

    QPoint RandomPoint(QWidget* target) const {
        return {static_cast<int>(random_() % static_cast<unsigned>(target->width())),
                static_cast<int>(random_() % static_cast<unsigned>(target->height()))};
    }

    std::string RandomText() const {
        static constexpr char kAlphabet[] = "0123456789-+ abcXYZ/.,;\\\"%&";
        std::string text;
        const unsigned length = 1 + random_() % 8;
        for (unsigned i = 0; i < length; ++i)
            text += kAlphabet[random_() % (sizeof kAlphabet - 1)];
        return text;
    }

    static std::string Describe(QWidget* widget) {
        std::string name = widget->metaObject()->className();
        if (!widget->accessibleName().isEmpty())
            name += " \"" + widget->accessibleName().toStdString() + "\"";
        return name;
    }

    std::mt19937& random_;
    QWidget& host_;
};

// Actions that take this long are named in the output: they decide a run's length.
constexpr double kSlowActionSeconds = 2.0;

// FNV-1a over the run's actions: equal digests, equal runs.
class Digest {
public:
    void Add(const std::string& text) {
        for (const char c : text) {
            value_ ^= static_cast<unsigned char>(c);
            value_ *= 0x100000001b3ull;
        }
        value_ ^= 0xffu;  // ends the text
        value_ *= 0x100000001b3ull;
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// Every line is blank, a [section] or a key=value line, and ends with CR LF.
bool ProfileIsWellFormed(const std::filesystem::path& profile, std::string& problem) {
    std::ifstream in(profile, std::ios::binary);
    if (!in) return true;  // nothing written is well formed too
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < content.size()) {
        ++lineNumber;
        const std::size_t end = content.find("\r\n", start);
        if (end == std::string::npos) {
            problem = "line " + std::to_string(lineNumber) + " does not end with CR LF";
            return false;
        }
        const std::string line = content.substr(start, end - start);
        const bool section = line.size() >= 2 && line.front() == '[' && line.back() == ']';
        if (!line.empty() && !section && line.find('=') == std::string::npos) {
            problem = "line " + std::to_string(lineNumber) + " is neither section nor key: " + line;
            return false;
        }
        if (line.find('\0') != std::string::npos || line.find('\n') != std::string::npos) {
            problem = "line " + std::to_string(lineNumber) + " holds a stray byte";
            return false;
        }
        start = end + 2;
    }
    return true;
}

// The offscreen platform cannot raise windows, and says so at every show: noise here.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.contains("does not support raise()")) return;
    std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "",
                 message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietMessages);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const long actions = argc > 1 ? std::atol(argv[1]) : 10000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2]))
                                   : static_cast<unsigned>(std::random_device{}());
    std::printf("k4monkey: %ld actions, seed %u\n", actions, seed);
    std::fflush(stdout);

    k4test::IsolatedEnvironment environment;
    std::filesystem::create_directories(environment.root() / "work");
    std::filesystem::current_path(environment.root() / "work");
    k4sim::SimulatedCamera camera;
    environment.LinkCom(1, camera.DevicePath());
    k4sim::SimulatedCamera secondCamera;
    environment.LinkCom(2, secondCamera.DevicePath());

    QApplication application(argc, argv);
    // The prompts draw from a generator of their own, so that a question more or less
    // does not shift the actions that follow.
    std::mt19937 random(seed);
    std::mt19937 promptRandom(seed ^ 0x5bd1e995u);
    RandomPrompts prompts(promptRandom, environment.root() / "work");
    RecordingDesktop desktop;
    auto control = xvekk4::CreateControlWithWindows(prompts, desktop);
    QWidget host;
    host.setWindowTitle("k4monkey host");
    xvekk4::CreateControlWindow(*control, &host);
    host.show();
    for (const char* show : {"ShowCameraControlWnd", "ShowCommunicationWnd", "ShowAboutWnd"}) {
        control->Invoke(show, InvokeKind::kPropertyPut, {true});
    }

    std::atomic<long> progress{0};
    std::atomic<bool> finished{false};
    std::string lastAction;
    std::thread watchdog([&] {
        long seen = -1;
        auto since = std::chrono::steady_clock::now();
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (progress != seen) {
                seen = progress;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::minutes(1)) {
                std::fprintf(stderr, "k4monkey: HANG at action %ld\n", seen);
                std::_Exit(3);
            }
        }
    });

    Monkey monkey(random, host);
    Digest digest;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < actions; ++i) {
        const auto actionStart = std::chrono::steady_clock::now();
        lastAction = monkey.Act();
        digest.Add(lastAction);
        QApplication::processEvents();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - actionStart).count();
        if (seconds >= kSlowActionSeconds) {
            std::printf("  action %ld took %.1f s: %s\n", i + 1, seconds, lastAction.c_str());
            std::fflush(stdout);
        }
        progress = i + 1;
        if ((i + 1) % 1000 == 0) {
            std::printf(
                "  %ld actions, %.0f s, last: %s\n", i + 1,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                lastAction.c_str());
            std::fflush(stdout);
        }
        // Keep the windows there to be acted on.
        if (i % 50 == 0) {
            for (const char* show :
                 {"ShowCameraControlWnd", "ShowCommunicationWnd", "ShowAboutWnd"}) {
                control->Invoke(show, InvokeKind::kPropertyPut, {true});
            }
            control->Invoke("ComPort", InvokeKind::kPropertyPut, {std::int32_t{1}});
        }
    }

    int failures = 0;
    std::string problem;
    const auto profile = environment.configDir() / "XVekK4.ini";
    if (!ProfileIsWellFormed(profile, problem)) {
        std::printf("FAIL: the profile is not well formed: %s\n", problem.c_str());
        ++failures;
    }
    control->Invoke("ComPort", InvokeKind::kPropertyPut, {std::int32_t{1}});
    const auto written = control->Invoke("WriteAllToCamera", InvokeKind::kMethod).ToI4();
    if (written != 0) {
        std::printf("FAIL: WriteAllToCamera returned %d\n", written);
        ++failures;
    }
    const k4sim::CameraModel model = camera.Model();
    for (const SettingPair& setting : kSettings) {
        const int held = control->Invoke(setting.property, InvokeKind::kPropertyGet).ToI4();
        const int inCamera = model.Current().Get(setting.command);
        if (held != inCamera) {
            std::printf("FAIL: %s is %d in the control, %d in the camera\n", setting.property, held,
                        inCamera);
            ++failures;
        }
    }
    finished = true;
    watchdog.join();
    std::printf(
        "k4monkey: %ld actions in %.0f s, %d messages shown, %zu documents opened, "
        "digest %016llx, %s\n",
        actions, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
        prompts.messages, desktop.opened.size(), static_cast<unsigned long long>(digest.value()),
        failures == 0 ? "passed" : "FAILED");
    control.reset();
    return failures == 0 ? 0 : 1;
}
