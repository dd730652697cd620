// The progress dialog of AutoSearchComPort: captions and status while the ports are
// tried, the main window disabled meanwhile, and a Cancel click that reaches the
// dialog while the search blocks the thread.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "control/XVekK4TypeLib.h"
#include "tests/ui/UiFixture.h"
#include "ui/CProgressDlg.h"

namespace k4test {
namespace {

using automation::Argument;
using automation::InvokeKind;
using automation::Variant;
namespace dispid = xvekk4::dispid;

// The progress dialog while it is up.
ui::DialogWidget* ShownProgressDialog() {
    // A dialog counts only if it has template 219 and is visible, so the result is null both
    // before the search opens it and after it goes. The cast gives null for other kinds of
    // top-level widget, which are skipped.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<ui::DialogWidget*>(widget);
        if (dialog && dialog->TemplateId() == 219 && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

// What a host sees of the search at each port it tries.
struct PortSeen {
    int port;
    std::string caption;
    std::string status;
    bool mainWindowEnabled;
    bool cancelShown;
    // Memberwise equality lets the test compare the whole recorded sequence in one check, with
    // captions and status texts matched to the character.
    friend bool operator==(const PortSeen&, const PortSeen&) = default;
};

// Its handler runs during the search, while the Invoke call that started it has not yet returned,
// so it can look at the dialog and the main window in mid-search. It keeps references, so the
// control and the main window must outlive it.
class ProgressSink final : public automation::EventSink {
public:
    ProgressSink(automation::ControlBase& control, QWidget& mainWindow, int cancelAtPort)
        : control_(control), mainWindow_(mainWindow), cancelAtPort_(cancelAtPort) {}

    void OnEvent(automation::DispId dispid) override {
        if (dispid != xvekk4::event::kComPortChanged) return;
        // The event brings only its id, so the port being tried is read back from the control.
        const int port = control_.Invoke(dispid::kComPort, InvokeKind::kPropertyGet).ToI2();
        ui::DialogWidget* dialog = ShownProgressDialog();
        // Without a dialog the handler records a failure and returns, because the lookups below
        // would go through a null pointer.
        if (!dialog) {
            ADD_FAILURE() << "no progress dialog at COM" << port;
            return;
        }
        auto* status = dialog->ControlAs<QLabel>(238);
        auto* cancel = dialog->ControlAs<QPushButton>(223);
        seen.push_back({port, dialog->windowTitle().toStdString(),
                        status ? status->text().toStdString() : "<none>", mainWindow_.isEnabled(),
                        cancel && cancel->isVisibleTo(dialog)});
        // The operator clicks Cancel now; the click is queued like real input.
        if (port == cancelAtPort_ && cancel) QTimer::singleShot(0, cancel, &QPushButton::click);
    }

    std::vector<PortSeen> seen;

private:
    automation::ControlBase& control_;
    QWidget& mainWindow_;
    int cancelAtPort_;
};

class ProgressDialogTest : public UiTest {};

TEST_F(ProgressDialogTest, CaptionsStatusAndACancelDuringTheSearch) {
    UiControl control(prompts_, desktop_);
    control.CreateWindow(host_);
    host_.show();
    ProgressSink sink(control.control(), host_, 3);
    // The sink must be connected before the search starts, since Invoke returns only when the
    // search is over.
    control.control().Connect(sink);
    // The search covers ports 1 to 16; the nonzero third argument asks for the progress dialog.
    const Variant found = control.control().Invoke(
        dispid::kAutoSearchComPort, InvokeKind::kMethod,
        {Argument(Variant(std::int16_t{1})), Argument(Variant(std::int16_t{16})),
         Argument(Variant(std::int16_t{1}))});
    EXPECT_EQ(found, Variant(std::int32_t{0})) << "cancelled";
    // The percentages are fifteenths: 1/15 gives 6.7, 2/15 gives 13.3 and 3/15 gives 20.0, with a
    // space padding the figure below ten. COM3 is still in the list because its entry is stored
    // before the click is queued.
    const std::vector<PortSeen> expected = {
        {1, "Progress  6.7%", "Check COM1 ...", false, true},
        {2, "Progress 13.3%", "Check COM2 ...", false, true},
        {3, "Progress 20.0%", "Check COM3 ...", false, true},
    };
    EXPECT_EQ(sink.seen, expected) << "the search stops before COM4";
    EXPECT_EQ(ShownProgressDialog(), nullptr);
    EXPECT_TRUE(host_.isEnabled()) << "enabled again when the dialog goes";
}

TEST_F(ProgressDialogTest, SearchWithoutProgressShowsNoWindowAndFindsTheCamera) {
    // The camera is started at port 2 before the search, which must then return 2 from the range 1
    // to 4. The third argument is 0 here, so no dialog may be left afterwards.
    cameras_.Start(2);
    UiControl control(prompts_, desktop_);
    control.CreateWindow(host_);
    host_.show();
    ProgressSink sink(control.control(), host_, 0);
    const Variant found = control.control().Invoke(
        dispid::kAutoSearchComPort, InvokeKind::kMethod,
        {Argument(Variant(std::int16_t{1})), Argument(Variant(std::int16_t{4})),
         Argument(Variant(std::int16_t{0}))});
    EXPECT_EQ(found, Variant(std::int32_t{2}));
    EXPECT_EQ(ShownProgressDialog(), nullptr);
}

}  // namespace
}  // namespace k4test
