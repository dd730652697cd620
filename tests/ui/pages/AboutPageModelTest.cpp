// The About page model on a real control and simulated cameras: the identity by
// firmware version, the user ID modes and save, the help documents, always on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/profile/PrivateProfile.h"
#include "tests/ui/pages/PageModelFixture.h"
#include "ui/pages/about/AboutPageModel.h"

namespace k4test {
namespace {

namespace profile = platform::profile;
using ui::AboutPageModel;
using ui::about::UserIdMode;

// Stands in for the window: Refresh copies the page's fields into input, and ReadInput hands input
// back when the page asks for it. A test plays the user by changing input after the last Refresh,
// since the next one overwrites it.
class FakeAboutDisplay final : public ui::AboutDisplay {
public:
    // The controls show the fields, as the window's do after a refresh.
    void Refresh() override {
        ++refreshes;
        // page is set only in the fixture's constructor body, after the page itself is built, so a
        // refresh during that construction is counted but copies nothing.
        if (!page) return;
        const auto& fields = page->fields();
        input = {fields.userIdText, fields.userIdMode, fields.alwaysOnTop, fields.helpFile};
    }
    ui::AboutInput ReadInput() const override { return input; }

    const AboutPageModel* page = nullptr;
    ui::AboutInput input;
    int refreshes = 0;
};

// Joins one page model to the control and the fake display. The page holds references into the
// fixture, so docs_, display_ and opened_ are declared before page_ and outlive it.
class AboutPageModelTest : public PageModelTest {
protected:
    AboutPageModelTest() {
        display_.page = &page_;
        // Through this the control reaches the page: OnLineBarFollowsTheLink sees online change on
        // connect and disconnect without calling the page.
        control_.AttachPages({.about = &page_});
    }

    // A camera with `firmware` on COM1, connected.
    k4sim::SimulatedCamera& ConnectCamera(int firmware, std::string userId = "Line 4") {
        // Identity and user ID go into the model before the camera starts, because the options are
        // moved into it.
        k4sim::SimulatorOptions options;
        options.model = k4sim::CameraModel(k4sim::CameraIdentity{firmware, "K4-0012345", "RM-K4C"});
        options.model.SetUserId(std::move(userId));
        auto& camera = cameras_.Start(1, std::move(options));
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_EQ(control_.Connect(1), 0);
        // Drops the traffic of connecting, so that a test sees only what the page's own calls
        // send.
        camera.ClearReceived();
        return camera;
    }
    void Initialize() { page_.Initialize(false, docs_.path()); }
    // Replaces only the text; the mode and the other inputs stay as the last refresh left them.
    void TypeUserId(std::string text) {
        display_.input.userIdText = std::move(text);
        page_.OnSaveUserID();
    }

