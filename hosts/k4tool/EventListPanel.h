// The panel that lists what the control fired, as a test container does: every event
// by name and DISPID in the order it came, the events of a call indented under the
// call's line, which shows the call's outcome once it has returned.
#pragma once

#include <QStringList>
#include <QWidget>

#include "hosts/k4ctl/Report.h"

class QListWidget;
class QListWidgetItem;

namespace k4tool {

class EventListPanel final : public QWidget {
public:
    explicit EventListPanel(QWidget* parent = nullptr);

    // A call starts: its line heads the events that it fires.
    void BeginCall(const QString& callText);
    // The running call returned: its line becomes the outcome's.
    void EndCall(const k4ctl::CallOutcome& outcome);
    // A step of k4tool's own that BeginCall started ended: its line becomes `text`.
    void EndStep(const QString& text);
    void AddEvent(const k4ctl::EventRecord& event);

    // Every line as the list shows it, indent included.
    QStringList Lines() const;

private:
    QListWidgetItem* Append(const QString& text);
    // Scrolls to the newest line once the list has laid it out.
    void FollowNewestLine();
    // The chosen lines, in the list's order, one a line, onto the clipboard.
    void CopySelectedLines() const;

    QListWidget* list_;
    QListWidgetItem* runningCall_ = nullptr;  // owned by list_
    bool followPending_ = false;
};

}  // namespace k4tool
