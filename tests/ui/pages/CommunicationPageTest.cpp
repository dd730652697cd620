// The Communication page's window through widget input: start-up, the port list, the
// interactive search, the area list and Store, the log and its file, a failed
// synchronisation with its indicator, the timers.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "platform/file/FileContent.h"
#include "platform/profile/PrivateProfile.h"
#include "resources/DialogTemplates.h"
#include "tests/ui/pages/PageWindowFixture.h"

namespace k4test {
namespace {

namespace id = resources::communication_page;
namespace profile = platform::profile;
using automation::Answer;
using k4sim::Fault;

// An absent key reads as "<missing>", so a test cannot mistake it for an empty value.
std::string ProfileValue(std::string_view section, std::string_view key) {
    return profile::GetPrivateProfileString(section, key, "<missing>", profile::ProfilePath());
}

// The function returns void because ASSERT needs it. A failed write is reported, but the calling
// test goes on.
void SetProfileValue(std::string_view section, std::string_view key, std::string_view value) {
    ASSERT_TRUE(profile::WritePrivateProfileString(section, key, value, profile::ProfilePath()));
}

// Tests reach the widgets by their resource ids. CreateWindows is left to each test, because
// start-up uses the stored port and the cameras that exist at that moment.
class CommunicationPageTest : public PageWindowTest {
protected:
    QString OnlineText() const { return CommunicationControl<QLabel>(id::kOnlineText)->text(); }
    // Qt separates the lines of plain text with a single line feed, so expectations here use \n
    // where the logged messages have \r\n.
    QString LogText() const {
        return CommunicationControl<QPlainTextEdit>(id::kMessages)->toPlainText();
    }
    // The indicator is judged by the image its control holds; 0 means no image.
    bool ErrorIndicatorShown() const {
        return communication_.window()->ImageOf(id::kErrorIndicator) != 0;
    }
    // Moves the selection of a list one entry down or up with the keyboard.
    void Key(int list, Qt::Key key) {
        auto* box = CommunicationControl<QComboBox>(list);
        // Leaves the helper before a null box reaches keyClick.
        ASSERT_NE(box, nullptr);
        // A key press makes the combo box report a choice by the user. Calling setCurrentIndex
        // would not emit the activated signal.
        QTest::keyClick(box, key);
    }
};

TEST_F(CommunicationPageTest, StartUpWithCameraOnTheProfilesPort) {
    SetProfileValue("Communication", "ComPort", "3");
    cameras_.Start(3).UpdateModel([](k4sim::CameraModel& model) { model.SetPowerUpArea(1); });
    CreateWindows();
    EXPECT_EQ(OnlineText(), "On-line");
    EXPECT_EQ(CommunicationControl<QComboBox>(id::kComPort)->currentText(), "COM3");
    EXPECT_EQ(CommunicationControl<QComboBox>(id::kComPort)->count(), 16);
    EXPECT_EQ(CommunicationControl<QLineEdit>(id::kEepromArea)->text(), "User 1");
    EXPECT_EQ(CommunicationControl<QLabel>(id::kSynchronizedText)->text(), "Not Synchronized");
    // isVisibleTo asks whether the icon would show if the window did. isVisible would be false for
    // any widget in a window that is not on screen and so prove nothing.
    EXPECT_FALSE(
        CommunicationControl<QWidget>(id::kActivityIcon)->isVisibleTo(communication_.window()));
    EXPECT_FALSE(ErrorIndicatorShown());
    EXPECT_TRUE(prompts_.prompts().empty());
    EXPECT_EQ(CommunicationControl<QWidget>(id::kAuto)->toolTip(),
              "Click to search for camera on COM1..COM16");
}

// The page as the module makes it, with the real timer periods.
TEST_F(CommunicationPageTest, StartUpWithoutCameraOrWithPortZeroShowsNoMessage) {
    // Port 2 is valid but has no camera: entry 1 and "Off-line". Port 0 is no port: no entry,
    // index -1, and a blank text.
    for (const char* stored : {"2", "0"}) {
        SCOPED_TRACE(stored);
        IsolatedEnvironment env;
        automation::ScriptedPrompts prompts;
        xvekk4::CXVekCamCtrl control(prompts);
        const auto made = ui::MakeCommunicationPage({control, prompts, desktop_});
        // The factory returns a more general type. The cast to a reference throws if the object is
        // of another class, which fails the test at once.
        auto& page = dynamic_cast<ui::CCommunicationPage&>(*made);
        control.AttachPages(ViewsOf(page));
        // Has to be stored before CreatePageWindow, where the page starts up with it.
        SetProfileValue("Communication", "ComPort", stored);
        QWidget frame;
        ASSERT_TRUE(page.CreatePageWindow(&frame));
        const bool zero = std::string_view(stored) == "0";
        EXPECT_EQ(page.ControlAs<QLabel>(id::kOnlineText)->text(), zero ? "" : "Off-line");
        EXPECT_EQ(page.ControlAs<QComboBox>(id::kComPort)->currentIndex(), zero ? -1 : 1);
        EXPECT_NE(page.window()->ImageOf(id::kOnlineIcon), 0);
        EXPECT_TRUE(prompts.prompts().empty());
        EXPECT_EQ(page.linkCheckTimer().timer().interval(), 60000);
        ViewsOf(page).communication->ShowSendingStatus(true);
        // Ending the exchange is what starts the hide timer, so both calls are needed before its
        // interval can be read below.
        ViewsOf(page).communication->ShowSendingStatus(false);
        EXPECT_EQ(page.activityTimer().timer().interval(), 200);
        // made is destroyed before control, so the control has to let go of the page first.
        control.AttachPages({});
    }
}

TEST_F(CommunicationPageTest, ChoosingAPortWithoutCameraShowsTheErrorBox) {
    cameras_.Start(1);
    CreateWindows();
    EXPECT_EQ(OnlineText(), "On-line");
    // Start-up selected COM1, so one step down is COM2. The port is stored and stays selected even
    // though the connection fails.
    Key(id::kComPort, Qt::Key_Down);  // COM2, no camera
    EXPECT_EQ(PromptTexts(prompts_), std::vector<std::string>{CameraNotFoundText(2)});
    EXPECT_EQ(OnlineText(), "Off-line");
    EXPECT_EQ(CommunicationControl<QComboBox>(id::kComPort)->currentText(), "COM2");
    EXPECT_EQ(ProfileValue("Communication", "ComPort"), "2");
}

TEST_F(CommunicationPageTest, AreaListAndStore) {
    auto& camera = cameras_.Start(1);
    CreateWindows();
    auto* areas = CommunicationControl<QComboBox>(id::kSettingsArea);
    auto* store = CommunicationControl<QPushButton>(id::kStore);
    EXPECT_EQ(areas->currentText(), "Factory");
    EXPECT_FALSE(store->isEnabled());
    // Each key press is a complete choice, so User 1 is selected on the way from Factory to User
    // 2.
    Key(id::kSettingsArea, Qt::Key_Down);
    Key(id::kSettingsArea, Qt::Key_Down);
    EXPECT_EQ(areas->currentText(), "User 2");
    EXPECT_TRUE(store->isEnabled());
    EXPECT_EQ(ProfileValue("User Area", "Selected User Area"), "2");
    // Removes the start-up exchange, leaving only the line that the click on Store sends.
    camera.ClearReceived();
    Click(store);
    EXPECT_EQ(cameras_.ReceivedLines(1), std::vector<std::string>{"SA=2\r\n"});
    Key(id::kSettingsArea, Qt::Key_Up);
    Key(id::kSettingsArea, Qt::Key_Up);
    EXPECT_FALSE(store->isEnabled());
    EXPECT_EQ(ProfileValue("User Area", "Selected User Area"), "0");
}

TEST_F(CommunicationPageTest, PowerUpAreaFiveLeavesTheFieldEmpty) {
    auto& camera = cameras_.Start(1);
    CreateWindows();
    EXPECT_EQ(CommunicationControl<QLineEdit>(id::kEepromArea)->text(), "Factory");
    // Start-up has already filled the field with "Factory". Only the query sent by the button gets
    // the number 5, which names no area, and the old text must go.
    camera.InjectFault("EA?", Fault::Reply("EA=5\r\n"));
    Click(CommunicationControl<QWidget>(id::kGetArea));
    EXPECT_EQ(CommunicationControl<QLineEdit>(id::kEepromArea)->text(), "");
}

TEST_F(CommunicationPageTest, FailedSynchronizeProgramShowsItsLineAndIndicator) {
    CreateWindows();  // no camera
    Click(CommunicationControl<QWidget>(id::kSynchronizeProgram));
    // Compares only the beginning, where the newest entry stands.
    EXPECT_TRUE(LogText().startsWith("Operation failed. The Camera is offline ******\n"));
    EXPECT_TRUE(ErrorIndicatorShown());
    EXPECT_EQ(prompts_.waitCursorDepth(), 0);
    // The next logged exchange removes the indicator.
    ViewsOf(communication_).communication->AddControlToolMessage("SH?\r\nSH=0\r\n");
    EXPECT_FALSE(ErrorIndicatorShown());
    // The exchange is placed above the failure line, which stays in the log when the indicator
    // goes.
    EXPECT_TRUE(LogText().startsWith("SH?\nSH=0\nOperation failed"));
    Click(CommunicationControl<QWidget>(id::kClearMessages));
    EXPECT_EQ(LogText(), "");
}

TEST_F(CommunicationPageTest, LogLimitAndWriteToFile) {
    CreateWindows();
    Click(CommunicationControl<QWidget>(id::kWriteMessages));
    EXPECT_TRUE(prompts_.prompts().empty()) << "an empty log opens no dialog";

    // Puts the log over its limit, so that the next message empties it first and then stands
    // alone.
    ViewsOf(communication_).communication->AddControlToolMessage(std::string(10001, 'x'));
    ViewsOf(communication_).communication->AddControlToolMessage("SU=100\r\nCOMPLETE\r\n");
    EXPECT_EQ(LogText(), "SU=100\nCOMPLETE\n");
    ViewsOf(communication_).communication->AddControlToolMessage("SH?\r\nSH=3\r\n");

    const auto path = env_.root() / "messages.txt";
    prompts_.QueueFileName(automation::FileDialogResult::Chosen(path.string()));
    Click(CommunicationControl<QWidget>(id::kWriteMessages));
    // The file has CRLF line ends although the widget's own text has only line feeds, so the saved
    // text keeps the form in which the messages arrived.
    EXPECT_EQ(platform::ReadFileContent(path), "SH?\r\nSH=3\r\nSU=100\r\nCOMPLETE\r\n");
}

TEST_F(CommunicationPageTest, InteractiveSearchDeclinesComTwoAndAcceptsComSeven) {
    cameras_.Start(2);
    cameras_.Start(7);
    CreateWindows();
    // Both answers must wait in the queue before the click, since the whole search, questions
    // included, runs inside it. No passes over COM2 and Yes takes COM7.
    prompts_.QueueAnswer(Answer::kNo);
    prompts_.QueueAnswer(Answer::kYes);
    Click(CommunicationControl<QWidget>(id::kAuto));
    EXPECT_EQ(PromptTexts(prompts_).size(), 2u);
    EXPECT_EQ(CommunicationControl<QComboBox>(id::kComPort)->currentText(), "COM7");
    EXPECT_EQ(OnlineText(), "On-line");
    EXPECT_EQ(ProfileValue("Communication", "ComPort"), "7");
    EXPECT_EQ(prompts_.waitCursorDepth(), 0);
}

TEST_F(CommunicationPageTest, ActivityIndicatorHidesAfterTheLastExchange) {
    cameras_.Start(1).ClearReceived();
    CreateWindows();
    // Start-up has added lines since the camera was started, so they are cleared again. Otherwise
    // the first line checked at the end would not be the load command.
    cameras_[1].ClearReceived();
    control_.Invoke(xvekk4::dispid::kShowCommunicationWnd, automation::InvokeKind::kPropertyPut,
                    {automation::Argument(automation::Variant(true))});
    QWidget* icon = CommunicationControl<QWidget>(id::kActivityIcon);
    Click(CommunicationControl<QWidget>(id::kLoad));  // the factory area
    // Checked right after the click, before the event loop runs again and the hide timer can fire.
    EXPECT_TRUE(icon->isVisibleTo(communication_.window()));
    EXPECT_EQ(CommunicationControl<QLabel>(id::kActivityText)->text(), "Receiving");
    EXPECT_TRUE(communication_.activityTimer().timer().isActive());
    // qWaitFor keeps the event loop running, so the real timer can fire. 5000 ms is only an upper
    // limit; the wait ends as soon as the icon is hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !icon->isVisibleTo(communication_.window()); }, 5000));
    EXPECT_FALSE(communication_.activityTimer().timer().isActive());
    EXPECT_EQ(cameras_.ReceivedLines(1).front(), "LD=0\r\n");
}

TEST_F(CommunicationPageTest, HiddenWindowsTimerSendsNothing) {
    auto& camera = cameras_.Start(1);
    CreateWindows();
    ASSERT_FALSE(communication_.visibleFlag());
    // The timer runs while the window is hidden, too. What holds back the query is the visible
    // flag, tested each time the timer fires.
    EXPECT_TRUE(communication_.linkCheckTimer().timer().isActive());
    camera.ClearReceived();
    QTest::qWait(200);  // several periods of the shortened timer
    EXPECT_TRUE(cameras_.ReceivedLines(1).empty());

    communication_.SetVisibleFlag(true);
    // Nothing but the flag has changed, so the next tick of the same timer must send the query.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cameras_.ReceivedLines(1).empty(); }, 5000));
    EXPECT_EQ(cameras_.ReceivedLines(1).front(), "SH?\r\n");
    communication_.SetVisibleFlag(false);
}

// After the camera came back, choosing the port already selected connects again, as
// any other choice of a port does.
TEST_F(CommunicationPageTest, ChoosingTheSelectedPortAgainReconnectsWhenOffLine) {
    cameras_.Start(1);
    CreateWindows();
    ASSERT_EQ(OnlineText(), "On-line");
    // Only the control's side is closed. The simulated camera still runs on COM1, so a new
    // connection can succeed.
    control_.Disconnect();  // unplugged
    ASSERT_EQ(OnlineText(), "Off-line");
    auto* ports = CommunicationControl<QComboBox>(id::kComPort);
    // The entry is picked with the mouse from the open list, because a key press would move to
    // another port. The index stays 0 throughout, so a page that reacted only to index changes
    // would miss this choice.
    ports->showPopup();
    QAbstractItemView* list = ports->view();
    // The list has to be on screen before its entry has a position that can be clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect entry = list->visualRect(ports->model()->index(0, 0));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
    EXPECT_EQ(OnlineText(), "On-line");
    EXPECT_TRUE(prompts_.prompts().empty());
}

}  // namespace
}  // namespace k4test