    TempDir docs_;
    FakeAboutDisplay display_;
    // Paths the page asked to open; the callback records them and starts no program.
    std::vector<std::filesystem::path> opened_;
    AboutPageModel page_{ui::OwnerControl(control_, pagePrompts_), display_,
                         [this](const std::filesystem::path& path) { opened_.push_back(path); }};
};

// The default text marks a key that was never written, which the off-line test expects for "Camera
// ID".
std::string ProfileValue(std::string_view key) {
    return profile::GetPrivateProfileString("About", key, "<missing>", profile::ProfilePath());
}

TEST_F(AboutPageModelTest, OffLineTheIdentityStaysEmptyAndTheUserIdProtected) {
    Initialize();
    const auto& fields = page_.fields();
    EXPECT_EQ(fields.cameraIdText, "");
    EXPECT_EQ(fields.modelNameText, "");
    EXPECT_EQ(fields.userIdText, "");
    EXPECT_FALSE(fields.online);
    EXPECT_EQ(fields.userIdMode, UserIdMode::kProtect);
    EXPECT_TRUE(fields.userIdControls.fieldReadOnly);
    EXPECT_FALSE(fields.userIdControls.saveEnabled);
    EXPECT_EQ(ProfileValue("Camera ID"), "<missing>");
    EXPECT_EQ(ProfileValue("Is Visible"), "0");
    EXPECT_TRUE(prompts_.prompts().empty());
}

TEST_F(AboutPageModelTest, FirmwareOneThirtyOneShowsTheIdentityAndRemembersIt) {
    auto& camera = ConnectCamera(131);
    Initialize();
    // One reference serves the whole test: the checks after each mode change read the page's
    // current fields through it, not a copy.
    const auto& fields = page_.fields();
    EXPECT_EQ(fields.cameraIdText, "K4-0012345");
    EXPECT_EQ(fields.modelNameText, "RM-K4C");
    EXPECT_EQ(fields.userIdText, "Line 4");
    EXPECT_TRUE(fields.userIdControls.protectEnabled);
    EXPECT_TRUE(fields.userIdControls.editEnabled);
    EXPECT_FALSE(fields.userIdControls.saveEnabled);
    EXPECT_EQ(ProfileValue("Camera ID"), "K4-0012345");
    EXPECT_EQ(ProfileValue("Model Name"), "RM-K4C");
    EXPECT_EQ(ProfileValue("User ID"), "Line 4");
    const auto received = ReceivedLineBytes(camera);
    // Each query must have been sent; their order is left open.
    for (const char* query : {"ID?\r\n", "MD?\r\n", "UD?\r\n"}) {
        EXPECT_NE(std::ranges::find(received, query), received.end()) << query;
    }

    // Edit makes the field editable and offers Save; Protect takes both back.
    page_.SetUserIDEditMode(UserIdMode::kEdit);
    EXPECT_FALSE(fields.userIdControls.fieldReadOnly);
    EXPECT_TRUE(fields.userIdControls.saveEnabled);
    page_.SetUserIDEditMode(UserIdMode::kProtect);
    EXPECT_TRUE(fields.userIdControls.fieldReadOnly);
    EXPECT_FALSE(fields.userIdControls.saveEnabled);
}

TEST_F(AboutPageModelTest, FirmwareOneThirtyAsksNoIdentityAndLocksTheUserId) {
    auto& camera = ConnectCamera(130);
    Initialize();
    const auto& fields = page_.fields();
    EXPECT_EQ(fields.cameraIdText, "");
    EXPECT_EQ(fields.modelNameText, "");
    EXPECT_FALSE(fields.userIdControls.protectEnabled);
    EXPECT_FALSE(fields.userIdControls.editEnabled);
    EXPECT_FALSE(fields.userIdControls.saveEnabled);
    for (const std::string& line : ReceivedLineBytes(camera)) {
        EXPECT_TRUE(line != "ID?\r\n" && line != "MD?\r\n" && line != "UD?\r\n") << line;
    }

    // Saving on such a camera clears the field and disables the user ID controls.
    page_.SetUserIDEditMode(UserIdMode::kEdit);
    // The queries were checked above; from here on only the bytes of the save count.
    camera.ClearReceived();
    TypeUserId("New");
    EXPECT_EQ(fields.userIdText, "");
    EXPECT_FALSE(fields.userIdControls.fieldEnabled);
    EXPECT_FALSE(fields.userIdControls.saveEnabled);
    for (const std::string& line : ReceivedLineBytes(camera)) {
        // rfind from position 0 can match only at the start of the line: "UD=New" would give 0 and
        // fail, while "UD?" gives npos and passes.
        EXPECT_EQ(line.rfind("UD=", 0), std::string::npos) << line;
    }

    // A new window (after "Windows Always on Top") starts over: the field is usable
    // again, the radio buttons follow the firmware rules.
    Initialize();
    EXPECT_TRUE(fields.userIdControls.fieldEnabled);
    EXPECT_TRUE(fields.userIdControls.fieldReadOnly);
    EXPECT_FALSE(fields.userIdControls.protectEnabled);
}

TEST_F(AboutPageModelTest, SaveSendsTheIdWithoutLeadingBlanksAndRefusesAnEmptyOne) {
    auto& camera = ConnectCamera(131);
    Initialize();
    page_.SetUserIDEditMode(UserIdMode::kEdit);
    const std::string kRefusal = "A valid User ID must contain some characters !!";

    // Blanks alone count as empty, because nothing is left once the leading ones are dropped.
    for (const char* empty : {"", "   "}) {
        camera.ClearReceived();
        TypeUserId(empty);
        EXPECT_TRUE(ReceivedLineBytes(camera).empty()) << '"' << empty << '"';
    }
    // One refusal for each of the two inputs.
    EXPECT_EQ(PromptTexts(prompts_), (std::vector<std::string>{kRefusal, kRefusal}));
    EXPECT_EQ(prompts_.prompts()[0].caption, "XVekK4");

    camera.ClearReceived();
    TypeUserId("  Cam 7  ");
    const auto received = ReceivedLineBytes(camera);
    // Only the two leading blanks go; the two trailing ones reach the camera and stay in the
    // field.
    EXPECT_NE(std::ranges::find(received, "UD=Cam 7  \r\n"), received.end());
    EXPECT_EQ(camera.Model().UserId(), "Cam 7  ");
    EXPECT_EQ(page_.fields().userIdText, "Cam 7  ");
    EXPECT_EQ(ProfileValue("User ID"), "Cam 7");  // the profile trims its values
    // Still the two refusals from before: a successful save shows no box.
    EXPECT_EQ(prompts_.prompts().size(), 2u);
}

TEST_F(AboutPageModelTest, UserIdTheControlRefusesReachesABox) {
    ConnectCamera(131);
    Initialize();
    // The tab is inside the text, so dropping leading blanks does not remove it, and the message
    // differs from the one for an empty ID.
    TypeUserId("Tab\there");
    EXPECT_EQ(PromptTexts(prompts_), std::vector<std::string>{"Invalid input parameter"});
}

TEST_F(AboutPageModelTest, HelpDocumentsListedSortedAndOpenedFromTheirDirectory) {
    Initialize();
    EXPECT_TRUE(page_.fields().helpFiles.empty());
    // -1 means no selection, and opening then gives a message instead of a path.
    EXPECT_EQ(page_.fields().helpFile, -1);
    page_.OnOpenHelpFile();
    EXPECT_EQ(PromptTexts(prompts_), std::vector<std::string>{"No file was selected!!"});
    EXPECT_TRUE(opened_.empty());

    for (const char* name : {"Setup.pdf", "camera.pdf"})
        std::ofstream(docs_.path() / name) << "%PDF";
    // The directory is read on initialising, so the new files appear only after a second call.
    Initialize();
    // The order ignores case: by byte value "Setup.pdf" would come first, as 'S' sorts before 'c'.
    EXPECT_EQ(page_.fields().helpFiles, (std::vector<std::string>{"camera.pdf", "Setup.pdf"}));
    EXPECT_EQ(page_.fields().helpFile, 0);
    // Picks the second entry after the refresh, which had set the selection to 0.
    display_.input.helpFile = 1;
    page_.OnOpenHelpFile();
    EXPECT_EQ(opened_, std::vector<std::filesystem::path>{docs_.path() / "Setup.pdf"});
}

TEST_F(AboutPageModelTest, OnLineBarFollowsTheLink) {
    Initialize();
    // Connects after the page is initialised, so the change must come from the control.
    ConnectCamera(131);
    EXPECT_TRUE(page_.fields().online);
    control_.Disconnect();
    EXPECT_FALSE(page_.fields().online);
}

}  // namespace
}  // namespace k4test
