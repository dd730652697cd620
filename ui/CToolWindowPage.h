// CToolWindowPage: the base of the three pages that the control's tool windows host
// (Camera Control, Communication, About).
//
// A page is an object that lives as long as the control; its window comes and goes
// with its frame's (the control re-creates the tool windows). The window is built from
// the page's dialog template, and its controls are reached by their control IDs.
//
// Writing a page: its behaviour is a Qt-free page model (ui/pages/<page>/), which
// calls the control through an OwnerControl and implements the page's view interface
// of control/ToolWindowPages.h; the page itself builds on this base, shows the
// model's fields in the template's controls and hands the operator's input over.
//
//   class CAboutPage final : public ui::CToolWindowPage, private ui::AboutDisplay {
//   public:
//       explicit CAboutPage(ui::PageServices services)
//           : CToolWindowPage(kAboutTemplateId, services), model_(owner(), *this, ...) {
//           SetSectionName("About");
//       }
//       void RequestHide() override { model_.RequestHide(); }  // ShowAboutWnd = false
//       void ExposeView(xvekk4::ToolWindowPages& views) override { views.about = &model_; }
//   protected:
//       bool OnInitDialog() override {
//           CToolWindowPage::OnInitDialog();  // position and "Is Visible" first
//           ...                               // the page's own controls
//           model_.Initialize(visibleFlag(), ...);  // hands the flag to ShowAboutWnd
//           return true;
//       }
//   private:
//       void Refresh() override;  // the model's fields into ControlAs<QLabel>(id) ...
//       ui::AboutPageModel model_;
//   };
//
// The control calls a page's display operations through the view that the page
// exposes, and only while the page's window exists (a page without a view is not
// updated). Pages never call the camera interface: every operator action becomes one
// property or method call on the control through owner(), by the DISPIDs of
// control/XVekK4TypeLib.h, and an action the operator started shows the errors it
// raises with OwnerControl::ShowingErrors.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/ToolWindowPages.h"
#include "platform/automation/Argument.h"
#include "platform/automation/ControlBase.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"
#include "platform/automation/Variant.h"
#include "ui/dialog/DialogBuilder.h"
#include "ui/pages/OwnerControl.h"

namespace ui {

// What a page needs from its owner: the control it operates, and the services that
// show its prompts and open its documents. All outlive the page.
struct PageServices {
    automation::ControlBase& control;
    automation::PromptService& prompts;
    automation::DesktopService& desktop;
};

// The position of a frame as a page keeps it: its outer top-left corner on screen.
struct SavedPosition {
    int x = 100;
    int y = 100;
    friend bool operator==(const SavedPosition&, const SavedPosition&) = default;
};

// What a page's initialisation reads from its profile section: "TopLeftX" and
// "TopLeftY" (default 100; an edge beyond the screen size minus 5 becomes 100, smaller
// values, negative ones included, stay) and "Is Visible" (default 0; any nonzero
// number shows the window).
struct PagePlacement {
    SavedPosition position;
    bool visible = false;
    friend bool operator==(const PagePlacement&, const PagePlacement&) = default;
};
PagePlacement ReadPagePlacement(std::string_view section, int screenWidth, int screenHeight);

class CToolWindowPage : public QObject {
    Q_OBJECT

public:
    // The profile section of a page that never set its own.
    static constexpr std::string_view kUndefinedSection = "Not Defined!";

    CToolWindowPage(int templateId, PageServices services);
    ~CToolWindowPage() override;

    int templateId() const noexcept { return templateId_; }
    const std::string& sectionName() const noexcept { return sectionName_; }
    SavedPosition savedPosition() const noexcept { return savedPosition_; }
    // The page's visible flag: read from "Is Visible", then kept by the control.
    bool visibleFlag() const noexcept { return visible_; }
    void SetVisibleFlag(bool visible) noexcept { visible_ = visible; }
    // Set once the base's part of the first initialisation has run; stays set.
    bool isInitialised() const noexcept { return initialised_; }

    // Remembers where the frame stands (its outer top-left corner), writing
    // "TopLeftX" and "TopLeftY" of the page's section together. Ignored until the page
    // is initialised, so that placing a frame before then records nothing.
    void SavePosition(int x, int y);

    // The frame's close box or Esc: the page sets its control's show property to
    // false. Nothing in the base.
    virtual void RequestHide() {}

    // Puts the page's display operations into their slot of `views`, for the control's
    // hooks. Nothing in the base: a page without a view is not updated.
    virtual void ExposeView(xvekk4::ToolWindowPages& views) { static_cast<void>(views); }

    // ---- The page's window, made and destroyed by its frame.

    // Builds the window from the template as a child of `frame`, then runs
    // OnInitDialog. False when the window cannot be built.
    bool CreatePageWindow(QWidget* frame);
    // Destroys the window and its controls; writes nothing.
    void DestroyPageWindow();
    DialogWidget* window() const noexcept { return window_; }

    // A control of the built window by its ID; null without a window or for an ID
    // that the template does not have.
    QWidget* Control(int controlId) const {
        return window_ ? window_->Control(controlId) : nullptr;
    }
    template <class Widget>
    Widget* ControlAs(int controlId) const {
        return qobject_cast<Widget*>(Control(controlId));
    }

protected:
    // The page's initialisation when its window was built. The base reads the
    // position and visible flag of the page's section (ReadPagePlacement), stores
    // them and sets the initialised flag; every page calls it first, then does its
    // own work and hands the visible flag to its control's show property.
    virtual bool OnInitDialog();

    // Runs `step` when the page's window is first shown (finished), or at once when it
    // was shown already: what only a shown page needs waits for it.
    void WhenShown(std::function<void()> step);

    // The section name, set by a page in its constructor.
    void SetSectionName(std::string name) { sectionName_ = std::move(name); }

    // The page's calls on its control, with the prompts that show their errors.
    OwnerControl owner() const noexcept { return {services_.control, services_.prompts}; }
    automation::PromptService& prompts() const noexcept { return services_.prompts; }
    automation::DesktopService& desktop() const noexcept { return services_.desktop; }

private:
    int templateId_;
    PageServices services_;
    std::string sectionName_{kUndefinedSection};
    SavedPosition savedPosition_;
    bool visible_ = false;
    bool initialised_ = false;
    QPointer<DialogWidget> window_;
};

// The page of each tool window, made by the module when it builds the control's user
// interface. A factory left empty gives a bare page on that window's template: it
// keeps its section's position and "Is Visible", hands the flag to its show property
// and hides on RequestHide, without controls of its own.
struct PageFactory {
    using Make = std::function<std::unique_ptr<CToolWindowPage>(PageServices)>;
    Make cameraControl;  // template 132, section "Shutter"
    Make communication;  // template 145, section "Communication"
    Make about;          // template 100, section "About"
};

// The bare page of tool window `index` (xvekk4::ToolWindow).
std::unique_ptr<CToolWindowPage> MakeBarePage(std::size_t index, PageServices services);

}  // namespace ui
