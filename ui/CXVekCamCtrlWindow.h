// The control's own window on the host's form: it hosts the toolbar panel and sizes
// it to its bounds. Creating it is the control's window creation (panel, buttons,
// message hook, show flags applied the first time), destroying it the window's
// destruction. The control drawn without a window (a designer's picture) is
// DrawControl.
#pragma once

#include <QPainter>
#include <QRect>
#include <QWidget>

#include "control/CXVekCamCtrl.h"
#include "control/ControlWindows.h"

namespace ui {

class ControlUserInterface;

class CXVekCamCtrlWindow final : public QWidget {
    Q_OBJECT

public:
    // The control's initial size.
    static constexpr QSize kInitialSize{175, 30};

    CXVekCamCtrlWindow(xvekk4::CXVekCamCtrl& control, ControlUserInterface& windows,
                       QWidget* parent);
    ~CXVekCamCtrlWindow() override;

    // Whether the window creation succeeded (the panel was made).
    bool created() const noexcept { return created_; }
    // The control goes first: the window stays an empty picture.
    void Detach() noexcept { control_ = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    xvekk4::CXVekCamCtrl* control_;
    bool created_ = false;
};

// Paints the design-time picture: the bounds white, the inscribed ellipse with the
// painter's pen and brush, the text on one line centred at the top of its box.
void PaintDesignTimePicture(QPainter& painter, const xvekk4::DesignTimePicture& picture);

// Draws the control into `bounds` as its drawing does: with the panel's window the
// panel is sized to the bounds, without it the design-time picture is painted.
void DrawControl(xvekk4::CXVekCamCtrl& control, QPainter& painter, const QRect& bounds);

}  // namespace ui
