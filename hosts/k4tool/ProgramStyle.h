// The style k4tool's windows are drawn in: the one Qt chose for the desktop, with the
// images that it would read from files as the main window is built drawn here instead.
// Qt's first image read by file name loads every image-format plugin installed (gif,
// ico, jpeg and svg, with their libraries), some 2 ms and 0.25 MiB of the start for
// images that k4tool never reads. The toolbars' and the menu bar's extension arrows are
// drawn in the palette's button text, so they suit a dark palette too; Fusion's group
// box frame is drawn as Fusion draws it, from Fusion's picture read as a PNG.
#pragma once

#include <QProxyStyle>

namespace k4tool {

class ProgramStyle final : public QProxyStyle {
public:
    // Over `base`, which it owns.
    explicit ProgramStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                       const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    bool overFusion_;
};

// Makes ProgramStyle over the application's style the application's style.
void UseProgramStyle();

}  // namespace k4tool
