// The up-down control: two small arrow buttons attached to the number field before it
// in its template (its buddy). It is a widget of its own rather than a spin box, so a
// page can enable and disable the field and its arrows separately.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class QPainter;

namespace ui {

class UpDownControl : public QWidget {
    Q_OBJECT

public:
    explicit UpDownControl(QWidget* parent = nullptr);
    ~UpDownControl() override;

    // Attaches to `field` and sits on its right edge: the field gives up the up-down's
    // width, the up-down takes the field's height and the freed place. From then on
    // the Up and Down keys in the field step the up-down. nullptr detaches.
    void SetBuddy(QLineEdit* field);
    QLineEdit* Buddy() const;

    // The range, lower at the down arrow. The lower bound may be above the upper one:
    // the up arrow then counts down. Keeps the position; the next step brings it back
    // into the range.
    void SetRange(int lower, int upper);
    int Lower() const { return lower_; }
    int Upper() const { return upper_; }

    // The field's number when the field holds a number (optionally signed) inside the
    // range; otherwise the position last set or stepped to. Starts at 0.
    int Position() const;

    // Clamps `position` into the range, stores it and writes it into the field in plain
    // decimal (no thousands separator). The field is rewritten only when its text
    // differs, so a page that calls SetPosition from the field's textChanged does not
    // loop. Never emits PositionChanged.
    void SetPosition(int position);

    // One step as the up (+1) or down (-1) arrow does it: from Position(), towards the
    // upper or lower bound, stopping there. Emits PositionChanged when the position
    // changed. This is what the arrow buttons and the Up and Down keys call.
    void Step(int direction);

Q_SIGNALS:
    // Emitted only after a step by the user (an arrow button, the Up or Down key in the
    // field or on the up-down) that changed the position, once the field shows the new
    // number. Not emitted by SetPosition, SetRange, or by typing into the field.
    void PositionChanged(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int ArrowAt(QPoint point) const;  // +1 upper half, -1 lower half
    void DrawArrow(QPainter& painter, QRect area, int direction) const;
    void AutoRepeat();
    void PlaceBesideBuddy();

    QPointer<QLineEdit> buddy_;
    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;
    int pressedArrow_ = 0;  // the arrow held down, 0 = none
    QTimer repeat_;
};

}  // namespace ui
