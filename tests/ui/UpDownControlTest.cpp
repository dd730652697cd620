/*
 * Tests ui::UpDownControl, the pair of arrows attached to a text field, through key and mouse
 * events, accessibility calls and direct calls. The fixture puts a field and an up-down on one
 * page, joins them and sets the range 0 to 255, while a spy counts PositionChanged. The field's
 * text gives the position as long as it is a number in range; otherwise the last position set or
 * stepped to counts. Steps by the user signal, and positions set by the program stay silent. The
 * last tests cover an up-down built from a dialog template and the colour of the arrows.
 */
#include "ui/dialog/UpDownControl.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

#include "resources/DialogTemplates.h"
#include "tests/ui/DarkPalette.h"
#include "ui/dialog/DialogBuilder.h"

namespace {

// A field with its up-down, as a page has them.
class UpDown : public ::testing::Test {
protected:
    UpDown() {
        field_->setGeometry(10, 10, 60, 20);
        upDown_->resize(17, 10);
        upDown_->SetBuddy(field_);
        upDown_->SetRange(0, 255);
    }
    // The member order matters: the field and the up-down are children of page_, which must exist
    // first, and the spy needs the up-down. Destruction runs backwards, so the spy goes before the
    // page deletes its children.
    QWidget page_;
    QLineEdit* field_ = new QLineEdit(&page_);
    ui::UpDownControl* upDown_ = new ui::UpDownControl(&page_);
    QSignalSpy changed_{upDown_, &ui::UpDownControl::PositionChanged};
};

TEST_F(UpDown, SitsOnTheRightEdgeOfItsField) {
    EXPECT_EQ(upDown_->Buddy(), field_);
    // The up-down keeps its width of 17 and takes it from the field: 60 - 17 = 43, so it starts at
    // x = 10 + 43 = 53. Its own height of 10 gives way to the field's 20.
    EXPECT_EQ(field_->geometry(), QRect(10, 10, 43, 20));
    EXPECT_EQ(upDown_->geometry(), QRect(53, 10, 17, 20));
}

TEST_F(UpDown, PositionIsTheFieldsNumberWhenInRange) {
    upDown_->SetPosition(7);
    struct Case {
        const char* text;
        int position;
    };
    const Case cases[] = {
        {"100", 100}, {"255", 255}, {"0", 0},   {" 12 ", 12},                // in range
        {"256", 7},   {"-1", 7},    {"abc", 7}, {"", 7},      {"1,000", 7},  // previous position
    };
    // Reading a valid number does not make it the remembered position: after "100" and " 12 " the
    // invalid texts still give the 7 that was set at the start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        field_->setText(c.text);
        EXPECT_EQ(upDown_->Position(), c.position);
    }
}

TEST_F(UpDown, SetPositionClampsAndRewritesTheFieldWithoutSeparators) {
    // The range goes past 999 so that a thousands separator, if one were written, would show in
    // "1234".
    upDown_->SetRange(0, 5000);
    upDown_->SetPosition(1234);
    EXPECT_EQ(field_->text(), "1234");
    upDown_->SetPosition(9999);
    EXPECT_EQ(field_->text(), "5000");
    upDown_->SetPosition(-3);
    EXPECT_EQ(field_->text(), "0");

    // The same number is not written again, so textChanged handlers do not loop.
    QSignalSpy textChanged(field_, &QLineEdit::textChanged);
    upDown_->SetPosition(0);
    EXPECT_EQ(textChanged.count(), 0);
    EXPECT_EQ(changed_.count(), 0);  // never signals a position set by the program
}

TEST_F(UpDown, ArrowKeysInTheFieldStepAndSignal) {
    field_->setText("254");
    QTest::keyClick(field_, Qt::Key_Up);
    EXPECT_EQ(field_->text(), "255");
    ASSERT_EQ(changed_.count(), 1);
    EXPECT_EQ(changed_.at(0).at(0).toInt(), 255);

    QTest::keyClick(field_, Qt::Key_Up);  // at the upper bound: nothing changes
    EXPECT_EQ(field_->text(), "255");
    EXPECT_EQ(changed_.count(), 1);

    // The last position is 255, from the step above, so one step down gives 254 and the 900 plays
    // no part.
    field_->setText("900");  // out of range: steps from the last position
    QTest::keyClick(field_, Qt::Key_Down);
    EXPECT_EQ(field_->text(), "254");
    EXPECT_EQ(changed_.count(), 2);

    upDown_->setEnabled(false);  // a disabled up-down leaves the keys alone
    QTest::keyClick(field_, Qt::Key_Down);
    EXPECT_EQ(field_->text(), "254");
    EXPECT_EQ(changed_.count(), 2);
}

