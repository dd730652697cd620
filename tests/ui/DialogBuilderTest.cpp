/*
 * Compares the dialogs that ui::BuildDialog makes with the templates they come from: geometry,
 * room for text, accessible names, images, keyboard movement, radio groups and lists. The tests
 * that walk whole templates pair dialog.controls[i] with Controls()[i], so the two must keep the
 * same order. Tests of keys and popups use the Shown fixture, which makes the dialog the active
 * window first. The tests create widgets, so a QApplication must exist before they run.
 */
#include "ui/dialog/DialogBuilder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/DialogTemplates.h"
#include "ui/dialog/PaletteColours.h"
#include "ui/dialog/ResourceImages.h"
#include "ui/dialog/UpDownControl.h"

// Failures show texts as texts.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using resources::ControlKind;
using resources::ControlTemplate;
using resources::DialogTemplate;

// Gives the text as it appears on screen, for measuring and comparing. "&Speed" becomes "Speed",
// while "R&D" with kNoPrefix keeps its ampersand. Outer blanks go too, as they need no room.
QString Text(const ControlTemplate& control) {
    QString text = QString::fromLatin1(control.text.data(), qsizetype(control.text.size()));
    if ((control.styles & resources::kNoPrefix) == 0) text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// Gives the index besides the ID, because controls without an ID of their own share kNoControlId
// and could not be told apart in a failure.
std::string Where(const DialogTemplate& dialog, std::size_t index) {
    const ControlTemplate& c = dialog.controls[index];
    return "template " + std::to_string(dialog.id) + ", control #" + std::to_string(index) +
           " (ID " + std::to_string(c.id) + ", \"" + std::string(c.text) + "\")";
}

// The first case shows the scale: 4 units across are 6 pixels and 8 units down are 13, so a unit
// is 1.5 by 1.625 pixels. Width and height are the differences of rounded edges. In the last case
// the left edge 10.5 becomes 11 and the right edge is 363, which gives 352; the top is 494 and the
// bottom 500.5 becomes 501, which gives 7.
TEST(DialogUnits, RoundEachEdgeToTheNearestPixel) {
    struct Case {
        resources::DialogRect units;
        QRect pixels;
    };
    const Case cases[] = {
        {{0, 0, 4, 8}, QRect(0, 0, 6, 13)},
        // 154..177 -> 231..265.5: the right edge rounds up, so the width is 35.
        {{154, 22, 23, 8}, QRect(231, 36, 35, 13)},
        // Rounding the width (1.5 -> 2) would differ from rounding the edges (2 .. 3).
        {{1, 1, 1, 1}, QRect(2, 2, 1, 1)},
        {{7, 304, 235, 4}, QRect(11, 494, 352, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units.x);
        EXPECT_EQ(ui::DialogUnitsToPixels(c.units), c.pixels);
    }
    // A bare size is scaled and rounded in the same way: 315 * 1.625 = 511.875 becomes 512.
    EXPECT_EQ(ui::DialogUnitsToPixels(250, 315), QSize(375, 512));
}

TEST(DialogBuilder, UnknownTemplateIsRefused) {
    // Building and looking up fail differently: an unknown template throws, while Control()
    // returns null both for an unknown ID and for the one that controls without an ID share.
    EXPECT_THROW(ui::BuildDialog(999), std::invalid_argument);
    const std::unique_ptr<ui::DialogWidget> dialog(
        ui::BuildDialog(resources::kProgressDialogTemplate));
    EXPECT_EQ(dialog->Control(resources::kNoControlId), nullptr);
    EXPECT_EQ(dialog->Control(4711), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Progress (64 %)");
    EXPECT_EQ(dialog->size(), QSize(266, 86));
}

TEST(DialogBuilder, DialogFontIsLiberationSansInTheWindowsStyle) {
    const std::unique_ptr<ui::DialogWidget> dialog(
        ui::BuildDialog(resources::kCameraControlPageTemplate));
    // QFontInfo reports the font that was really found. The family of the QFont itself would just
    // repeat the name asked for and hide a missing font.
    EXPECT_EQ(QFontInfo(dialog->font()).family(), "Liberation Sans")
        << "install fonts-liberation2 (scripts/install-deps)";
    const auto* style = qobject_cast<const QProxyStyle*>(dialog->style());
    // Fatal, because the next line dereferences the style.
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), "windows");
    // Every control once the dialog is shown: a drop-down list takes the style (which
    // builds its popup) only then.
    dialog->show();
    for (QWidget* control : dialog->Controls()) {
        EXPECT_EQ(control->style(), dialog->style()) << control->objectName().toStdString();
    }
}

// Where each control must stand: its rectangle, with the exceptions the builder's
// header names (closed lists, images at their size, up-downs at their field's edge).
TEST(DialogBuilder, EveryControlStandsAtItsRectangle) {
    for (const DialogTemplate& dialog : resources::DialogTemplates()) {
        const std::unique_ptr<ui::DialogWidget> widget(ui::BuildDialog(dialog.id));
        EXPECT_EQ(widget->size(), ui::DialogUnitsToPixels(dialog.cx, dialog.cy));
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(widget->Controls().size(), dialog.controls.size());
        for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
            SCOPED_TRACE(Where(dialog, i));
            const ControlTemplate& control = dialog.controls[i];
            const QWidget* placed = widget->Controls()[i];
            const QRect rect = ui::DialogUnitsToPixels(control.rect);
            // An up-down takes its space from the control just before it in the template, so a
            // field has to look one entry ahead to know its own width.
            const bool followedByUpDown = i + 1 < dialog.controls.size() &&
                                          dialog.controls[i + 1].kind == ControlKind::kUpDown;
            if (control.kind == ControlKind::kDropDownList ||
                control.kind == ControlKind::kComboBox) {
                // The rectangle gives just the corner and the width; the height of a closed box
                // comes from the builder.
                EXPECT_EQ(placed->geometry(),
                          QRect(rect.topLeft(), QSize(rect.width(), ui::ComboBoxHeight())));
            } else if (control.imageId != 0) {
                const auto* label = qobject_cast<const QLabel*>(placed);
                ASSERT_NE(label, nullptr);
                // The frame runs along both sides, so it adds twice its width to the image in each
                // direction.
                const int border = 2 * label->frameWidth();
                // Widget geometry is in device-independent pixels, so a pixmap with a higher pixel
                // ratio must be measured in them too.
                const QSize image =
                    ui::ResourceImage(control.imageId).deviceIndependentSize().toSize();
                EXPECT_EQ(placed->geometry(), QRect(rect.topLeft(), image + QSize(border, border)));
            } else if (control.kind == ControlKind::kUpDown) {
                const QRect field = ui::DialogUnitsToPixels(dialog.controls[i - 1].rect);
                // QRect::right() is left + width - 1, hence the + 1. A field from x = 10 with
                // width 40 has right() 49, so an up-down 12 wide starts at 50 - 12 = 38 and ends
                // flush with the field's rectangle. Reading entry i - 1 relies on an up-down not
                // being the first control of a template.
                EXPECT_EQ(placed->geometry(), QRect(field.right() + 1 - rect.width(), field.top(),
                                                    rect.width(), field.height()));
            } else if (followedByUpDown) {
                const int arrows = ui::DialogUnitsToPixels(dialog.controls[i + 1].rect).width();
                // The field gives up exactly the width of the arrows, so field and up-down
                // together fill the field's rectangle without overlapping.
                EXPECT_EQ(placed->geometry(), rect.adjusted(0, 0, -arrows, 0));
            } else {
                EXPECT_EQ(placed->geometry(), rect);
            }
            // The dialog has not been shown, so isVisible() would be false for its controls
            // whatever their style. isHidden() tells whether a control itself was hidden.
            EXPECT_EQ(placed->isHidden(), (control.styles & resources::kHidden) != 0);
        }
    }
}

