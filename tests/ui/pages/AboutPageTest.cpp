// The About page's window through widget input: off line, firmware 130 and 131, the
// user ID modes and save with the bytes the camera received, the field's limit, the
// help documents, the link, always on top.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>
#include <fstream>

#include "platform/profile/PrivateProfile.h"
#include "resources/DialogTemplates.h"
#include "tests/ui/pages/PageWindowFixture.h"
#include "ui/dialog/ResourceImages.h"
#include "ui/pages/about/CLinkLabel.h"

namespace k4test {
namespace {

namespace id = resources::about_page;
namespace profile = platform::profile;

std::string AboutProfileValue(std::string_view key) {
    return profile::GetPrivateProfileString("About", key, "<missing>", profile::ProfilePath());
}

// Runs the test in a working directory of its own (the help documents are there).
class WorkingDirectory {
public:
    WorkingDirectory() : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path());
    }
    ~WorkingDirectory() { std::filesystem::current_path(saved_); }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    std::filesystem::path saved_;
};

class AboutPageTest : public PageWindowTest {
protected:
    k4sim::SimulatedCamera& StartCamera(int firmware) {
        k4sim::SimulatorOptions options;
        options.model = k4sim::CameraModel(k4sim::CameraIdentity{firmware, "K4-0012345", "RM-K4C"});
        options.model.SetUserId("Line 4");
        return cameras_.Start(1, std::move(options));
    }
    QLineEdit* Field(int control) const { return AboutControl<QLineEdit>(control); }
    QWidget* Widget(int control) const { return AboutControl<QWidget>(control); }
    QString Bar() const { return AboutControl<QLabel>(id::kOnlineBar)->accessibleName(); }

    WorkingDirectory cwd_;
};

TEST_F(AboutPageTest, OffLineTheIdentityIsEmptyAndTheUserIdLocked) {
    CreateWindows();
    EXPECT_EQ(Field(id::kModelName)->text(), "");
    EXPECT_EQ(Field(id::kCameraId)->text(), "");
    EXPECT_EQ(Field(id::kUserId)->text(), "");
    EXPECT_TRUE(Field(id::kUserId)->isReadOnly());
    EXPECT_FALSE(Widget(id::kSaveUserId)->isEnabled());
    EXPECT_TRUE(AboutControl<QRadioButton>(id::kProtectUserId)->isChecked());
    EXPECT_EQ(Widget(id::kOpenHelpFile)->toolTip(), "Online help and documentation");
    // No PDF in the working directory: an empty list, and Open says so.
    EXPECT_EQ(AboutControl<QComboBox>(id::kHelpFiles)->count(), 0);
    Click(Widget(id::kOpenHelpFile));
    EXPECT_EQ(PromptTexts(prompts_), std::vector<std::string>{"No file was selected!!"});
    EXPECT_TRUE(desktop_.opened.empty());
}

TEST_F(AboutPageTest, FirmwareOneThirtyDisablesTheUserIdControls) {
    StartCamera(130);
    CreateWindows();
    // Initialised again with the camera on line, as after "Windows Always on Top".
    QWidget frame;
    ASSERT_TRUE(about_.CreatePageWindow(&frame));
    EXPECT_EQ(Field(id::kModelName)->text(), "");
    EXPECT_EQ(Field(id::kCameraId)->text(), "");
    EXPECT_FALSE(Widget(id::kProtectUserId)->isEnabled());
    EXPECT_FALSE(Widget(id::kEditUserId)->isEnabled());
    EXPECT_FALSE(Widget(id::kSaveUserId)->isEnabled());
}

