/*
 * Owns the pages, a frame slot around each page and a slot for the toolbar panel, and hands them
 * to the control through its window interfaces. The slots last as long as this object, while the
 * Qt windows inside them come and go, so each slot holds its window in a QPointer and checks it
 * before use. Button clicks travel from the panel to the control's OnCommand, and the control acts
 * back through Frame and Panel. The control window has to be registered with SetControlWindow
 * before the panel can be created.
 */
#include "ui/ControlUserInterface.h"

#include <QApplication>

#include "ui/CProgressDlg.h"
#include "ui/CXVekCamCtrlWindow.h"
#include "ui/MessageHook.h"

namespace ui {
namespace {

// The titles of the tool windows, by index.
constexpr std::array<const char*, xvekk4::kToolWindowCount> kTitles = {"Camera Control",
                                                                       "Communication", "About"};

}  // namespace

// One tool window: the frame's window, which comes and goes, around its page.
class ControlUserInterface::FrameSlot final : public xvekk4::ToolWindowFrame {
public:
    FrameSlot(CToolWindowPage& page, std::string title, automation::DesktopService& desktop,
              automation::PromptService& prompts)
        : page_(page), title_(std::move(title)), desktop_(desktop), prompts_(prompts) {}
    ~FrameSlot() override { DestroyWindow(); }

    // Replaces any earlier window. When the page cannot build its dialog, the new frame is deleted
    // again, so WindowExists() tells the caller whether this worked.
    void CreateWithPage(bool alwaysOnTop) override {
        DestroyWindow();
        window_ = new CToolWindow(desktop_, prompts_);
        if (!window_->CreateWithPage(page_, title_, alwaysOnTop)) DestroyWindow();
    }
    bool WindowExists() const override { return window_ != nullptr; }
    void DestroyWindow() override {
        // Uses the page, so the page must still be alive whenever a slot is destroyed.
        page_.DestroyPageWindow();
        delete window_.data();
        window_ = nullptr;
    }
    void ShowWindow(bool show) override {
        if (!window_) return;
        window_->setVisible(show);
    }
    // Records the flag in the page, with or without a window; ShowWindow does the actual showing.
    void SetPageVisible(bool visible) override { page_.SetVisibleFlag(visible); }

    CToolWindow* window() const { return window_; }

private:
    CToolWindowPage& page_;
    std::string title_;
    automation::DesktopService& desktop_;
    automation::PromptService& prompts_;
    QPointer<CToolWindow> window_;
};

// The panel inside the control's window.
class ControlUserInterface::PanelSlot final : public xvekk4::ToolBarPanel {
public:
    PanelSlot(ControlUserInterface& owner) : owner_(owner) {}
    ~PanelSlot() override { DestroyWindow(); }

    bool CreateWindow() override {
        DestroyWindow();
        QWidget* parent = owner_.controlWindow();
        // The panel can only live inside the control's window, so without one creation fails.
        if (!parent) return false;
        xvekk4::CXVekCamCtrl& control = owner_.control_;
        // The handler keeps a reference to the control, which must therefore outlive the panel.
        window_ = new CToolBarPanel([&control](int command) { control.OnCommand(command); },
                                    owner_.desktop_, owner_.prompts_, parent);
        // Qt does not show a child added to an already visible parent until it is asked to.
        window_->show();
        return true;
    }
    bool WindowExists() const override { return window_ != nullptr; }
    void DestroyWindow() override {
        delete window_.data();
        window_ = nullptr;
    }
    void SetButtonChecked(std::size_t index, bool checked) override {
        // Without a window the state is dropped, not remembered: a panel made later starts with
        // its buttons unchecked.
        if (window_) window_->toolBar().SetButtonChecked(index, checked);
    }
    void MoveTo(xvekk4::PixelRect bounds) override {
        if (window_) {
            // Right and bottom are exclusive: left 10 and right 185 give a width of 175.
            window_->setGeometry(bounds.left, bounds.top, bounds.right - bounds.left,
                                 bounds.bottom - bounds.top);
        }
    }

    CToolBarPanel* window() const { return window_; }

private:
    ControlUserInterface& owner_;
    QPointer<CToolBarPanel> window_;
};

ControlUserInterface::ControlUserInterface(xvekk4::CXVekCamCtrl& control,
                                           automation::PromptService& prompts,
                                           automation::DesktopService& desktop,
                                           const PageFactory& pages)
    : control_(control), prompts_(prompts), desktop_(desktop) {
    const PageServices services{control, prompts, desktop};
    // Same order as kTitles and the bare page table, since one index selects from all of them.
    const std::array<const PageFactory::Make*, xvekk4::kToolWindowCount> makers = {
        &pages.cameraControl, &pages.communication, &pages.about};
    for (std::size_t i = 0; i < xvekk4::kToolWindowCount; ++i) {
        // An empty factory function tests false and selects the bare page. The page is made before
        // its frame slot, which keeps a reference to it.
        pages_[i] = *makers[i] ? (*makers[i])(services) : MakeBarePage(i, services);
        frames_[i] = std::make_unique<FrameSlot>(*pages_[i], kTitles[i], desktop, prompts);
    }
    panel_ = std::make_unique<PanelSlot>(*this);
}

ControlUserInterface::~ControlUserInterface() {
    // The control is going: its window stays inert until its host deletes it.
    if (controlWindow_) controlWindow_->Detach();
    if (hookInstalled_) RemoveMessageHook();
    // The panel and frames go before the pages, because each FrameSlot destructor still calls
    // DestroyPageWindow on its page.
    panel_.reset();
    for (auto& frame : frames_)
        frame.reset();
    for (auto& page : pages_)
        page.reset();
}

xvekk4::ToolWindowFrame& ControlUserInterface::Frame(std::size_t index) {
    return *frames_.at(index);
}

xvekk4::ToolBarPanel& ControlUserInterface::Panel() {
    return *panel_;
}

// Each page fills its own slot, and a page without a view leaves its slot as constructed.
xvekk4::ToolWindowPages ControlUserInterface::Pages() {
    xvekk4::ToolWindowPages views;
    for (const auto& page : pages_)
        page->ExposeView(views);
    return views;
}

xvekk4::ProgressWindowFactory ControlUserInterface::ProgressWindows() {
    // The window to disable is looked up when the dialog asks for it, not when the factory is
    // made. Both lambdas capture this, so neither the factory nor its dialogs may be used after
    // this object is gone.
    return [this]() -> std::unique_ptr<xvekk4::ProgressWindow> {
        return std::make_unique<CProgressDlg>([this]() -> QWidget* {
            if (controlWindow_) return controlWindow_->window();
            return QApplication::activeWindow();
        });
    };
}

void ControlUserInterface::InstallMessageHook() {
    // The flag keeps Install and Remove paired, however often the control calls either method.
    if (hookInstalled_) return;
    MessageHook::Install();
    hookInstalled_ = true;
}

void ControlUserInterface::RemoveMessageHook() {
    if (!hookInstalled_) return;
    MessageHook::Remove();
    hookInstalled_ = false;
}

// The control window registers itself here before it calls OnCreate, so that
// PanelSlot::CreateWindow finds its parent.
void ControlUserInterface::SetControlWindow(CXVekCamCtrlWindow* window) {
    controlWindow_ = window;
}

// Null while that frame has no window; an index out of range throws.
CToolWindow* ControlUserInterface::toolWindow(std::size_t index) const {
    return frames_.at(index)->window();
}

CToolBarPanel* ControlUserInterface::panelWindow() const {
    return panel_->window();
}

}  // namespace ui
