// CLinkLabel: a static text that behaves as a hyperlink. It takes over a label of a
// built dialog (as the platform's subclassing of a dialog item does): its colour, its
// font's underline, a cursor over it, and a click that opens the label's own text as a
// web address through the desktop service, never a shell. Only an http or https
// address is opened; anything else is ignored.
#pragma once

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QObject>
#include <QPointer>

#include "platform/automation/DesktopService.h"

namespace ui {

class CLinkLabel final : public QObject {
    Q_OBJECT

public:
    // Attaches to `label` for the label's life; `desktop` must outlive the label.
    CLinkLabel(QLabel& label, automation::DesktopService& desktop);

    void SetLabelColor(const QColor& color);
    void SetUnderline(bool underline);
    // Whether a click opens the address.
    void EnableLink(bool enable) noexcept { linkEnabled_ = enable; }
    void SetLinkCursor(const QCursor& cursor);

    QLabel* label() const noexcept { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLabel> label_;
    automation::DesktopService& desktop_;
    bool linkEnabled_ = false;
};

}  // namespace ui
