/*
 * Steps a number through a range with two arrows, and can attach to a line edit, the buddy, whose
 * text then carries the value. Arrow clicks, the held-arrow timer, the Up and Down keys and
 * accessibility actions all go through Step, which reads Position, moves by one and stores through
 * SetPosition. SetPosition emits nothing; PositionChanged comes from Step and from the
 * accessibility setter, and only when the value changed. pressedArrow_ (+1 upper, -1 lower, 0
 * none) is shared by the mouse handlers, the timer and the painting.
 */
#include "ui/dialog/UpDownControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyleOption>

#include <algorithm>

namespace ui {
namespace {

// Auto-repeat of a held arrow, as the platform's up-down: a first pause, then steady.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 50;

// The up-down for accessibility tools: a spin box whose value they can read and set,
// and whose arrows they can press.
class UpDownAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit UpDownAccessible(UpDownControl* upDown)
        : QAccessibleWidget(upDown, QAccessible::SpinBox) {}

    // Accessibility tools ask for the value interface here; without this branch they could not
    // read or set the number.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return UpDown()->Position(); }
    void setCurrentValue(const QVariant& value) override {
        // A value set by an accessibility tool is the user's: it steps there.
        UpDownControl* upDown = UpDown();
        // SetPosition clamps and stays silent, so comparing before and after tells whether the
        // value really moved and the signal is due.
        const int before = upDown->Position();
        upDown->SetPosition(value.toInt());
        if (upDown->Position() != before) Q_EMIT upDown->PositionChanged(upDown->Position());
    }
    QVariant maximumValue() const override {
        // The range may run downwards (lower 100, upper 0), so the larger bound is the maximum
        // whichever side it is on.
        return std::max(UpDown()->Lower(), UpDown()->Upper());
    }
    QVariant minimumValue() const override {
        return std::min(UpDown()->Lower(), UpDown()->Upper());
    }
    QVariant minimumStepSize() const override { return 1; }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override {
        if (!UpDown()->isEnabled()) return;
        if (name == increaseAction()) UpDown()->Step(+1);
        if (name == decreaseAction()) UpDown()->Step(-1);
    }

private:
    UpDownControl* UpDown() const { return static_cast<UpDownControl*>(widget()); }
};

QAccessibleInterface* UpDownAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(UpDownControl::staticMetaObject.className())) {
        return new UpDownAccessible(static_cast<UpDownControl*>(object));
    }
    // A null result lets Qt go on to other factories for classes that are not the up-down.
    return nullptr;
}

}  // namespace

UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent) {
    // The static initialiser runs once per process, so the factory is installed once however many
    // up-downs are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(UpDownAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // Keeps the keyboard focus in the field; its Up and Down keys reach the control through the
    // event filter.
    setFocusPolicy(Qt::NoFocus);
    connect(&repeat_, &QTimer::timeout, this, &UpDownControl::AutoRepeat);
}

UpDownControl::~UpDownControl() {
    SetBuddy(nullptr);
}

void UpDownControl::SetBuddy(QLineEdit* field) {
    if (buddy_ != nullptr) buddy_->removeEventFilter(this);
    buddy_ = field;
    if (buddy_ == nullptr) return;
    buddy_->installEventFilter(this);
    PlaceBesideBuddy();
}

QLineEdit* UpDownControl::Buddy() const {
    return buddy_;
}

// Both geometries must share one parent's coordinates. For a field at x 10, 50 wide, and an
// 11-wide up-down, the field shrinks to 39 (x 10 to 48) and the arrows start at 49. Each call
// takes the width from the field's current geometry, so a second call would narrow it again.
void UpDownControl::PlaceBesideBuddy() {
    if (buddy_ == nullptr || buddy_->parentWidget() != parentWidget()) return;
    const QRect field = buddy_->geometry();
    const int arrowsWidth = std::min(width(), field.width());
    buddy_->setGeometry(field.adjusted(0, 0, -arrowsWidth, 0));
    setGeometry(field.right() + 1 - arrowsWidth, field.top(), arrowsWidth, field.height());
}

// Leaves position_ and the field's text as they are; the new bounds take effect at the next
// Position, SetPosition or Step.
void UpDownControl::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    update();
}

// What the user typed wins while it is a number in range; otherwise the last stored position
// stands. With range 0 to 100 and position_ 40, "55" reads as 55, while "250" or an empty field
// reads as 40.
int UpDownControl::Position() const {
    if (buddy_ == nullptr) return position_;
    bool isNumber = false;
    const int number = buddy_->text().trimmed().toInt(&isNumber, 10);
    const bool inRange = number >= std::min(lower_, upper_) && number <= std::max(lower_, upper_);
    return isNumber && inRange ? number : position_;
}