// The room a control has for its text, as the style lays the control out.
QRect TextRoom(const QWidget* widget, ControlKind kind) {
    // initFrom takes the widget's rectangle and state. The style then subtracts what it draws
    // beside the text, such as the indicator of a radio button or the border of a push button, so
    // the result follows the dialog's style and not fixed margins.
    QStyleOptionButton option;
    option.initFrom(widget);
    const QStyle* style = widget->style();
    switch (kind) {
        case ControlKind::kRadioButton:
            return style->subElementRect(QStyle::SE_RadioButtonContents, &option, widget);
        case ControlKind::kCheckBox:
            return style->subElementRect(QStyle::SE_CheckBoxContents, &option, widget);
        case ControlKind::kPushButton:
        case ControlKind::kDefaultPushButton:
            return style->subElementRect(QStyle::SE_PushButtonContents, &option, widget);
        default:
            // Controls without such parts have the area inside their frame and margins.
            return widget->contentsRect();
    }
}

TEST(DialogBuilder, EveryTextFitsItsControl) {
    for (const DialogTemplate& dialog : resources::DialogTemplates()) {
        const std::unique_ptr<ui::DialogWidget> widget(ui::BuildDialog(dialog.id));
        widget->show();  // texts are fitted as the dialog is first shown
        for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
            const ControlTemplate& control = dialog.controls[i];
            const QString text = Text(control);
            // Nothing to measure, as for a field whose template text is empty.
            if (text.isEmpty()) continue;
            SCOPED_TRACE(Where(dialog, i));
            const QWidget* placed = widget->Controls()[i];
            // Measures with the control's own font, which is why this must come after show().
            const QFontMetrics metrics(placed->font());
            if (control.kind == ControlKind::kGroupBox) {
                // The title sits on the frame line, inside the box's width.
                QStyleOptionGroupBox option;
                option.initFrom(placed);
                option.text = text;
                option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                const QRect title = placed->style()->subControlRect(
                    QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, placed);
                // Two checks are needed: the title's rectangle must lie inside the box, and the
                // text must not be wider than that rectangle, since a style may narrow the
                // rectangle to the box and cut the text.
                EXPECT_TRUE(placed->rect().contains(title)) << title.right();
                EXPECT_LE(metrics.horizontalAdvance(text), title.width());
                continue;
            }
            const QRect room = TextRoom(placed, control.kind);
            const bool wraps = control.kind == ControlKind::kLabel &&
                               qobject_cast<const QLabel*>(placed)->wordWrap();
            if (wraps) {
                // Lays the text out in lines within the room's width, so the height is what shows
                // whether it fits. A single line is checked in both directions below.
                const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, text);
                EXPECT_LE(needed.height(), room.height());
            } else {
                EXPECT_LE(metrics.horizontalAdvance(text), room.width());
                EXPECT_LE(metrics.height(), room.height());
            }
        }
    }
}