TEST_F(AboutPageTest, FirmwareOneThirtyOneShowsTheIdentityAndEditsTheUserId) {
    auto& camera = StartCamera(131);
    CreateWindows();
    // The About page initialises before the Communication page connects: it shows the
    // identity when it initialises again with the camera on line.
    QWidget frame;
    ASSERT_TRUE(about_.CreatePageWindow(&frame));
    EXPECT_EQ(Field(id::kModelName)->text(), "RM-K4C");
    EXPECT_EQ(Field(id::kCameraId)->text(), "K4-0012345");
    EXPECT_EQ(Field(id::kUserId)->text(), "Line 4");
    EXPECT_EQ(AboutProfileValue("Camera ID"), "K4-0012345");
    EXPECT_EQ(AboutProfileValue("Model Name"), "RM-K4C");

    Click(Widget(id::kEditUserId));
    EXPECT_FALSE(Field(id::kUserId)->isReadOnly());
    EXPECT_TRUE(Widget(id::kSaveUserId)->isEnabled());
    Click(Widget(id::kProtectUserId));
    EXPECT_TRUE(Field(id::kUserId)->isReadOnly());
    EXPECT_FALSE(Widget(id::kSaveUserId)->isEnabled());

    // An empty user ID is refused; one typed with two leading blanks goes without them.
    Click(Widget(id::kEditUserId));
    Field(id::kUserId)->clear();
    camera.ClearReceived();
    Click(Widget(id::kSaveUserId));
    EXPECT_EQ(PromptTexts(prompts_),
              std::vector<std::string>{"A valid User ID must contain some characters !!"});
    EXPECT_TRUE(cameras_.ReceivedLines(1).empty());

    QTest::keyClicks(Field(id::kUserId), "  Cam 7 ");
    Click(Widget(id::kSaveUserId));
    const auto received = cameras_.ReceivedLines(1);
    EXPECT_NE(std::find(received.begin(), received.end(), "UD=Cam 7 \r\n"), received.end());
    EXPECT_EQ(camera.Model().UserId(), "Cam 7 ");

    // A seventeenth character cannot be typed.
    Field(id::kUserId)->clear();
    QTest::keyClicks(Field(id::kUserId), "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(Field(id::kUserId)->text(), "ABCDEFGHIJKLMNOP");
}

TEST_F(AboutPageTest, OnLineBarFollowsTheLink) {
    CreateWindows();
    const QString offline = Bar();
    cameras_.Start(4);
    control_.Invoke(xvekk4::dispid::kComPort, automation::InvokeKind::kPropertyPut,
                    {automation::Argument(automation::Variant(std::int16_t{4}))});
    EXPECT_NE(Bar(), offline);
    EXPECT_EQ(about_.window()->ImageOf(id::kOnlineBar), ui::kOnlineBarBitmap);
}

TEST_F(AboutPageTest, HelpDocumentsAreListedSortedAndOpenedThroughTheDesktop) {
    for (const char* name : {"setup.pdf", "Camera.PDF", "notes.txt"})
        std::ofstream(cwd_.path() / name) << "%PDF";
    CreateWindows();
    auto* list = AboutControl<QComboBox>(id::kHelpFiles);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "Camera.PDF");
    EXPECT_EQ(list->itemText(1), "setup.pdf");
    EXPECT_EQ(list->currentIndex(), 0);
    Click(Widget(id::kOpenHelpFile));
    EXPECT_EQ(desktop_.opened,
              std::vector<std::string>{"document " + (cwd_.path() / "Camera.PDF").string()});
}

TEST_F(AboutPageTest, LinkLabelOpensItsAddressThroughTheDesktop) {
    CreateWindows();
    auto* label = AboutControl<QLabel>(id::kLink);
    EXPECT_EQ(label->text(), "https://example.com");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(label->font().underline());
    label->window()->show();  // the hand is drawn once the page is shown
    EXPECT_EQ(label->cursor().shape(), ui::ResourceCursor(ui::kHandCursor).shape());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(desktop_.opened, std::vector<std::string>{"address https://example.com"});

    // Anything else than an http or https address is never opened.
    label->setText("file:///etc/passwd");
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(desktop_.opened.size(), 1u);
}

TEST_F(AboutPageTest, AlwaysOnTopRecreatesTheWindowsWithTheBoxTicked) {
    cameras_.Start(1);
    CreateWindows();
    Click(AboutControl<QCheckBox>(id::kAlwaysOnTop));
    // The call runs once the click is handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows_->frame(2).creations == 2; }, 5000));
    EXPECT_TRUE(windows_->frame(2).alwaysOnTop);
    EXPECT_TRUE(windows_->frame(1).alwaysOnTop);
    ASSERT_NE(AboutControl<QCheckBox>(id::kAlwaysOnTop), nullptr);
    EXPECT_TRUE(AboutControl<QCheckBox>(id::kAlwaysOnTop)->isChecked());
    EXPECT_EQ(AboutProfileValue("Is Visible"), "0");
    EXPECT_EQ(prompts_.waitCursorDepth(), 0);
    EXPECT_TRUE(prompts_.prompts().empty());
}

// With no program for PDF documents, "Open Help File" names the document in a message
// box instead of doing nothing visible.
TEST_F(AboutPageTest, AHelpDocumentThatNothingOpensIsNamedInAMessageBox) {
    std::ofstream(cwd_.path() / "setup.pdf") << "%PDF";
    struct NoPrograms final : automation::DesktopService {
        bool OpenDocument(std::string_view) override { return false; }
        bool OpenAddress(std::string_view) override { return false; }
    } desktop;
    ui::CAboutPage page({control_, prompts_, desktop});
    QWidget frame;
    ASSERT_TRUE(page.CreatePageWindow(&frame));
    page.window()->show();
    frame.show();
    Click(page.ControlAs<QWidget>(id::kOpenHelpFile));
    ASSERT_EQ(prompts_.prompts().size(), 1u);
    EXPECT_EQ(prompts_.prompts()[0].text,
              "No program is set to open \"" + (cwd_.path() / "setup.pdf").string() + "\".");
}

}  // namespace
}  // namespace k4test
