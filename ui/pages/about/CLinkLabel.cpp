#include "ui/pages/about/CLinkLabel.h"

#include <QEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPalette>

#include "ui/pages/about/AboutRules.h"

namespace ui {

CLinkLabel::CLinkLabel(QLabel& label, automation::DesktopService& desktop)
    : QObject(&label), label_(&label), desktop_(desktop) {
    label.installEventFilter(this);
}

void CLinkLabel::SetLabelColor(const QColor& color) {
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, color);
    label_->setPalette(palette);
    label_->update();
}

void CLinkLabel::SetUnderline(bool underline) {
    QFont font = label_->font();
    font.setUnderline(underline);
    label_->setFont(font);
    label_->update();
}

void CLinkLabel::SetLinkCursor(const QCursor& cursor) {
    label_->setCursor(cursor);
}

bool CLinkLabel::eventFilter(QObject* watched, QEvent* event) {
    // The event's type first: the label also sends events while it is being destroyed,
    // when it is no QLabel any more and label_ must not be read.
    if (event->type() == QEvent::MouseButtonPress && watched == label_ && linkEnabled_ &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QByteArray address = label_->text().toLatin1();
        // The desktop's failure to open it is not reported.
        if (about::IsOpenableWebAddress(
                std::string_view(address.constData(), static_cast<std::size_t>(address.size())))) {
            desktop_.OpenAddress(address.toStdString());
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