// Asks Qt's accessibility interface, as assistive software does. That covers names Qt works out
// itself, for example from a label's buddy or a group box title, as well as names set on the
// widget. No interface gives an empty string, which the tests then report as a missing name.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible == nullptr ? QString() : accessible->text(QAccessible::Name);
}

TEST(DialogBuilder, EveryControlHasAnAccessibleName) {
    for (const DialogTemplate& dialog : resources::DialogTemplates()) {
        const std::unique_ptr<ui::DialogWidget> widget(ui::BuildDialog(dialog.id));
        for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
            SCOPED_TRACE(Where(dialog, i));
            // This pass only demands that a name exists; the table below pins down the exact words
            // for chosen controls.
            EXPECT_FALSE(AccessibleName(widget->Controls()[i]).isEmpty());
        }
    }
    namespace cc = resources::camera_control_page;
    namespace cm = resources::communication_page;
    namespace ab = resources::about_page;
    struct Case {
        int templateId;
        int controlId;
        const char* name;
    };
    // The table covers the different sources of a name. A field and its up-down share one, as with
    // the two "Black Level" rows; a radio button has its group's title before its own text, as in
    // "Pixel Clock Out: Off"; and an icon has a description of its picture.
    const Case cases[] = {
        {resources::kCameraControlPageTemplate, cc::kBlackLevel, "Black Level"},
        {resources::kCameraControlPageTemplate, cc::kBlackLevelSpin, "Black Level"},
        {resources::kCameraControlPageTemplate, cc::kWhiteClipSpin, "White Clip Level"},
        {resources::kCameraControlPageTemplate, cc::kProgrammableExposure, "Programmable Exposure"},
        {resources::kCameraControlPageTemplate, cc::kShutterSpeed, "Shutter Speed"},
        {resources::kCameraControlPageTemplate, cc::kAgcLevelSpin, "AGC Level"},
        {resources::kCameraControlPageTemplate, cc::kManualGainLevel, "Manual Gain Level"},
        {resources::kCameraControlPageTemplate, cc::kRearPotOff, "Rear Potentiometer Select: Off"},
        {resources::kCameraControlPageTemplate, cc::kPixelClockOff, "Pixel Clock Out: Off"},
        {resources::kCommunicationPageTemplate, cm::kComPort, "Communication Port"},
        {resources::kCommunicationPageTemplate, cm::kOnlineIcon, "Off-line"},
        {resources::kCommunicationPageTemplate, cm::kMessages, "Control Tool Messages"},
        {resources::kAboutPageTemplate, ab::kUserId, "User ID"},
        {resources::kAboutPageTemplate, ab::kCameraId, "Camera ID"},
        {resources::kAboutPageTemplate, ab::kHelpFiles, "Help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controlId);
        // Builds a new dialog for each case, so no case depends on what another did.
        const std::unique_ptr<ui::DialogWidget> widget(ui::BuildDialog(c.templateId));
        EXPECT_EQ(AccessibleName(widget->Control(c.controlId)), c.name);
    }
}

