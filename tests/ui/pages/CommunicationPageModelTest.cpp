// The Communication page model on a real control and simulated cameras: start-up,
// port choice, the interactive search, the area list, the log and its file, failed
// operations, the activity and link-check timers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "control/XVekK4TypeLib.h"
#include "platform/file/FileContent.h"
#include "platform/profile/PrivateProfile.h"
#include "tests/ui/pages/PageModelFixture.h"
#include "ui/pages/communication/CommunicationPageModel.h"

namespace k4test {
namespace {

namespace profile = platform::profile;
using automation::Answer;
using automation::FileDialogResult;
using automation::PromptKind;
using automation::PromptRecord;
using k4sim::Fault;
using ui::CommunicationPageModel;

// The log line for an operation tried without a connected camera. It carries its own CRLF, so it
// can be compared as the whole log or as the tail of a longer one.
constexpr char kOfflineLine[] = "Operation failed. The Camera is offline ******\r\n";

// Stands in for the window. A test puts its choice into selections, the model fetches it through
// ReadSelections, and the next Refresh overwrites it with the entries the model settled on.
class FakeCommunicationDisplay final : public ui::CommunicationDisplay {
public:
    // The lists show the fields' selections, as the window's do after a refresh.
    void Refresh() override {
        ++refreshes;
        // page is null until a test or fixture assigns it, which can only happen after the model
        // has been constructed with this display.
        if (page) selections = {page->fields().portEntry, page->fields().areaEntry};
    }
    ui::CommunicationSelections ReadSelections() const override { return selections; }

    // Not owned. The model refers to the display and the display points back to the model, so the
    // pointer is set as a second step.
    const CommunicationPageModel* page = nullptr;
    ui::CommunicationSelections selections;
    int refreshes = 0;
};

// The default "<missing>" tells an absent key from one stored with an empty value, which some
// tests expect as "".
std::string ProfileValue(std::string_view section, std::string_view key) {
    return profile::GetPrivateProfileString(section, key, "<missing>", profile::ProfilePath());
}

// A failed ASSERT leaves only this helper, not the calling test, and it needs a void return type.
void SetProfileValue(std::string_view section, std::string_view key, std::string_view value) {
    ASSERT_TRUE(profile::WritePrivateProfileString(section, key, value, profile::ProfilePath()));
}

class CommunicationPageModelTest : public PageModelTest {
protected:
    // The body runs when all members exist, so page_ can be handed to the display and to the
    // control here. Start-up is left to Initialize, which gives a test time to prepare the profile
    // and the cameras first.
    CommunicationPageModelTest() {
        display_.page = &page_;
        control_.AttachPages({.communication = &page_});
    }

    void Initialize() { page_.Initialize(false); }
    // Ports count from 1 and list entries from 0, so port 5 is entry 4. The selection must be in
    // place before OnPortSelected, as the model learns the choice from the display.
    void ChoosePort(int port) {
        display_.selections.portEntry = port - 1;
        page_.OnPortSelected();
    }
    // Here entry and area number are the same: 0 is Factory, 1 to 3 are the user areas.
    void ChooseArea(int entry) {
        display_.selections.areaEntry = entry;
        page_.OnAreaSelected();
    }

