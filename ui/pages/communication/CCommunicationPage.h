// CCommunicationPage: the Communication tool window's page on dialog template 145. The
// behaviour lives in CommunicationPageModel; this window shows its fields, hands the
// operator's clicks and its two timers over, and exposes the model to the control.
#pragma once

#include <memory>
#include <string>

#include "control/ToolWindowPages.h"
#include "ui/CToolWindowPage.h"
#include "ui/pages/QtPageTimer.h"
#include "ui/pages/communication/CommunicationPageModel.h"

namespace ui {

class CCommunicationPage final : public CToolWindowPage, private CommunicationDisplay {
    Q_OBJECT

public:
    // `timings` shortens the timers for tests; the defaults are the page's own.
    explicit CCommunicationPage(PageServices services, CommunicationTimings timings = {});
    ~CCommunicationPage() override;

    const CommunicationPageModel& model() const noexcept { return model_; }
    const QtPageTimer& activityTimer() const noexcept { return activityTimer_; }
    const QtPageTimer& linkCheckTimer() const noexcept { return linkCheckTimer_; }

    void ExposeView(xvekk4::ToolWindowPages& views) override { views.communication = &model_; }
    void RequestHide() override { model_.RequestHide(); }

protected:
    bool OnInitDialog() override;

private:
    void Refresh() override;
    CommunicationSelections ReadSelections() const override;
    void ConnectControls();

    QtPageTimer activityTimer_;
    QtPageTimer linkCheckTimer_;
    CommunicationPageModel model_;
    std::string shownMessages_;  // what the log control holds, to set it only on change
};

// The page for the module's PageFactory.
std::unique_ptr<CToolWindowPage> MakeCommunicationPage(PageServices services);

}  // namespace ui