TEST(DialogBuilder, ImagesChangeWithTheirAccessibleName) {
    const std::unique_ptr<ui::DialogWidget> page(
        ui::BuildDialog(resources::kCommunicationPageTemplate));
    namespace cm = resources::communication_page;
    QWidget* icon = page->Control(cm::kOnlineIcon);
    // Changing the image must change the name and the size together, or a screen reader would go
    // on announcing the old state.
    page->SetControlImage(cm::kOnlineIcon, ui::kOnlineIcon);
    EXPECT_EQ(AccessibleName(icon), "On-line");
    EXPECT_EQ(icon->size(), QSize(32, 32));

    // A hidden dialog places and names the image but draws it only when first shown.
    EXPECT_TRUE(qobject_cast<QLabel*>(icon)->pixmap().isNull());
    page->show();
    EXPECT_FALSE(qobject_cast<QLabel*>(icon)->pixmap().isNull());

    // The error sign appears and goes; without an image the control keeps its place.
    QWidget* error = page->Control(cm::kErrorIndicator);
    const QRect before = error->geometry();
    // The page is visible by now, so this image is expected at once and not at a later show.
    page->SetControlImage(cm::kErrorIndicator, ui::kErrorBitmap);
    EXPECT_FALSE(qobject_cast<QLabel*>(error)->pixmap().isNull());
    EXPECT_EQ(AccessibleName(error), "Error");
    page->SetControlImage(cm::kErrorIndicator, 0);
    EXPECT_TRUE(qobject_cast<QLabel*>(error)->pixmap().isNull());
    // An image ID of 0 clears the picture but must not shrink the control to nothing, or the next
    // image would have no place to return to.
    EXPECT_EQ(error->geometry(), before);
}

// The pixels of a disabled text drawn by the dialog style that are lighter than both the
// window and the disabled text: the light copy that etches it.
int EtchingPixels(QPalette palette) {
    // Makes the colours read below, and those the style draws with, come from the disabled group.
    palette.setCurrentColorGroup(QPalette::Disabled);
    QImage image(80, 20, QImage::Format_RGB32);
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    painter.setFont(ui::DialogFont());
    ui::DialogStyle()->drawItemText(&painter, image.rect(), Qt::AlignCenter, palette, false,
                                    "Active L", QPalette::WindowText);
    painter.end();
    // Smoothed edges of the text blend its colour with the window's, so their lightness lies
    // between the two. Pixels lighter than the lighter of the two must come from something else
    // drawn there. The margin of 8 keeps small rounding differences out: with a limit of 200, a
    // pixel counts from 209 on.
    const int limit = std::max(palette.color(QPalette::Window).lightness(),
                               palette.color(QPalette::WindowText).lightness());
    int lighter = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lighter += QColor(image.pixel(x, y)).lightness() > limit + 8 ? 1 : 0;
    }
    return lighter;
}