    FakeCommunicationDisplay display_;
    ManualTimer activityTimer_;
    ManualTimer linkCheckTimer_;
    // The lambda given to page_ reads this member on each call, so a test can hide or show the
    // window after construction.
    bool visible_ = true;
    // Must stay below the display, the timers and visible_: members are constructed in the order
    // of declaration and destroyed in reverse, so what the model is given exists before it and
    // outlives it.
    CommunicationPageModel page_{ui::OwnerControl(control_, pagePrompts_), display_, activityTimer_,
                                 linkCheckTimer_, [this] { return visible_; }};
};

TEST_F(CommunicationPageModelTest, StartUpOnTheProfilesPortWithCamera) {
    SetProfileValue("Communication", "ComPort", "3");
    // The camera and its power-up area have to be ready before Initialize, which connects and
    // fetches the area during start-up.
    cameras_.Start(3).UpdateModel([](k4sim::CameraModel& model) { model.SetPowerUpArea(2); });
    Initialize();

    const auto& fields = page_.fields();
    EXPECT_EQ(fields.onlineText, "On-line");
    EXPECT_TRUE(fields.onlineIcon);
    EXPECT_EQ(fields.portEntry, 2);
    EXPECT_EQ(fields.portEntries.size(), 16u);
    EXPECT_EQ(fields.portEntries.front(), "COM1");
    EXPECT_EQ(fields.portEntries.back(), "COM16");
    EXPECT_EQ(fields.synchronizedText, "Not Synchronized");
    EXPECT_FALSE(fields.synchronizedIcon);
    EXPECT_EQ(fields.eepromAreaText, "User 2");
    // The area read from the camera is also written to the profile, with the same text as the
    // field.
    EXPECT_EQ(ProfileValue("Communication", "EEPROM Current Area"), "User 2");
    EXPECT_FALSE(fields.errorIndicatorOn);
    EXPECT_TRUE(prompts_.prompts().empty());
    EXPECT_TRUE(linkCheckTimer_.running);
    EXPECT_EQ(linkCheckTimer_.period, std::chrono::milliseconds(60000));
    EXPECT_EQ(ProfileValue("Communication", "Is Visible"), "0");
}

// A missing port means COM1, entry 0, which is tried and found off line. The stored values 0 and
// 17 lie outside 1 to 16, so no entry is selected and the on-line text stays blank. None of the
// three may raise a prompt.
TEST_F(CommunicationPageModelTest, StartUpWithoutCameraOrWithPortZeroIsSilent) {
    struct Case {
        const char* storedPort;
        const char* onlineText;
        int portEntry;
    };
    for (const Case& c : {Case{nullptr, "Off-line", 0}, Case{"0", "", -1}, Case{"17", "", -1}}) {
        SCOPED_TRACE(c.storedPort ? c.storedPort : "missing");
        // Each row gets its own environment, control and page, so a port stored by one row cannot
        // reach the next. The environment is declared first and therefore destroyed last.
        IsolatedEnvironment env;
        automation::ScriptedPrompts prompts;
        xvekk4::CXVekCamCtrl control(prompts);
        FakeCommunicationDisplay display;
        ManualTimer timer1, timer2;
        CommunicationPageModel page(ui::OwnerControl(control, prompts), display, timer1, timer2,
                                    [] { return true; });
        display.page = &page;
        control.AttachPages({.communication = &page});
        if (c.storedPort) SetProfileValue("Communication", "ComPort", c.storedPort);
        page.Initialize(false);
        // page is declared after control and so destroyed before it. Detaching here keeps the
        // control from holding a pointer to a page that is gone.
        control.AttachPages({});
        EXPECT_EQ(page.fields().onlineText, c.onlineText);
        EXPECT_FALSE(page.fields().onlineIcon);
        EXPECT_EQ(page.fields().portEntry, c.portEntry);
        EXPECT_EQ(page.fields().eepromAreaText, "");
        EXPECT_TRUE(prompts.prompts().empty());
    }
}

// A failed connection does not undo the choice: entry 4 stays selected and "5" is stored, although
// the camera on COM1 was on line a moment before.
TEST_F(CommunicationPageModelTest, ChoosingAPortWithoutCameraShowsTheErrorAndStoresThePort) {
    cameras_.Start(1);
    Initialize();
    EXPECT_EQ(page_.fields().onlineText, "On-line");

    ChoosePort(5);
    EXPECT_EQ(PromptTexts(prompts_), std::vector<std::string>{CameraNotFoundText(5)});
    EXPECT_EQ(prompts_.prompts()[0].caption, "XVekK4");
    EXPECT_EQ(page_.fields().onlineText, "Off-line");
    EXPECT_EQ(page_.fields().portEntry, 4);
    EXPECT_EQ(ProfileValue("Communication", "ComPort"), "5");
}

TEST_F(CommunicationPageModelTest, AreaListEnablesStoreForUserAreasAndStoresThere) {
    cameras_.Start(1);
    Initialize();
    EXPECT_EQ(page_.fields().areaEntries,
              (std::vector<std::string>{"Factory", "User 1", "User 2", "User 3"}));
    EXPECT_EQ(page_.fields().areaEntry, 0);
    EXPECT_FALSE(page_.fields().storeEnabled);

    ChooseArea(2);
    EXPECT_TRUE(page_.fields().storeEnabled);
    EXPECT_EQ(ProfileValue("User Area", "Selected User Area"), "2");
    // Drops the lines exchanged during start-up, so the comparison below sees only what OnStore
    // sends.
    cameras_[1].ClearReceived();
    page_.OnStore();
    // The number in the command is the chosen area: entry 2 gives SA=2.
    EXPECT_EQ(cameras_.ReceivedLines(1), std::vector<std::string>{"SA=2\r\n"});

    ChooseArea(0);
    EXPECT_FALSE(page_.fields().storeEnabled);
    EXPECT_EQ(ProfileValue("User Area", "Selected User Area"), "0");
    EXPECT_TRUE(PromptTexts(prompts_).empty());
}

// No camera is started, so the selection and the state of Store can come from the profile alone.
TEST_F(CommunicationPageModelTest, StoredUserAreaIsSelectedAtStartUp) {
    SetProfileValue("User Area", "Selected User Area", "3");
    Initialize();
    EXPECT_EQ(page_.fields().areaEntry, 3);
    EXPECT_TRUE(page_.fields().storeEnabled);
}

TEST_F(CommunicationPageModelTest, PowerUpAreaOutsideTheAreasLeavesTheFieldEmpty) {
    auto& camera = cameras_.Start(1);
    Initialize();
    EXPECT_EQ(page_.fields().eepromAreaText, "Factory");
    // The valid areas end at 3. Start-up has already read "Factory" without the fault, so the
    // empty field below proves that the old text was removed, not that it was never filled.
    camera.InjectFault("EA?", Fault::Reply("EA=5\r\n"));
    page_.OnGetArea();
    EXPECT_EQ(page_.fields().eepromAreaText, "");
    // The key is present with an empty value; an absent key would read "<missing>".
    EXPECT_EQ(ProfileValue("Communication", "EEPROM Current Area"), "");
}

TEST_F(CommunicationPageModelTest,
       FailedSynchronizeProgramLogsAndShowsTheIndicatorUntilTheNextLine) {
    Initialize();  // no camera
    page_.OnSynchronizeProgram();
    EXPECT_EQ(page_.messages().text(), kOfflineLine);
    EXPECT_TRUE(page_.fields().errorIndicatorOn);
    EXPECT_EQ(prompts_.waitCursorDepth(), 0);
    // One wait cursor was shown and taken away again, although the operation failed.
    EXPECT_EQ(prompts_.waitCursorsShown(), 1);

    page_.AddControlToolMessage("SH?\r\nSH=0\r\n");
    EXPECT_FALSE(page_.fields().errorIndicatorOn);
    // New messages go on top: the exchange added last stands before the older failure line.
    EXPECT_EQ(page_.messages().text(), std::string("SH?\r\nSH=0\r\n") + kOfflineLine);

    // There is still no camera, so loading fails as well and turns the indicator on again. That
    // leaves something for OnClearMessages to remove.
    page_.OnLoad();
    EXPECT_TRUE(page_.fields().errorIndicatorOn);
    page_.OnClearMessages();
    EXPECT_FALSE(page_.fields().errorIndicatorOn);
    EXPECT_TRUE(page_.messages().empty());
    EXPECT_TRUE(prompts_.prompts().empty());
}

TEST_F(CommunicationPageModelTest, FailureOtherThanOfflineAddsNoLineButShowsTheIndicator) {
    auto& camera = cameras_.Start(1);
    Initialize();
    // The camera is connected and refuses the query, so this failure is not an off-line one. The
    // indicator is then the only sign the page itself adds.
    camera.InjectFault("BI?", Fault::Refuse());
    page_.OnSynchronizeProgram();
    EXPECT_TRUE(page_.fields().errorIndicatorOn) << page_.messages().text();
    EXPECT_EQ(page_.messages().text().find("Operation failed"), std::string::npos);
}

TEST_F(CommunicationPageModelTest, LogIsEmptiedPastItsLimitAndWrittenExactlyAsShown) {
    Initialize();
    // An empty log opens no dialog.
    page_.OnWriteMessages();
    EXPECT_TRUE(prompts_.prompts().empty());

    // This one message leaves the log over its limit. The next message finds it so and replaces
    // the contents instead of being added on top, so no x remains.
    page_.AddControlToolMessage(std::string(10001, 'x'));
    page_.AddControlToolMessage("SU=100\r\nCOMPLETE\r\n");
    EXPECT_EQ(page_.messages().text(), "SU=100\r\nCOMPLETE\r\n");
    page_.AddControlToolMessage("SH?\r\nSH=3\r\n");

    const auto path = env_.root() / "log.txt";
    // The answer must be queued before the call, because the scripted prompts reply from the queue
    // while OnWriteMessages runs.
    prompts_.QueueFileName(FileDialogResult::Chosen(path.string()));
    page_.OnWriteMessages();
    EXPECT_EQ(FileDialogs(prompts_),
              (std::vector<PromptRecord>{
                  {PromptKind::kSaveFile, "Control Tool Messages (*.txt)|*.txt||", "txt", {}}}));
    // The file holds the same bytes as the log: newest exchange first, with CRLF line ends.
    EXPECT_EQ(platform::ReadFileContent(path), "SH?\r\nSH=3\r\nSU=100\r\nCOMPLETE\r\n");
    EXPECT_EQ(prompts_.waitCursorDepth(), 0);

    // A file that cannot be written (a directory stands in its place): a box names it.
    const auto occupied = env_.root() / "occupied.txt";
    // A directory cannot be opened for writing by any user, while a write-protected file would not
    // stop a privileged one.
    std::filesystem::create_directory(occupied);
    prompts_.QueueFileName(FileDialogResult::Chosen(occupied.string()));
    page_.OnWriteMessages();
    ASSERT_EQ(PromptTexts(prompts_).size(), 1u);
    EXPECT_NE(PromptTexts(prompts_)[0].find(occupied.string()), std::string::npos)
        << PromptTexts(prompts_)[0];
    EXPECT_EQ(prompts_.waitCursorDepth(), 0);

    // Cancel writes nothing; a failing dialog shows its box.
    prompts_.QueueFileName(FileDialogResult::Cancelled());
    page_.OnWriteMessages();
    prompts_.QueueFileName(FileDialogResult::Failed());
    page_.OnWriteMessages();
    // One box came from the occupied path and one from the failed dialog. Cancelling added none.
    EXPECT_EQ(PromptTexts(prompts_).size(), 2u);
    EXPECT_EQ(prompts_.prompts().back().text, "Error in Save Dialog !");
    EXPECT_EQ(prompts_.prompts().back().caption, "Save Error");
}

TEST_F(CommunicationPageModelTest, SettingsFilesGoThroughTheirDialogsAndErrorsReachABox) {
    cameras_.Start(1);
    Initialize();
    const auto file = env_.root() / "setup.cam";
    prompts_.QueueFileName(FileDialogResult::Chosen(file.string()));
    page_.OnWriteSettingsFile();
    EXPECT_TRUE(std::filesystem::exists(file));

    const auto notSettings = env_.root() / "other.cam";
    // The file exists and has a section, so the error comes from its contents and not from a
    // failure to open it. The box gives the full path.
    std::ofstream(notSettings) << "[Main]\r\n";
    prompts_.QueueFileName(FileDialogResult::Chosen(notSettings.string()));
    page_.OnReadSettingsFile();
    // Writing the settings has already recorded a save dialog, so the open dialog is the last
    // entry and not the only one.
    EXPECT_EQ(FileDialogs(prompts_).back(),
              (PromptRecord{PromptKind::kOpenFile, "Camera setup (*.cam)|*.cam||", "cam", {}}));
    EXPECT_EQ(PromptTexts(prompts_),
              std::vector<std::string>{"The file \"" + notSettings.string() +
                                       "\" is not a valid inifile for RM-K4"});
    EXPECT_EQ(prompts_.waitCursorDepth(), 0);

    prompts_.QueueFileName(FileDialogResult::Failed());
    page_.OnReadSettingsFile();
    EXPECT_EQ(prompts_.prompts().back().text, "Error in Load Dialog !");
    EXPECT_EQ(prompts_.prompts().back().caption, "Load Error");
}

// The end of an exchange does not hide the indicator but starts the timer, and only
// OnActivityTimer hides it. Short exchanges thus stay visible for 200 ms.
TEST_F(CommunicationPageModelTest, ActivityIndicatorGoesWithTheTimerAfterTheLastExchange) {
    EXPECT_EQ(ui::communication::kActivityHideDelay, std::chrono::milliseconds(200));
    EXPECT_EQ(ui::communication::kLinkCheckPeriod, std::chrono::milliseconds(60000));

    page_.ShowSendingStatus(true);
    EXPECT_TRUE(page_.fields().activityShown);
    EXPECT_EQ(page_.fields().activityText, "Sending");
    EXPECT_EQ(page_.fields().activity, ui::Activity::kSending);
    const int refreshes = display_.refreshes;
    page_.ShowSendingStatus(false);
    EXPECT_EQ(display_.refreshes, refreshes) << "ending refreshes nothing";
    EXPECT_TRUE(page_.fields().activityShown);
    EXPECT_TRUE(activityTimer_.running);
    EXPECT_EQ(activityTimer_.period, std::chrono::milliseconds(200));

    // A second exchange before the timer fired restarts it.
    page_.ShowReceivingStatus(true);
    EXPECT_EQ(page_.fields().activityText, "Receiving");
    EXPECT_EQ(page_.fields().activity, ui::Activity::kReceiving);
    page_.ShowReceivingStatus(false);
    // Each of the two ends started the timer once, so the delay runs from the end of the last
    // exchange and not of the first.
    EXPECT_EQ(activityTimer_.starts, 2);

    // The manual timer does not fire by itself, so the test calls the handler. The model must stop
    // the timer there, or it would go on firing.
    page_.OnActivityTimer();
    EXPECT_FALSE(page_.fields().activityShown);
    EXPECT_FALSE(activityTimer_.running);
}

TEST_F(CommunicationPageModelTest, LinkCheckProbesOnlyWhileTheWindowIsVisible) {
    auto& camera = cameras_.Start(1);
    Initialize();
    // Start-up has already talked to the camera. Without clearing, the check that a hidden window
    // sends nothing would fail on those lines.
    camera.ClearReceived();
    visible_ = false;
    page_.OnLinkCheckTimer();
    EXPECT_TRUE(cameras_.ReceivedLines(1).empty());

    visible_ = true;
    page_.OnLinkCheckTimer();
    EXPECT_EQ(cameras_.ReceivedLines(1), std::vector<std::string>{"SH?\r\n"});

    // A camera that stopped answering goes off line.
    camera.InjectFault("", Fault::Silent(), k4sim::FaultRule::kUntilCleared);
    page_.OnLinkCheckTimer();
    EXPECT_EQ(page_.fields().onlineText, "Off-line");
}

// Start-up runs in the constructor, before a test starts its cameras, so each search begins off
// line on COM1 with no prompts recorded.
class InteractiveSearchTest : public CommunicationPageModelTest {
protected:
    InteractiveSearchTest() {
        Initialize();  // COM1 without camera
    }
    static std::string Question(int port) {
        return "Use Camera found on COM" + std::to_string(port) +
               " ?\n(Select NO to continue the search.)";
    }
};

// Answers are used in the order they were queued: No for COM2 lets the search go on, Yes for COM7
// ends it there and stores the port.
TEST_F(InteractiveSearchTest, DeclineComTwoAcceptComSeven) {
    cameras_.Start(2);
    cameras_.Start(7);
    prompts_.QueueAnswer(Answer::kNo);
    prompts_.QueueAnswer(Answer::kYes);
    page_.OnAutoSearch();

    EXPECT_EQ(PromptTexts(prompts_), (std::vector<std::string>{Question(2), Question(7)}));
    // The wait cursor is down while each question is on screen, and yet the whole search counts as
    // showing it once.
    EXPECT_EQ(pagePrompts_.waitCursorAtPrompts, (std::vector<bool>{false, false}));
    EXPECT_EQ(prompts_.waitCursorsShown(), 1);
    EXPECT_EQ(prompts_.waitCursorDepth(), 0);
    EXPECT_EQ(page_.fields().portEntry, 6);
    EXPECT_EQ(page_.fields().onlineText, "On-line");
    EXPECT_EQ(ProfileValue("Communication", "ComPort"), "7");
    EXPECT_EQ(ComPort(), 7);
}

// After COM7 is declined the search still runs through the remaining ports. It ends on COM16,
// where no camera answers, hence "Off-line".
TEST_F(InteractiveSearchTest, DecliningEveryCameraEndsWithNoCameraFound) {
    cameras_.Start(2);
    cameras_.Start(7);
    prompts_.QueueAnswer(Answer::kNo);
    prompts_.QueueAnswer(Answer::kNo);
    page_.OnAutoSearch();
    EXPECT_EQ(PromptTexts(prompts_),
              (std::vector<std::string>{Question(2), Question(7), "No camera found"}));
    EXPECT_EQ(pagePrompts_.waitCursorAtPrompts, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(page_.fields().onlineText, "Off-line");
    EXPECT_EQ(ComPort(), 16);
}

TEST_F(InteractiveSearchTest, DeclinedCameraOnComSixteenEndsTheSearch) {
    cameras_.Start(16);
    prompts_.QueueAnswer(Answer::kNo);
    page_.OnAutoSearch();
    EXPECT_EQ(PromptTexts(prompts_), (std::vector<std::string>{Question(16), "No camera found"}));
    // The closing text is a plain message, not another question, so it needs no queued answer.
    EXPECT_EQ(prompts_.prompts().back().kind, automation::PromptKind::kMessage);
    // The declined camera stays connected: no further search closed it.
    EXPECT_EQ(ComPort(), 16);
    EXPECT_EQ(page_.fields().onlineText, "On-line");
    EXPECT_EQ(page_.fields().portEntry, 15);
}

// The last port stays in the search after a camera before it is declined.
TEST_F(InteractiveSearchTest, DeclineComFifteenAcceptComSixteen) {
    cameras_.Start(15);
    cameras_.Start(16);
    // With COM15 declined just one port is left. A search that stopped one port early would end
    // with "No camera found" and never ask about COM16.
    prompts_.QueueAnswer(Answer::kNo);
    prompts_.QueueAnswer(Answer::kYes);
    page_.OnAutoSearch();
    EXPECT_EQ(PromptTexts(prompts_), (std::vector<std::string>{Question(15), Question(16)}));
    EXPECT_EQ(ComPort(), 16);
    EXPECT_EQ(page_.fields().portEntry, 15);
    EXPECT_EQ(ProfileValue("Communication", "ComPort"), "16");
}

TEST_F(InteractiveSearchTest, NoCameraAtAllAsksNothing) {
    page_.OnAutoSearch();
    EXPECT_EQ(PromptTexts(prompts_), std::vector<std::string>{"No camera found"});
    EXPECT_EQ(pagePrompts_.waitCursorAtPrompts, std::vector<bool>{false});
    // Even a search without result stores a port: the last one tried, in place of COM1.
    EXPECT_EQ(ProfileValue("Communication", "ComPort"), "16");
}

}  // namespace
}  // namespace k4test
