// The dialog-template builder: turns a template of resources/DialogTemplates.h into a
// widget with its child controls, addressed by control ID.
//
// Geometry: dialog units convert with fixed base units of 6 x 13 device-independent
// pixels, each edge rounded to the nearest pixel (x * 6 / 4, y * 13 / 8), whatever the
// desktop's font; high-DPI screens scale the whole dialog through the device pixel
// ratio. Every dialog uses DialogFont() and DialogStyle(), set on the dialog and on each
// control, never on the application.
//
// What each control kind becomes:
//   group box -> QGroupBox (title only; controls stay children of the dialog)
//   radio button -> QRadioButton in one exclusive QButtonGroup per radio group
//   check box -> QCheckBox; push button, default push button -> QPushButton
//   label -> QLabel (plain text; with mnemonics its buddy is the next control)
//   edit -> QLineEdit (a page limits its length with setMaxLength), or QPlainTextEdit
//     when multi-line (Tab moves on, as in any dialog field); read-only fields show the
//     dialog's face colour
//   drop-down list -> QComboBox; combo box with edit field -> editable QComboBox
//   list box -> QListWidget; progress bar -> QProgressBar (no text)
//   icon, bitmap -> QLabel with the image; frame -> a grey QFrame
//   up-down -> UpDownControl attached to the field before it
//
// Placement: every control stands at its template rectangle, except
//   - drop-down lists and combo boxes: the template height is that of the opened list;
//     the closed box is ComboBoxHeight() tall and the list shows as many rows as fit;
//   - icons and bitmaps take their image's size (plus one pixel of border on each side
//     where the template asks for one), at the rectangle's top-left; without an image
//     they keep the rectangle;
//   - an up-down takes the right end of its field's rectangle: the field gives up the
//     up-down's template width, the up-down takes the field's height.
//
// Finishing: what only a shown dialog needs (the images drawn, texts fitted to their
// controls, a screen reader's choice in lists) waits for the dialog's first showing; a
// hidden dialog costs only its controls.
//
// Keyboard: tab order is template order, and Tab stops only at tab stops; a radio group
// is one stop, at its button that is on (its first while none is). The arrow keys move
// round a radio group in template order and turn the button they reach on.
//
// Accessibility: every control has an accessible name (ui/dialog/ControlNames.h).
// Buttons, labels and group boxes are named by their text (without '&'), which Qt
// follows when the text changes; a radio button's name says its group first ("Pixel
// Clock Out: Off"). Other controls get one set: the description of their image; else
// the template's own name for them; else (fields, lists, up-downs) the label on the
// same row to their left, or the group box around them. An up-down is named as its
// field is.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

#include "resources/DialogTemplates.h"

class QButtonGroup;
class QFont;
class QStyle;

namespace ui {

class UpDownControl;

inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;

// Dialog units to device-independent pixels, each edge rounded on its own: the width
// is right edge minus left edge, not the rounded width.
QRect DialogUnitsToPixels(const resources::DialogRect& rect);
QSize DialogUnitsToPixels(int cx, int cy);

// Liberation Sans with an 11-pixel em (8 points at 96 DPI, as the platform rounds it),
// condensed to kDialogFontStretch percent: at its natural width it runs a few percent
// wider than the font the templates were laid out in, and labels such as "Manual Gain
// Level" would not fit. A control whose text still does not fit gets its own font
// condensed a little further.
inline constexpr int kDialogFontStretch = 95;
QFont DialogFont();

// Qt's built-in "Windows" style, one shared instance owned by the application object;
// it draws a group box's title on the frame line, as the templates assume. Needs a
// QApplication.
QStyle* DialogStyle();

// Height of a closed drop-down list or combo box in the dialog font.
int ComboBoxHeight();

// A dialog built from its template. Its size is the template's, its window title the
// template's caption; a template with the visible style is shown by its creator.
// Derive from it to give a page its own behaviour.
class DialogWidget : public QWidget {
    Q_OBJECT

public:
    // Builds the template with this ID. Throws std::invalid_argument for an unknown ID.
    explicit DialogWidget(int templateId, QWidget* parent = nullptr);
    explicit DialogWidget(const resources::DialogTemplate& dialog, QWidget* parent = nullptr);
    ~DialogWidget() override;

    const resources::DialogTemplate& Template() const { return dialog_; }
    int TemplateId() const { return dialog_.id; }

    // The control with this ID, or nullptr (also for kNoControlId).
    QWidget* Control(int id) const;
    template <class W>
    W* ControlAs(int id) const {
        return qobject_cast<W*>(Control(id));
    }
    UpDownControl* UpDown(int id) const;

    // Every control in template order, index for index with Template().controls.
    const std::vector<QWidget*>& Controls() const { return controls_; }

    // Radio groups are addressed by the ID of the button that starts them. The index is
    // that of the button that is on, counted from the first; -1 when none is on.
    // SetRadioGroupIndex(-1) (or an index beyond the group) turns every button off.
    QButtonGroup* RadioGroup(int firstId) const;
    int RadioGroupIndex(int firstId) const;
    void SetRadioGroupIndex(int firstId, int index);

    // Shows an icon or bitmap resource in an image control (0 shows none), resizes the
    // control to the image as the template's style asks, and names it for accessibility
    // by the image's description. The image is drawn once the dialog is finished.
    void SetControlImage(int id, int imageId);

    // The image resource an image control shows (drawn or not yet), 0 for none.
    int ImageOf(int id) const;

    // True once the dialog was first shown and finished for display.
    bool IsFinished() const noexcept { return finished_; }

    // Adds a row to a list, combo box or drop-down list as the platform's "add string"
    // does: at its sorted place when the template says sorted, else at the end.
    // Returns the row's index, or -1 when `id` is no list.
    int AddString(int id, const QString& text);

Q_SIGNALS:
    // The dialog is about to be shown for the first time, finished: a page completes
    // what only a shown page needs.
    void finishing();

protected:
    // Moves the arrow keys round a radio group, as the platform's dialogs do, and
    // follows the read-only state of fields.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Finishes the dialog as it is first shown.
    bool event(QEvent* event) override;

private:
    void Build();
    // The index of the control with this ID in Controls(); none for kNoControlId.
    std::optional<std::size_t> IndexOf(int id) const;
    QWidget* CreateControl(const resources::ControlTemplate& control, std::size_t index);
    void PlaceImage(std::size_t index, int imageId);
    void DrawImage(std::size_t index);
    void Finish();
    void ConnectBuddies();
    void SetUpRadioGroups();
    void SetUpTabOrder();
    void NameControls();
    void ShowReadOnly(QWidget* edit) const;
    QString AccessibleNameOf(std::size_t index, int imageId) const;

    const resources::DialogTemplate& dialog_;
    std::vector<QWidget*> controls_;
    std::vector<int> imageIds_;  // index for index with controls_; 0 without an image
    bool finished_ = false;
    std::vector<std::pair<int, QButtonGroup*>> radioGroups_;
};

// Builds the template with this ID as a new widget owned by `parent`, as Qt's widgets
// are (without a parent the caller owns it). Throws std::invalid_argument for an
// unknown ID.
DialogWidget* BuildDialog(int templateId, QWidget* parent = nullptr);

}  // namespace ui