// The platform's dialogs etch a disabled text; on a dark window the light copy would
// read as a second text, so there it is plain.
TEST(DialogBuilder, DisabledTextIsEtchedOnlyOnALightPalette) {
    // The first check also shows that the count can find etching at all; without it, the zero for
    // the dark palette would prove little.
    EXPECT_GT(EtchingPixels(ui::DialogStyle()->standardPalette()), 0);
    EXPECT_EQ(EtchingPixels(ui::SampleDarkPalette()), 0);
}

// Holds one dialog that is shown and active. The key tests send their presses to
// QApplication::focusWidget(), which needs an active window. A test must call Show before Control
// or TabCycle, because both go through dialog_.
class Shown : public ::testing::Test {
protected:
    void Show(int templateId) {
        dialog_.reset(ui::BuildDialog(templateId));
        dialog_->show();
        QApplication::setActiveWindow(dialog_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    }
    QWidget* Control(int id) const { return dialog_->Control(id); }
    // The IDs that Tab visits from `first` until it comes back to it.
    std::vector<int> TabCycle(int first) {
        // Walks the real focus chain: it presses Tab on whatever has the focus and reads the
        // controlId property of the widget that gets it next. The result starts with `first` and
        // does not repeat it at the end. The limit of 100 presses ends the walk when the focus
        // never comes back to `first`; the list is then too long to match.
        Control(first)->setFocus(Qt::TabFocusReason);
        std::vector<int> visited{first};
        for (int n = 0; n < 100; ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const int id = QApplication::focusWidget()->property("controlId").toInt();
            if (id == first) break;
            visited.push_back(id);
        }
        return visited;
    }
    std::unique_ptr<ui::DialogWidget> dialog_;
};

TEST_F(Shown, TabVisitsTabStopsInTemplateOrderAndOneButtonPerRadioGroup) {
    namespace ab = resources::about_page;
    Show(resources::kAboutPageTemplate);
    // The order is that of the template. While no button of the radio group is on, its first
    // button, kProtectUserId, stands for the whole group, so kEditUserId is missing here.
    const std::vector<int> noneOn{ab::kAlwaysOnTop, ab::kModelName,   ab::kCameraId,
                                  ab::kUserId,      ab::kSaveUserId,  ab::kProtectUserId,
                                  ab::kHelpFiles,   ab::kOpenHelpFile};
    EXPECT_EQ(TabCycle(ab::kAlwaysOnTop), noneOn);

    // With a button on, Tab stops at that one.
    dialog_->SetRadioGroupIndex(ab::kProtectUserId, 1);
    std::vector<int> editOn = noneOn;
    // Entry 5 is the group's place in the cycle. The group still takes one stop there, now at its
    // button with index 1.
    editOn[5] = ab::kEditUserId;
    EXPECT_EQ(TabCycle(ab::kAlwaysOnTop), editOn);
}

TEST_F(Shown, ArrowKeysMoveRoundARadioGroupOnly) {
    namespace cc = resources::camera_control_page;
    Show(resources::kCameraControlPageTemplate);
    // Set to a known value as a witness: the last line checks that the arrow keys left this group
    // alone.
    dialog_->SetRadioGroupIndex(cc::kPixelClockOff, 1);
    dialog_->SetRadioGroupIndex(cc::kGamma10, 0);
    Control(cc::kGamma10)->setFocus(Qt::TabFocusReason);

    const int kPresses[] = {Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left};
    // From index 0, Right goes to 1, Down wraps to 0, Up wraps back to 1, and Left returns to 0.
    const int kExpectedIndex[] = {1, 0, 1, 0};  // two buttons: every move wraps round
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(kPresses[i]));
        EXPECT_EQ(dialog_->RadioGroupIndex(cc::kGamma10), kExpectedIndex[i]);
        // The focus must move along with the selection, because the next key press goes to the
        // widget that has the focus.
        EXPECT_EQ(QApplication::focusWidget(),
                  Control(kExpectedIndex[i] == 0 ? cc::kGamma10 : cc::kGamma045));
    }
    EXPECT_EQ(dialog_->RadioGroupIndex(cc::kPixelClockOff), 1);  // other groups untouched
}

