#include "hosts/k4tool/LinkStatusBar.h"

#include <QLabel>

namespace k4tool {
namespace {

// A failure is shown on one line of at most this many characters; the tooltip has
// the rest, so a long text never widens the window.
constexpr qsizetype kShownFailureLength = 160;

// Tooltips of a few lines: a camera's text can be long, a tooltip should not be.
constexpr qsizetype kTooltipLength = 1000;

QString Cut(const QString& text, qsizetype length) {
    return text.size() <= length ? text : text.left(length - 1) + QChar(0x2026);
}

}  // namespace

LinkStatusBar::LinkStatusBar(QWidget* parent)
    : QStatusBar(parent),
      port_(AddField("statusPort", "Port")),
      link_(AddField("statusLink", "Link")),
      sync_(AddField("statusSync", "Synchronization")),
      identity_(AddField("statusIdentity", "Camera")),
      failure_(new QLabel(this)) {
    setObjectName("status");
    failure_->setObjectName("statusFailure");
    failure_->setAccessibleName("Last failure");
    // Ignored: the label takes the room that is left and never asks for more.
    failure_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(failure_, 1);
    // Until the link has been read after the start.
    ShowPort(0);
    link_->setText("Checking the link...");
    ShowSynchronized(false);
    ShowIdentity({}, {});
}

QLabel* LinkStatusBar::AddField(const char* name, const QString& accessibleName) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setAccessibleName(accessibleName);
    addPermanentWidget(label);
    return label;
}

void LinkStatusBar::ShowPort(int comPort) {
    port_->setText(comPort > 0 ? QStringLiteral("COM%1").arg(comPort) : QStringLiteral("No port"));
}

void LinkStatusBar::ShowOnline(bool online) {
    link_->setText(online ? "On-line" : "Off-line");
}

void LinkStatusBar::ShowSynchronized(bool synchronized) {
    sync_->setText(synchronized ? "Synchronized" : "Not Synchronized");
}

void LinkStatusBar::ShowIdentity(const QString& cameraId, const QString& modelName) {
    QString text = modelName;
    if (!cameraId.isEmpty()) text += (text.isEmpty() ? "" : " ") + cameraId;
    identity_->setText(Cut(text, 40));
    identity_->setToolTip(text);
    identity_->setVisible(!text.isEmpty());
}

void LinkStatusBar::ShowFailure(const QString& text) {
    failureIsPortProblem_ = false;
    failureText_ = text;
    QString line = text;
    line.replace('\n', ' ');
    failure_->setText(Cut(line, kShownFailureLength));
    failure_->setToolTip(Cut(text, kTooltipLength));
}

void LinkStatusBar::ShowPortProblem(const QString& text) {
    ShowFailure(text);
    failureIsPortProblem_ = true;
}

void LinkStatusBar::ClearPortProblem() {
    if (failureIsPortProblem_) ShowFailure({});
}

QString LinkStatusBar::PortText() const {
    return port_->text();
}
QString LinkStatusBar::LinkText() const {
    return link_->text();
}
QString LinkStatusBar::SyncText() const {
    return sync_->text();
}
QString LinkStatusBar::IdentityText() const {
    return identity_->text();
}
QString LinkStatusBar::FailureText() const {
    return failureText_;
}

}  // namespace k4tool
