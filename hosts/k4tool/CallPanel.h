// The panel that calls any property or method of the control's dispatch interface, as
// a test container offers: the member chosen from the type description, one field per
// argument, and the result, the out-parameters or the automation error. Arguments are
// taken as k4ctl takes its literals, so both hosts pass the same values.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

#include "hosts/k4ctl/CallResolution.h"
#include "hosts/k4ctl/Report.h"
#include "platform/automation/DispatchTable.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace k4tool {

class CallPanel final : public QWidget {
public:
    // Runs one call on the control and gives its outcome (which refers to the call).
    using CallRunner = std::function<k4ctl::CallOutcome(const k4ctl::ResolvedCall&)>;

    // `table` describes the control's dispatch interface and must outlive the panel.
    CallPanel(const automation::DispatchTable& table, CallRunner run, QWidget* parent = nullptr);

    // Chooses the member by name (any case); false when there is none.
    bool SelectMember(const QString& name);
    // The argument field of the parameter (or, for a property, of the new value).
    QLineEdit* ArgumentField(int index) const;
    // What the last call gave, as shown.
    QString ResultText() const;

    // Get (properties) or Call (methods), then Put for a property.
    void Get();
    void Put();

private:
    const automation::MemberDescription* CurrentMember() const;
    void ShowMember();
    void ClearArguments();
    // The fields as a CALL of `form`; throws k4ctl::UsageError for what cannot run.
    k4ctl::ResolvedCall Resolve(k4ctl::CallForm form) const;
    void Run(k4ctl::CallForm form);
    void ShowOutcome(const k4ctl::CallOutcome& outcome);
    void ShowRefusal(const QString& text);
    void ShowAsError(bool error);
    void ShowResult(const QString& text);

    const automation::DispatchTable& table_;
    CallRunner run_;
    QComboBox* member_;
    QLabel* signature_;
    QFormLayout* arguments_;
    std::vector<QLineEdit*> fields_;
    QPushButton* get_;
    QPushButton* put_;
    QLabel* result_;
    QString resultText_;  // whole, as the last call gave it
};

}  // namespace k4tool
