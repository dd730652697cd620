// k4tool's status bar: what the operator needs to see of the link at a glance — the
// port, On-line / Off-line, Synchronized / Not Synchronized, the camera's identity once
// read — and the last failure, with its full text in the tooltip.
#pragma once

#include <QStatusBar>
#include <QString>

class QLabel;

namespace k4tool {

class LinkStatusBar final : public QStatusBar {
public:
    explicit LinkStatusBar(QWidget* parent = nullptr);

    void ShowPort(int comPort);
    void ShowOnline(bool online);
    void ShowSynchronized(bool synchronized);
    // Empty texts: not known (yet).
    void ShowIdentity(const QString& cameraId, const QString& modelName);
    void ShowFailure(const QString& text);
    // A failure that says why the port cannot be used; it goes with ClearPortProblem
    // unless another failure has replaced it.
    void ShowPortProblem(const QString& text);
    void ClearPortProblem();

    // The texts as shown, for tests and screenshots.
    QString PortText() const;
    QString LinkText() const;
    QString SyncText() const;
    QString IdentityText() const;
    QString FailureText() const;

private:
    QLabel* AddField(const char* name, const QString& accessibleName);

    QLabel* port_;
    QLabel* link_;
    QLabel* sync_;
    QLabel* identity_;
    QLabel* failure_;
    QString failureText_;
    bool failureIsPortProblem_ = false;
};

}  // namespace k4tool