void UpDownControl::SetPosition(int position) {
    position_ = std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_));
    if (buddy_ == nullptr) return;
    const QString text = QString::number(position_);
    // Setting the same text again would needlessly move the cursor to the end and drop the
    // selection.
    if (buddy_->text() != text) buddy_->setText(text);
}

void UpDownControl::Step(int direction) {
    const int before = Position();
    // The upper arrow always heads for upper_: in a range from 100 down to 0 it turns 40 into 39.
    const int towardsUpper = upper_ >= lower_ ? 1 : -1;
    // Widened, so a step from the end of int's range cannot overflow.
    const long long target = static_cast<long long>(before) + direction * towardsUpper;
    const long long low = std::min(lower_, upper_);
    const long long high = std::max(lower_, upper_);
    const int stepped = static_cast<int>(std::clamp(target, low, high));
    // At the end of the range nothing moves, so no signal goes out.
    if (stepped == before) return;
    SetPosition(stepped);
    Q_EMIT PositionChanged(position_);
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    // The event type first: the field sends events while it is being destroyed, when
    // it is no longer a QLineEdit to compare with.
    if (event->type() == QEvent::KeyPress && watched == buddy_ && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            // Consumes the key, so the field does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up ? +1 : -1);
        return;
    }
    QWidget::keyPressEvent(event);
}

int UpDownControl::ArrowAt(QPoint point) const {
    // Splits at the same row as paintEvent: at height 21, rows 0 to 9 are the upper arrow and 10
    // to 20 the lower.
    return point.y() < height() / 2 ? +1 : -1;
}

void UpDownControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Typing continues in the field after a click on the arrows.
    if (buddy_ != nullptr && buddy_->isEnabled()) buddy_->setFocus(Qt::MouseFocusReason);
    pressedArrow_ = ArrowAt(event->position().toPoint());
    update();
    // The first step comes at once; the timer only adds the repeats.
    Step(pressedArrow_);
    repeat_.start(kRepeatDelayMs);
}

void UpDownControl::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    repeat_.stop();
    pressedArrow_ = 0;
    update();
}

void UpDownControl::AutoRepeat() {
    if (pressedArrow_ == 0 || !isEnabled()) {
        repeat_.stop();
        return;
    }
    // Shortens the first pause to the steady rate: steps fall at 0, 400, 450 ms and so on, about
    // 14 in a one-second hold.
    repeat_.setInterval(kRepeatIntervalMs);
    Step(pressedArrow_);
}

void UpDownControl::changeEvent(QEvent* event) {
    // A disabled widget receives no mouse release, so the repeat and the sunken arrow are ended
    // here.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        repeat_.stop();
        pressedArrow_ = 0;
    }
    QWidget::changeEvent(event);
    update();
}

void UpDownControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int upperHeight = height() / 2;
    const QRect halves[] = {QRect(0, 0, width(), upperHeight),
                            QRect(0, upperHeight, width(), height() - upperHeight)};
    for (int i = 0; i < 2; ++i) {
        const int arrow = i == 0 ? +1 : -1;
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        button.state |= pressedArrow_ == arrow ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);

        QRect area = halves[i].adjusted(2, 1, -2, -1);
        // The arrow shifts by a pixel along with its sunken button.
        if (pressedArrow_ == arrow) area.translate(1, 1);
        DrawArrow(painter, area, arrow);
    }
}

// A solid triangle in the palette's button text colour (its disabled one while the
// control is disabled), whatever the style's own arrows look like in that palette.
void UpDownControl::DrawArrow(QPainter& painter, QRect area, int direction) const {
    // At least 1, so a tiny control still gets a triangle. For a 7 x 8 area at (2, 1), half is 2
    // and the centre (6, 4); the upper arrow then has its tip at (6, 3) and its base from (4, 5)
    // to (8, 5).
    const int half = std::max(1, std::min(area.width() / 2, area.height()) - 1);
    const QPoint centre = area.center() + QPoint(1, 0);
    const int tipY = centre.y() - direction * half / 2;
    const int baseY = tipY + direction * half;
    const QPolygon triangle({QPoint(centre.x() - half, baseY), QPoint(centre.x() + half, baseY),
                             QPoint(centre.x(), tipY)});
    const QColor ink =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    painter.save();
    painter.setPen(ink);
    painter.setBrush(ink);
    painter.drawPolygon(triangle);
    painter.restore();
}

}  // namespace ui