TEST_F(UpDown, ArrowButtonsStepWithTheLowerBoundAtTheDownArrow) {
    upDown_->SetPosition(0);
    // The control is 20 high beside its field, so y = 3 hits the upper arrow and y = 17 the lower
    // one.
    QTest::mouseClick(upDown_, Qt::LeftButton, {}, QPoint(8, 3));
    EXPECT_EQ(field_->text(), "1");
    QTest::mouseClick(upDown_, Qt::LeftButton, {}, QPoint(8, 17));
    // This second click finds the position at 0 already and must not signal, which is why three
    // clicks give a count of 2.
    QTest::mouseClick(upDown_, Qt::LeftButton, {}, QPoint(8, 17));
    EXPECT_EQ(field_->text(), "0");
    EXPECT_EQ(changed_.count(), 2);

    // A range given upper first: the up arrow counts towards the upper bound, down.
    upDown_->SetRange(10, 0);
    upDown_->SetPosition(5);
    QTest::mouseClick(upDown_, Qt::LeftButton, {}, QPoint(8, 3));
    EXPECT_EQ(field_->text(), "4");
}

TEST_F(UpDown, StepsAtTheEndsOfIntDoNotOverflow) {
    upDown_->SetRange(INT_MIN, INT_MAX);
    upDown_->SetPosition(INT_MAX);
    // INT_MAX + 1 is undefined for int, so a step must not simply add and clamp afterwards. A step
    // that changes nothing also sends no signal.
    upDown_->Step(+1);
    EXPECT_EQ(upDown_->Position(), INT_MAX);
    upDown_->SetPosition(INT_MIN);
    upDown_->Step(-1);
    EXPECT_EQ(upDown_->Position(), INT_MIN);
    EXPECT_EQ(changed_.count(), 0);
}

TEST_F(UpDown, APageThatFollowsBothWaysDoesNotLoop) {
    // A page that writes the field back from the up-down and the up-down from the field.
    QObject::connect(upDown_, &ui::UpDownControl::PositionChanged, upDown_,
                     [this](int position) { upDown_->SetPosition(position); });
    QObject::connect(field_, &QLineEdit::textChanged, upDown_,
                     [this] { upDown_->SetPosition(upDown_->Position()); });
    // The text change makes the handler set position 12, and as "0012" is not "12" the field is
    // rewritten. That fires textChanged once more, but now the text already matches, nothing is
    // written and the chain ends.
    field_->setText("0012");
    EXPECT_EQ(field_->text(), "12");
    QTest::keyClick(field_, Qt::Key_Up);
    EXPECT_EQ(field_->text(), "13");
    EXPECT_EQ(changed_.count(), 1);
}

TEST_F(UpDown, AccessibilityToolsReadSetAndStepIt) {
    upDown_->SetPosition(40);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(upDown_);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::SpinBox);
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 40);
    EXPECT_EQ(value->maximumValue().toInt(), 255);
    // A value set by an accessibility tool counts as the user's and signals, unlike SetPosition
    // above. With the increase action that makes 2.
    value->setCurrentValue(42);
    EXPECT_EQ(field_->text(), "42");
    accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(field_->text(), "43");
    EXPECT_EQ(changed_.count(), 2);
}

TEST(UpDownInTemplate, EnablesApartFromItsField) {
    namespace cc = resources::camera_control_page;
    const std::unique_ptr<ui::DialogWidget> page(
        ui::BuildDialog(resources::kCameraControlPageTemplate));
    ui::UpDownControl* spin = page->UpDown(cc::kBlackLevelSpin);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->Buddy(), page->Control(cc::kBlackLevel));
    // Being joined as buddies does not link their enabled state, so a page that disables the field
    // has to disable the up-down itself.
    page->Control(cc::kBlackLevel)->setEnabled(false);
    EXPECT_TRUE(spin->isEnabled());
}

// The arrows are drawn in the palette's button text, its disabled one while disabled,
// so that a dark palette shows them as clearly as a light one.
TEST_F(UpDown, ArrowsTakeThePalettesButtonText) {
    page_.setPalette(k4test::DarkPalette());
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        upDown_->setEnabled(enabled);
        const QImage image = upDown_->grab().toImage();
        const QColor ink = k4test::DarkPalette().color(
            enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        // Only pixels of exactly the palette's colour are counted, so blended edges of the arrows
        // do not add to the number.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixelColor(x, y) == ink;
        }
        EXPECT_GE(inked, 4) << "both arrows in the ink";
    }
}

}  // namespace
