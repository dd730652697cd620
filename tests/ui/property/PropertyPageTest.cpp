// The "Show Windows" page in its property frame, as a container shows it: what it
// shows, what OK, Cancel and Apply put, in which order, and an error of a setter.
#include <QAbstractButton>
#include <QAction>
#include <QPushButton>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/CXVekCamCtrl.h"
#include "control/XVekK4Guids.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ControlBase.h"
#include "platform/automation/ScriptedPrompts.h"
#include "resources/DialogTemplates.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiFixture.h"
#include "ui/CToolBarPanel.h"
#include "ui/CToolWindow.h"
#include "ui/property/COlePropPage1.h"
#include "ui/property/PropertyFrame.h"

namespace {

namespace pp = resources::property_page;
using automation::InvokeKind;

// A control with the three show properties of the XVekK4 control that records every
// put; "fail" makes the next put of ShowAboutWnd raise an automation error.
constexpr automation::MemberDescription kShowMembers[] = {
    {.dispid = 2,
     .name = "ShowCameraControlWnd",
     .kind = automation::MemberKind::kProperty,
     .type = automation::VarType::kBool},
    {.dispid = 3,
     .name = "ShowCommunicationWnd",
     .kind = automation::MemberKind::kProperty,
     .type = automation::VarType::kBool},
    {.dispid = 4,
     .name = "ShowAboutWnd",
     .kind = automation::MemberKind::kProperty,
     .type = automation::VarType::kBool},
};
const automation::ControlDescription kShowControl{
    .moduleName = "Show",
    .dispatchInterface = {.name = "_DShow", .members = kShowMembers},
    .eventInterface = {.name = "_DShowEvents"},
    .propertyPages = xvekk4::kPropertyPages,
};

// One index runs through the whole class: entry i of kShowMembers is backed by flags[i], with 0
// for camera control, 1 for communication and 2 for about. Reordering the member table would
// change which flag each property reads and which one failAbout guards.
class RecordingControl final : public automation::ControlBase {
public:
    // The base is constructed before flags, puts and failAbout are initialised, so Bindings may
    // only keep a reference to this object here and must not read those members.
    explicit RecordingControl(automation::PromptService& prompts)
        : ControlBase(kShowControl, Bindings(*this), prompts) {}

    bool flags[3] = {false, false, false};
    // Holds "name=1" or "name=0" for each put that succeeded, in call order; a put that throws
    // leaves no entry.
    std::vector<std::string> puts;
    // Nothing resets this after a throw: while it is set, every put of ShowAboutWnd fails.
    bool failAbout = false;

private:
    // Builds one getter and setter pair per property. The lambdas copy i, which changes with the
    // loop, but may hold the member by reference because kShowMembers has static storage.
    static std::vector<automation::Binding> Bindings(RecordingControl& self) {
        std::vector<automation::Binding> bindings;
        for (int i = 0; i < 3; ++i) {
            const automation::MemberDescription& member = kShowMembers[i];
            bindings.push_back(automation::Binding::Property(
                member.dispid, [&self, i] { return self.flags[i]; },
                [&self, i, &member](bool value) {
                    // The throw comes before both the store and the record, so a refused put
                    // leaves the flag and the list as they were.
                    if (i == 2 && self.failAbout)
                        throw automation::AutomationError(automation::kCtlEInvalidPropertyValue,
                                                          "About cannot be shown", "Show");
                    self.flags[i] = value;
                    self.puts.push_back(std::string(member.name) + "=" + (value ? "1" : "0"));
                }));
        }
        return bindings;
    }
};

class PropertyFrameTest : public ::testing::Test {
protected:
    // Control and frame are given the same scripted prompts, so a test finds whatever message
    // boxes either one raises in prompts_.
    std::unique_ptr<ui::PropertyFrame> OpenFrame(automation::ControlBase& control) {
        return ui::CreatePropertyFrame(control, prompts_);
    }
    static QAbstractButton* Box(ui::PropertyFrame& frame, int id) {
        return frame.page(0)->dialog()->ControlAs<QAbstractButton>(id);
    }

