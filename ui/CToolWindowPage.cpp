/*
 * Keeps a tool window page's position and visible flag in the control's profile and manages the
 * life of the page's dialog. CreatePageWindow builds the dialog and then runs the virtual
 * OnInitDialog, whose base part reads the profile and sets the initialised flag that SavePosition
 * waits for. The page object outlives its dialog, which can be destroyed and built again.
 * MakeBarePage supplies a minimal page that ties the visible flag to one show property of the
 * control.
 */
#include "ui/CToolWindowPage.h"

#include <QGuiApplication>
#include <QScreen>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "control/XVekK4TypeLib.h"
#include "platform/profile/IniText.h"
#include "platform/profile/PrivateProfile.h"

namespace ui {
namespace {

namespace profile = platform::profile;

constexpr std::string_view kTopLeftXKey = "TopLeftX";
constexpr std::string_view kTopLeftYKey = "TopLeftY";
constexpr std::string_view kIsVisibleKey = "Is Visible";
constexpr int kDefaultEdge = 100;
// The original read these entries into buffers of 100 characters.
constexpr std::size_t kEntryLength = 99;
// An edge this close to the screen's far side would leave the frame out of reach.
constexpr int kScreenMargin = 5;

// The default is passed as text, so a missing entry goes through the same parsing as a stored one.
int ReadEntry(std::string_view section, std::string_view key, std::string_view defaultText) {
    std::string text =
        profile::GetPrivateProfileString(section, key, defaultText, profile::ControlProfileFile());
    if (text.size() > kEntryLength) text.resize(kEntryLength);
    return profile::ParseIniInt(text);
}

// On a screen 1920 wide, 1915 stays and 1916 becomes 100.
int ClampEdge(int edge, int screenExtent) {
    return edge > screenExtent - kScreenMargin ? kDefaultEdge : edge;
}

}  // namespace

PagePlacement ReadPagePlacement(std::string_view section, int screenWidth, int screenHeight) {
    PagePlacement placement;
    placement.position.x = ClampEdge(ReadEntry(section, kTopLeftXKey, "100"), screenWidth);
    placement.position.y = ClampEdge(ReadEntry(section, kTopLeftYKey, "100"), screenHeight);
    placement.visible = ReadEntry(section, kIsVisibleKey, "0") != 0;
    return placement;
}

CToolWindowPage::CToolWindowPage(int templateId, PageServices services)
    : templateId_(templateId), services_(services) {}

// The dialog is a child of the frame, not of this object, so Qt would not delete it along with the
// page.
CToolWindowPage::~CToolWindowPage() {
    DestroyPageWindow();
}

void CToolWindowPage::SavePosition(int x, int y) {
    if (!initialised_) return;
    const std::string xText = std::to_string(x);
    const std::string yText = std::to_string(y);
    const profile::ProfileEntry entries[] = {
        {sectionName_, kTopLeftXKey, xText},
        {sectionName_, kTopLeftYKey, yText},
    };
    // A profile that cannot be written costs only the position at the next start.
    static_cast<void>(
        profile::WritePrivateProfileStrings(entries, profile::ControlProfileFile().path()));
    // Set whether or not the write succeeded, so savedPosition() gives the new corner until
    // OnInitDialog reads the profile again.
    savedPosition_ = {x, y};
}

bool CToolWindowPage::CreatePageWindow(QWidget* frame) {
    DestroyPageWindow();
    try {
        window_ = BuildDialog(templateId_, frame);
    } catch (const std::invalid_argument&) {
        // The assignment did not happen, so window_ is still null from DestroyPageWindow and
        // Control() returns null.
        return false;
    }
    return OnInitDialog();
}

// If the frame was deleted first, it took the dialog with it and the QPointer is already null, so
// nothing is deleted twice.
void CToolWindowPage::DestroyPageWindow() {
    delete window_.data();
    window_ = nullptr;
}

// Without a window the step is dropped. A waiting step belongs to the present dialog: if that is
// destroyed before it is shown, the connection goes too and a rebuilt dialog does not run the
// step.
void CToolWindowPage::WhenShown(std::function<void()> step) {
    if (!window_) return;
    if (window_->IsFinished()) {
        step();
        return;
    }
    connect(window_, &DialogWidget::finishing, this, std::move(step), Qt::SingleShotConnection);
}

bool CToolWindowPage::OnInitDialog() {
    const QScreen* screen = window_ ? window_->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all, QSize() is -1 by -1, so ClampEdge turns any edge above -6 into 100.
    const QSize screenSize = screen ? screen->geometry().size() : QSize();
    const PagePlacement placement =
        ReadPagePlacement(sectionName_, screenSize.width(), screenSize.height());
    savedPosition_ = placement.position;
    visible_ = placement.visible;
    initialised_ = true;
    return true;
}

namespace {

// A page with the base's behaviour only: position, "Is Visible" and hiding.
class BarePage final : public CToolWindowPage {
public:
    BarePage(int templateId, std::string section, automation::DispId showProperty,
             PageServices services)
        : CToolWindowPage(templateId, services), showProperty_(showProperty) {
        SetSectionName(std::move(section));
    }

    // Does not touch the frame itself: it sets the show property to false and leaves the hiding to
    // the control. The operator started this, so errors are shown.
    void RequestHide() override {
        owner().ShowingErrors([this] { owner().Put(showProperty_, automation::Variant(false)); });
    }

protected:
    bool OnInitDialog() override {
        CToolWindowPage::OnInitDialog();
        // Must follow the base call, which reads the flag from the profile; before it, the control
        // would get the old value.
        owner().Put(showProperty_, automation::Variant(visibleFlag()));
        return true;
    }

private:
    automation::DispId showProperty_;
};

// What sets one bare page apart: its dialog template, its profile section and the property that
// OnInitDialog and RequestHide write.
struct BarePageKind {
    int templateId;
    std::string_view section;
    automation::DispId showProperty;
};

// By the index of the tool window.
constexpr std::array<BarePageKind, 3> kBarePages = {{
    {132, "Shutter", xvekk4::dispid::kShowCameraControlWnd},
    {145, "Communication", xvekk4::dispid::kShowCommunicationWnd},
    {100, "About", xvekk4::dispid::kShowAboutWnd},
}};

}  // namespace

// Index 1, for example, gives template 145 with section "Communication"; an index of 3 or more
// throws std::out_of_range.
std::unique_ptr<CToolWindowPage> MakeBarePage(std::size_t index, PageServices services) {
    const BarePageKind& kind = kBarePages.at(index);
    return std::make_unique<BarePage>(kind.templateId, std::string(kind.section), kind.showProperty,
                                      services);
}

}  // namespace ui
