// The wait cursor for every step of the operator's that may talk to the camera: camera
// exchanges are synchronous and can block the window for seconds with a slow camera.
// A mouse button, wheel or key event for a widget that `mayTalkToCamera` accepts sets
// the wait cursor before the widget acts on it; the next turn of the event loop, after
// the step, takes it away again. A step that does not talk to the camera shows nothing:
// the cursor is set and restored before anything is drawn.
#pragma once

#include <functional>

#include <QObject>

class QWidget;

namespace k4tool {

class OperatorWaitCursor final : public QObject {
public:
    using WidgetTest = std::function<bool(const QWidget&)>;

    // Watches the application's input while it lives.
    explicit OperatorWaitCursor(WidgetTest mayTalkToCamera, QObject* parent = nullptr);
    ~OperatorWaitCursor() override;

    // For a step that k4tool starts itself (the identity read after connecting).
    void Begin();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void End();

    WidgetTest mayTalkToCamera_;
    bool shown_ = false;
};

}  // namespace k4tool