TEST(DialogBuilder, RadioGroupsStartAtTheirFlaggedButton) {
    namespace cc = resources::camera_control_page;
    const std::unique_ptr<ui::DialogWidget> page(
        ui::BuildDialog(resources::kCameraControlPageTemplate));
    ASSERT_NE(page->RadioGroup(cc::kManualGain), nullptr);
    // A group is known by the ID of its first button. The second button belongs to the group but
    // does not name it, so looking it up gives null.
    EXPECT_EQ(page->RadioGroup(cc::kAutoGain), nullptr);
    EXPECT_EQ(page->RadioGroup(cc::kManualGain)->buttons(),
              (QList<QAbstractButton*>{page->ControlAs<QAbstractButton>(cc::kManualGain),
                                       page->ControlAs<QAbstractButton>(cc::kAutoGain)}));

    // -1 means that no button is on, which is how this group starts.
    EXPECT_EQ(page->RadioGroupIndex(cc::kManualGain), -1);
    page->SetRadioGroupIndex(cc::kManualGain, 1);
    // A second group, set so that the later checks can show that clearing the first leaves it as
    // it was.
    page->SetRadioGroupIndex(cc::kRearPotOff, 0);
    EXPECT_EQ(page->RadioGroupIndex(cc::kManualGain), 1);
    EXPECT_TRUE(page->ControlAs<QAbstractButton>(cc::kAutoGain)->isChecked());
    EXPECT_EQ(page->RadioGroupIndex(cc::kRearPotOff), 0);

    // -1 turns every button of the group off, though the group is exclusive.
    page->SetRadioGroupIndex(cc::kManualGain, -1);
    EXPECT_EQ(page->RadioGroupIndex(cc::kManualGain), -1);
    EXPECT_FALSE(page->ControlAs<QAbstractButton>(cc::kAutoGain)->isChecked());
    EXPECT_EQ(page->RadioGroupIndex(cc::kRearPotOff), 0);
    // An unknown group gives the same -1 as a group with no button on, so the index alone does not
    // tell the two apart.
    EXPECT_EQ(page->RadioGroupIndex(4711), -1);
}

// A small template of our own for what the module's templates do not show.
constexpr ControlTemplate kSampleControls[] = {
    {resources::kNoControlId, ControlKind::kLabel, "&Speed", {4, 4, 30, 8}},
    {10, ControlKind::kEdit, "", {40, 2, 40, 14}, resources::kTabStop | resources::kDigitsOnly},
    {resources::kNoControlId, ControlKind::kLabel, "R&D", {4, 20, 30, 8}, resources::kNoPrefix},
    {11, ControlKind::kComboBox, "", {40, 20, 60, 60}, resources::kTabStop | resources::kSorted},
    {12, ControlKind::kListBox, "", {110, 2, 60, 60}, resources::kTabStop},
};
constexpr DialogTemplate kSample{1, 180, 70, "", resources::kChild, kSampleControls};

TEST(DialogBuilder, MnemonicLabelsAndSortedLists) {
    ui::DialogWidget dialog(kSample);
    // The labels have no ID of their own, so they are reached by their index in the template.
    const auto* speed = qobject_cast<QLabel*>(dialog.Controls()[0]);
    const auto* literal = qobject_cast<QLabel*>(dialog.Controls()[2]);
    // A label with a mnemonic is tied to the control after it. That makes its key lead to the
    // field and also lends the field its name.
    EXPECT_EQ(speed->buddy(), dialog.Control(10));
    EXPECT_EQ(literal->buddy(), nullptr);  // '&' shows as itself
    EXPECT_EQ(AccessibleName(dialog.Control(10)), "Speed");

    // Digits only applies to typing.
    auto* field = dialog.ControlAs<QLineEdit>(10);
    // The letter and the minus sign are dropped as they are typed, and the digits around them
    // stay.
    QTest::keyClicks(field, "1a2-3");
    EXPECT_EQ(field->text(), "123");

    // AddString returns the index where the entry landed. "beta.pdf" is alone at 0, "Alpha.pdf"
    // goes in front of it and also gets 0, and "gamma.pdf" follows both at 2.
    EXPECT_EQ(dialog.AddString(11, "beta.pdf"), 0);
    EXPECT_EQ(dialog.AddString(11, "Alpha.pdf"), 0);
    EXPECT_EQ(dialog.AddString(11, "gamma.pdf"), 2);
    auto* combo = dialog.ControlAs<QComboBox>(11);
    EXPECT_EQ(combo->itemText(0), "Alpha.pdf");
    EXPECT_EQ(combo->itemText(1), "beta.pdf");
    EXPECT_EQ(dialog.AddString(12, "b"), 0);
    EXPECT_EQ(dialog.AddString(12, "a"), 1);   // not sorted: at the end
    EXPECT_EQ(dialog.AddString(10, "x"), -1);  // no list
}

}  // namespace

