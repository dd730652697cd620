#include "ui/CXVekCamCtrlWindow.h"

#include <QKeyEvent>
#include <QPaintEvent>

#include "ui/ControlUserInterface.h"
#include "ui/MessageHook.h"

namespace ui {
namespace {

xvekk4::PixelRect ToPixelRect(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const xvekk4::PixelRect& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

CXVekCamCtrlWindow::CXVekCamCtrlWindow(xvekk4::CXVekCamCtrl& control, ControlUserInterface& windows,
                                       QWidget* parent)
    : QWidget(parent), control_(&control) {
    resize(kInitialSize);
    windows.SetControlWindow(this);
    created_ = control.OnCreate() == 0;
}

CXVekCamCtrlWindow::~CXVekCamCtrlWindow() {
    if (control_) control_->OnDestroy();
}

void CXVekCamCtrlWindow::paintEvent(QPaintEvent*) {
    if (!control_) return;
    QPainter painter(this);
    DrawControl(*control_, painter, rect());
}

void CXVekCamCtrlWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panel covers the window, so the window itself may never be painted: its
    // drawing runs here too, which sizes the panel to the new bounds.
    if (control_ && control_->OnDraw(ToPixelRect(rect()))) update();
}

void CXVekCamCtrlWindow::keyPressEvent(QKeyEvent* event) {
    // A dialog key that the panel left unhandled ends here rather than in the host's
    // form; every other key goes on to the host.
    if (IsDialogKey(*event)) {
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void PaintDesignTimePicture(QPainter& painter, const xvekk4::DesignTimePicture& picture) {
    const QRect bounds = ToQRect(picture.background);
    painter.fillRect(bounds, Qt::white);
    // The ellipse's outline lies inside the bounds, as the platform draws it.
    painter.drawEllipse(bounds.adjusted(0, 0, -1, -1));
    const std::string_view text = xvekk4::DesignTimePicture::kText;
    painter.drawText(ToQRect(picture.textBox),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void DrawControl(xvekk4::CXVekCamCtrl& control, QPainter& painter, const QRect& bounds) {
    if (const auto picture = control.OnDraw(ToPixelRect(bounds))) {
        PaintDesignTimePicture(painter, *picture);
    }
}

}  // namespace ui
