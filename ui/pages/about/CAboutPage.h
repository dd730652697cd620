// CAboutPage: the About tool window's page on dialog template 100. The behaviour
// lives in AboutPageModel; this window shows its fields, paints the camera picture, carries the
// link label and hands the operator's clicks over.
#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "control/ToolWindowPages.h"
#include "ui/CToolWindowPage.h"
#include "ui/pages/about/AboutPageModel.h"
#include "ui/pages/about/CLinkLabel.h"

class QLabel;

namespace ui {

// The web address that the link label shows and opens.
inline constexpr std::string_view kMakerWebAddress = "https://example.com";

class CAboutPage final : public CToolWindowPage, private AboutDisplay {
    Q_OBJECT

public:
    explicit CAboutPage(PageServices services);
    ~CAboutPage() override;

    const AboutPageModel& model() const noexcept { return model_; }
    CLinkLabel* linkLabel() const noexcept { return link_; }

    void ExposeView(xvekk4::ToolWindowPages& views) override { views.about = &model_; }
    void RequestHide() override { model_.RequestHide(); }

protected:
    bool OnInitDialog() override;

private:
    void Refresh() override;
    AboutInput ReadInput() const override;
    void SetUpControls();
    void ConnectControls();

    AboutPageModel model_;
    QPointer<CLinkLabel> link_;
};

// The page for the module's PageFactory.
std::unique_ptr<CToolWindowPage> MakeAboutPage(PageServices services);

}  // namespace ui
