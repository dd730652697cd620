#include "ui/dialog/UpDownControl.h"

#include <QLineEdit>

namespace ui {

UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent) {}
UpDownControl::~UpDownControl() = default;
void UpDownControl::SetBuddy(QLineEdit* field) {
    buddy_ = field;
}
QLineEdit* UpDownControl::Buddy() const {
    return buddy_;
}
void UpDownControl::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
}
int UpDownControl::Position() const {
    return position_;
}
void UpDownControl::SetPosition(int position) {
    position_ = position;
}
void UpDownControl::Step(int) {}
bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    return QWidget::eventFilter(watched, event);
}
void UpDownControl::paintEvent(QPaintEvent*) {}
void UpDownControl::mousePressEvent(QMouseEvent*) {}
void UpDownControl::mouseReleaseEvent(QMouseEvent*) {}
void UpDownControl::keyPressEvent(QKeyEvent*) {}
void UpDownControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
}
int UpDownControl::ArrowAt(QPoint) const {
    return 0;
}
void UpDownControl::AutoRepeat() {}
void UpDownControl::PlaceBesideBuddy() {}

}  // namespace ui