    automation::ScriptedPrompts prompts_;
};

// The fields stand in the order of RecordingControl's flags: {true, false, true} means flags 0 and
// 2 are set.
struct ShownCase {
    bool camera, communication, about;
};

TEST_F(PropertyFrameTest, ThePageShowsTheThreeShowPropertiesAsTheyStand) {
    for (const ShownCase& shown : {ShownCase{false, false, false}, ShownCase{true, false, true},
                                   ShownCase{false, true, false}, ShownCase{true, true, true}}) {
        RecordingControl control(prompts_);
        // The flags are written directly, not through Invoke, so puts stays empty and the last
        // check of the round can blame any entry on the opening. They must be set before
        // OpenFrame, as nothing refreshes the boxes afterwards.
        control.flags[0] = shown.camera;
        control.flags[1] = shown.communication;
        control.flags[2] = shown.about;
        const auto frame = OpenFrame(control);
        ASSERT_EQ(frame->pageCount(), 1) << "the page list holds COlePropPage1 only";
        EXPECT_EQ(frame->page(0)->caption(), "Show Windows");
        EXPECT_EQ(frame->windowTitle(), "Show Properties");
        // An assertion rather than an expectation, because the next line dereferences the box.
        ASSERT_NE(Box(*frame, pp::kShowCameraControl), nullptr);
        EXPECT_EQ(Box(*frame, pp::kShowCameraControl)->isChecked(), shown.camera);
        EXPECT_EQ(Box(*frame, pp::kShowCommunication)->isChecked(), shown.communication);
        EXPECT_EQ(Box(*frame, pp::kShowAbout)->isChecked(), shown.about);
        EXPECT_FALSE(frame->applyButton()->isEnabled());
        EXPECT_TRUE(control.puts.empty()) << "opening puts nothing";
    }
}

TEST_F(PropertyFrameTest, ApplyPutsWhatTheOperatorChangedInTheExchangeOrder) {
    RecordingControl control(prompts_);
    // Starting from true makes the single click below clear the box, hence the expected "=0"; the
    // two untouched properties must not appear in the list.
    control.flags[1] = true;
    const auto frame = OpenFrame(control);
    Box(*frame, pp::kShowCommunication)->click();
    EXPECT_TRUE(frame->applyButton()->isEnabled());
    frame->applyButton()->click();
    EXPECT_EQ(control.puts, std::vector<std::string>{"ShowCommunicationWnd=0"});
    EXPECT_FALSE(frame->applyButton()->isEnabled());

    // All three changed: 227, 264, 261.
    control.puts.clear();
    // The click order differs on purpose from the expected put order: communication is clicked
    // first but put last. Its box was cleared by the Apply above, so this click sets it again and
    // the put reads "=1".
    for (const int id : {pp::kShowCommunication, pp::kShowAbout, pp::kShowCameraControl})
        Box(*frame, id)->click();
    frame->okButton()->click();
    EXPECT_EQ(control.puts, (std::vector<std::string>{"ShowCameraControlWnd=1", "ShowAboutWnd=1",
                                                      "ShowCommunicationWnd=1"}));
    EXPECT_EQ(frame->result(), QDialog::Accepted);
}

TEST_F(PropertyFrameTest, CancelPutsNothingAndAClickedBackBoxIsStillPut) {
    RecordingControl control(prompts_);
    {
        // The inner scope destroys the cancelled frame before a second one is opened on the same
        // control.
        const auto frame = OpenFrame(control);
        Box(*frame, pp::kShowAbout)->click();
        frame->cancelButton()->click();
        EXPECT_EQ(frame->result(), QDialog::Rejected);
    }
    EXPECT_TRUE(control.puts.empty());

    // A box clicked twice has been changed by the operator: its property is put as the
    // box shows it, which is the value it had.
    const auto frame = OpenFrame(control);
    Box(*frame, pp::kShowAbout)->click();
    Box(*frame, pp::kShowAbout)->click();
    frame->applyButton()->click();
    EXPECT_EQ(control.puts, std::vector<std::string>{"ShowAboutWnd=0"});
}

TEST_F(PropertyFrameTest, ASettersErrorIsShownAndTheFrameStaysOpenWithItsChanges) {
    RecordingControl control(prompts_);
    control.failAbout = true;
    const auto frame = OpenFrame(control);
    // Without this the frame would never be visible, and the later check that it stayed open would
    // fail for the wrong reason.
    frame->show();
    Box(*frame, pp::kShowCameraControl)->click();
    Box(*frame, pp::kShowAbout)->click();
    frame->okButton()->click();
    EXPECT_TRUE(frame->isVisible());
    // Camera control precedes about in the exchange order, so its put has already gone through
    // when about throws. Nothing takes it back.
    EXPECT_EQ(control.puts, std::vector<std::string>{"ShowCameraControlWnd=1"});
    ASSERT_EQ(prompts_.prompts().size(), 1u);
    EXPECT_EQ(prompts_.prompts()[0].text, "About cannot be shown");
    EXPECT_TRUE(frame->applyButton()->isEnabled());
    frame->close();
}

TEST_F(PropertyFrameTest, OnTheXVekK4ControlClearingCommunicationClearsItsShowProperty) {
    // Declared before the control, so it is set up first and torn down last.
    const k4test::IsolatedEnvironment environment;
    xvekk4::CXVekCamCtrl control(prompts_);
    // All three start as true, so that after the Apply only the cleared one may differ.
    for (const char* name : {"ShowCameraControlWnd", "ShowCommunicationWnd", "ShowAboutWnd"})
        control.Invoke(name, InvokeKind::kPropertyPut, {true});
    const auto frame = OpenFrame(control);
    EXPECT_EQ(frame->windowTitle(), "XVekK4 Control Properties");
    EXPECT_TRUE(Box(*frame, pp::kShowCommunication)->isChecked());

    Box(*frame, pp::kShowCommunication)->click();
    frame->applyButton()->click();
    EXPECT_FALSE(control.Invoke("ShowCommunicationWnd", InvokeKind::kPropertyGet).ToBool());
    EXPECT_TRUE(control.Invoke("ShowCameraControlWnd", InvokeKind::kPropertyGet).ToBool());
    EXPECT_TRUE(control.Invoke("ShowAboutWnd", InvokeKind::kPropertyGet).ToBool());
}

// The control with its tool windows and toolbar panel, as an operator's program hosts it.
class PropertyFrameOnToolWindows : public k4test::UiTest {};

TEST_F(PropertyFrameOnToolWindows, ClearingCommunicationHidesItsWindowAndReleasesItsButton) {
    // Written before the control exists, since the communication window is expected to be visible
    // as soon as the control is created.
    k4test::WriteProfile("Communication", "Is Visible", "1");
    k4test::UiControl control(prompts_, desktop_);
    control.CreateWindow(host_);
    // The same index selects the tool window and its toolbar button.
    constexpr std::size_t kCommunication = 1;
    ui::CToolWindow& window = *control.ui().toolWindow(kCommunication);
    QAction& button = *control.ui().panelWindow()->toolBar().button(kCommunication);
    // Both must start shown and pressed, or the checks after Apply would pass without anything
    // having changed.
    ASSERT_TRUE(window.isVisible());
    ASSERT_TRUE(button.isChecked());

    const auto frame = ui::CreatePropertyFrame(control.control(), prompts_);
    const auto box = [&](int id) {
        return frame->page(0)->dialog()->ControlAs<QAbstractButton>(id);
    };
    EXPECT_FALSE(box(pp::kShowCameraControl)->isChecked());
    EXPECT_TRUE(box(pp::kShowCommunication)->isChecked());
    EXPECT_FALSE(box(pp::kShowAbout)->isChecked());

    box(pp::kShowCommunication)->click();
    frame->applyButton()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(k4test::ProfileValue("Communication", "Is Visible"), "0");
    EXPECT_FALSE(control.ui().toolWindow(0)->isVisible()) << "unchanged boxes set nothing";
}

TEST(PropertyPages, TheModuleServesBothPagesByClassIdAndPage2ExchangesNothing) {
    const auto second = ui::CreatePropertyPage(xvekk4::kClsidOlePropPage2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->caption(), "Prop 2");
    EXPECT_EQ(second->dialog(), nullptr);
    // With no dialog behind the page, these two calls have only to return without failing.
    second->UpdateFromObjects();
    second->ApplyToObjects();
    EXPECT_NE(ui::CreatePropertyPage(xvekk4::kClsidOlePropPage1), nullptr);
    // The control's own class id names no property page, so the factory answers with null.
    EXPECT_EQ(ui::CreatePropertyPage(xvekk4::kClsidXVekK4), nullptr);
}

}  // namespace