namespace {

// A drop-down list's template height is the height of the box with its list open.
TEST_F(Shown, OpenedListsFillTheirTemplateHeight) {
    namespace cm = resources::communication_page;
    namespace cc = resources::camera_control_page;
    struct Case {
        int templateId;
        int controlId;
    };
    for (const Case c : {Case{resources::kCommunicationPageTemplate, cm::kComPort},
                         Case{resources::kCameraControlPageTemplate, cc::kShutterSpeed}}) {
        SCOPED_TRACE(c.controlId);
        // Replaces the dialog of the case before, so that one popup at a time is open and the new
        // dialog is active.
        Show(c.templateId);
        // Enough rows that the list should be limited by the template's height and not by the
        // number of entries.
        for (int row = 1; row <= 40; ++row)
            dialog_->AddString(c.controlId, QString::number(row));
        auto* list = dialog_->ControlAs<QComboBox>(c.controlId);
        list->showPopup();
        // The popup is a window of its own that contains the view, and its height includes the
        // frame round the rows.
        const QWidget* popup = list->view()->window();
        ASSERT_TRUE(popup->isVisible());
        const int templateHeight =
            ui::DialogUnitsToPixels(resources::FindControl(dialog_->Template(), c.controlId)->rect)
                .height();
        // The template counts the closed box and the list below it as one height, so the two are
        // added.
        const int openHeight = list->height() + popup->height();
        // The opened list may be up to 4 pixels taller or 20 pixels shorter than the template
        // says: for a template height of 100, sums from 80 to 104 pass.
        EXPECT_LE(openHeight, templateHeight + 4);
        EXPECT_GE(openHeight, templateHeight - 20);
        list->hidePopup();
    }
}

}  // namespace

namespace {

// A label without a mnemonic has no buddy, so it does not lend its text to the next
// control ("Shutter Speed" stays the name of its group box, not " .3H").
TEST(DialogBuilder, GroupBoxesKeepTheirTitlesAsNames) {
    const std::unique_ptr<ui::DialogWidget> page(
        ui::BuildDialog(resources::kCameraControlPageTemplate));
    const auto& controls = page->Template().controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind != ControlKind::kGroupBox) continue;
        SCOPED_TRACE(Where(page->Template(), i));
        // The accessible name is trimmed because Text trims the template's title as well;
        // otherwise a title with outer blanks would fail without being wrong.
        EXPECT_EQ(AccessibleName(page->Controls()[i]).trimmed(), Text(controls[i]));
    }
}

}  // namespace

namespace {

TEST(DialogBuilder, ReadOnlyFieldsShowTheFaceColour) {
    namespace ab = resources::about_page;
    const std::unique_ptr<ui::DialogWidget> page(ui::BuildDialog(resources::kAboutPageTemplate));
    const QColor face = page->palette().color(QPalette::Window);
    // Fetches the control's palette anew on each call, so the checks after setReadOnly see the
    // colour as it is then and not a stored copy.
    const auto base = [&](int id) { return page->Control(id)->palette().color(QPalette::Base); };
    EXPECT_EQ(base(ab::kModelName), face);
    // An editable field must differ from the face colour; otherwise the check after
    // setReadOnly(true) would pass without any change.
    EXPECT_NE(base(ab::kUserId), face);
    page->ControlAs<QLineEdit>(ab::kUserId)->setReadOnly(true);  // as "Protect User ID" does
    EXPECT_EQ(base(ab::kUserId), face);
    page->ControlAs<QLineEdit>(ab::kUserId)->setReadOnly(false);
    // Making the field editable again must also bring back its own background, so the colour has
    // to follow the property in both directions and not just at building.
    EXPECT_NE(base(ab::kUserId), face);
}

}  // namespace
