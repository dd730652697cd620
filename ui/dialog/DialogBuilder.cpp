#include "ui/dialog/DialogBuilder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/dialog/AccessibleActions.h"
#include "ui/dialog/ControlNames.h"
#include "ui/dialog/PaletteColours.h"
#include "ui/dialog/ResourceImages.h"
#include "ui/dialog/TabChain.h"
#include "ui/dialog/TypingValidators.h"
#include "ui/dialog/UpDownControl.h"

namespace ui {
namespace {

using resources::ControlKind;
using resources::ControlTemplate;
using resources::DialogTemplate;

const DialogTemplate& TemplateById(int templateId) {
    const DialogTemplate* dialog = resources::FindDialogTemplate(templateId);
    if (dialog == nullptr) {
        throw std::invalid_argument("no dialog template " + std::to_string(templateId));
    }
    return *dialog;
}

// One edge: units * base / divisor, rounded to the nearest pixel, halves away from zero.
int ScaleEdge(int units, int base, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

// The narrowest a control's font is condensed to make its text fit.
constexpr int kMinimumFontStretch = 88;

int ScaleX(int units) {
    return ScaleEdge(units, kDialogBaseUnitX, 4);
}
int ScaleY(int units) {
    return ScaleEdge(units, kDialogBaseUnitY, 8);
}

QString ToQString(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool Has(const ControlTemplate& control, resources::ControlStyles style) {
    return (control.styles & style) != 0;
}

// A list that opens from a closed box.
bool IsDropDown(ControlKind kind) {
    return kind == ControlKind::kDropDownList || kind == ControlKind::kComboBox;
}

bool IsList(ControlKind kind) {
    return IsDropDown(kind) || kind == ControlKind::kListBox;
}

// Rows in an opened list: as many as fit below the closed box in the template height.
int VisibleRows(const ControlTemplate& control) {
    const int listHeight = DialogUnitsToPixels(control.rect).height() - ComboBoxHeight();
    // A row is a line of text and one pixel, in the platform's lists as in Qt's.
    const int rowHeight = QFontMetrics(DialogFont()).height() + 1;
    return std::max(1, listHeight / rowHeight);
}

// Made with its parent, so that the dialog font arrives before the widget is whole: a
// list that receives a font later builds its popup for it at once.
QWidget* CreateWidget(const ControlTemplate& control, QWidget* parent) {
    const QString text = ToQString(control.text);
    switch (control.kind) {
        case ControlKind::kGroupBox: {
            auto* box = new QGroupBox(text, parent);
            // Group boxes lie under the controls they frame and let clicks through.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            return box;
        }
        case ControlKind::kRadioButton: {
            auto* radio = new QRadioButton(text, parent);
            radio->setAutoExclusive(true);  // arrow keys in Qt need it; the group decides
            UseClickingActions(radio);
            return radio;
        }
        case ControlKind::kCheckBox: {
            auto* box = new QCheckBox(text, parent);
            UseClickingActions(box);
            return box;
        }
        case ControlKind::kPushButton:
        case ControlKind::kDefaultPushButton: {
            auto* button = new QPushButton(text, parent);
            button->setAutoDefault(false);
            button->setDefault(control.kind == ControlKind::kDefaultPushButton);
            UseClickingActions(button);
            return button;
        }
        case ControlKind::kLabel: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(
                (Has(control, resources::kCentered) ? Qt::AlignHCenter : Qt::AlignLeft) |
                Qt::AlignTop);
            // Text wraps at word boundaries where the template has room for more lines.
            label->setWordWrap(control.rect.cy >= 16);
            return label;
        }
        case ControlKind::kEdit: {
            if (Has(control, resources::kMultiLine)) {
                auto* edit = new QPlainTextEdit(parent);
                edit->setReadOnly(Has(control, resources::kReadOnly));
                edit->setTabChangesFocus(true);
                edit->setVerticalScrollBarPolicy(Has(control, resources::kVScroll)
                                                     ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
                edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                edit->setLineWrapMode(Has(control, resources::kAutoHScroll)
                                          ? QPlainTextEdit::NoWrap
                                          : QPlainTextEdit::WidgetWidth);
                return edit;
            }
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(Has(control, resources::kReadOnly));
            if (Has(control, resources::kCentered)) edit->setAlignment(Qt::AlignCenter);
            if (Has(control, resources::kDigitsOnly)) {
                // Typing is limited to digits; text set by the program is not checked.
                edit->setValidator(new DigitsValidator(edit));
            }
            return edit;
        }
        case ControlKind::kDropDownList:
        case ControlKind::kComboBox: {
            auto* combo = new QComboBox(parent);
            if (control.kind == ControlKind::kComboBox) {
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
            }
            combo->setMaxVisibleItems(VisibleRows(control));
            return combo;
        }
        case ControlKind::kListBox: {
            auto* list = new QListWidget(parent);
            list->setVerticalScrollBarPolicy(
                Has(control, resources::kVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            return list;
        }
        case ControlKind::kIcon:
        case ControlKind::kBitmap: {
            auto* image = new QLabel(parent);
            image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (Has(control, resources::kBorder)) {
                image->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                image->setLineWidth(1);
            }
            return image;
        }
        case ControlKind::kFrame: {
            auto* frame = new QFrame(parent);
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
            frame->setLineWidth(1);
            QPalette palette = frame->palette();
            palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
            frame->setPalette(palette);
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            return frame;
        }
        case ControlKind::kProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            return bar;
        }
        case ControlKind::kUpDown:
            return new UpDownControl(parent);
    }
    return new QWidget(parent);
}

Qt::FocusPolicy FocusPolicyOf(const ControlTemplate& control) {
    switch (control.kind) {
        case ControlKind::kGroupBox:
        case ControlKind::kLabel:
        case ControlKind::kIcon:
        case ControlKind::kBitmap:
        case ControlKind::kFrame:
        case ControlKind::kProgressBar:
        case ControlKind::kUpDown:
            return Qt::NoFocus;
        default:
            return Has(control, resources::kTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    }
}

// The width a control has for its text on one line; -1 when it has no such limit.
int TextRoom(QWidget* widget, ControlKind kind) {
    QStyleOptionButton option;
    option.initFrom(widget);
    switch (kind) {
        case ControlKind::kRadioButton:
            return widget->style()
                ->subElementRect(QStyle::SE_RadioButtonContents, &option, widget)
                .width();
        case ControlKind::kCheckBox:
            return widget->style()
                ->subElementRect(QStyle::SE_CheckBoxContents, &option, widget)
                .width();
        case ControlKind::kPushButton:
        case ControlKind::kDefaultPushButton:
            return widget->style()
                ->subElementRect(QStyle::SE_PushButtonContents, &option, widget)
                .width();
        case ControlKind::kLabel:  // a label with room for more lines wraps instead
            return static_cast<QLabel*>(widget)->wordWrap() ? -1 : widget->contentsRect().width();
        default:
            return -1;
    }
}

// Condenses a control's font, a step at a time down to kMinimumFontStretch, until its
// text fits on one line: the dialog font is a little wider than the one the templates
// were laid out in, and a few texts had no pixel to spare.
void FitText(QWidget* widget, const ControlTemplate& control) {
    const int room = TextRoom(widget, control.kind);
    const QString text = ToQString(SpokenText(control));
    if (room < 0 || text.isEmpty()) return;
    QFont font = widget->font();
    while (QFontMetrics(font).horizontalAdvance(text) > room &&
           font.stretch() > kMinimumFontStretch) {
        font.setStretch(font.stretch() - 1);
    }
    if (font != widget->font()) widget->setFont(font);
}

}  // namespace

QRect DialogUnitsToPixels(const resources::DialogRect& rect) {
    const int left = ScaleX(rect.x);
    const int top = ScaleY(rect.y);
    return {QPoint(left, top),
            QSize(ScaleX(rect.x + rect.cx) - left, ScaleY(rect.y + rect.cy) - top)};
}

QSize DialogUnitsToPixels(int cx, int cy) {
    return {ScaleX(cx), ScaleY(cy)};
}

QFont DialogFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setStretch(kDialogFontStretch);
    return font;
}

namespace {

// Qt's "Windows" style, except that on a dark palette a disabled text is drawn plainly
// in the palette's disabled colour: the style etches it with a light copy one pixel
// down and right, which reads as a double text on a dark window.
class WindowsDialogStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole) const override {
        // The palette comes in the disabled group already: drawn as enabled, the text
        // takes the disabled colour without the etching.
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled || IsDarkPalette(palette),
                                  text, textRole);
    }
};

}  // namespace

QStyle* DialogStyle() {
    static QPointer<QStyle> style;
    if (style.isNull()) {
        if (QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"))) {
            style = new WindowsDialogStyle(windows);  // which owns `windows`
            style->setParent(qApp);
        } else {
            style = QApplication::style();
        }
    }
    return style;
}

int ComboBoxHeight() {
    return QFontMetrics(DialogFont()).height() + 8;
}

DialogWidget::DialogWidget(int templateId, QWidget* parent)
    : DialogWidget(TemplateById(templateId), parent) {}

DialogWidget::DialogWidget(const resources::DialogTemplate& dialog, QWidget* parent)
    : QWidget(parent), dialog_(dialog) {
    Build();
}

DialogWidget::~DialogWidget() = default;

void DialogWidget::Build() {
    setStyle(DialogStyle());
    setFont(DialogFont());
    setAutoFillBackground(true);
    setFixedSize(DialogUnitsToPixels(dialog_.cx, dialog_.cy));
    setWindowTitle(ToQString(dialog_.caption));
    if (!dialog_.caption.empty()) setAccessibleName(windowTitle());

    controls_.reserve(dialog_.controls.size());
    imageIds_.assign(dialog_.controls.size(), 0);
    for (std::size_t i = 0; i < dialog_.controls.size(); ++i) {
        controls_.push_back(CreateControl(dialog_.controls[i], i));
        if (dialog_.controls[i].imageId != 0) PlaceImage(i, dialog_.controls[i].imageId);
    }
    // Group boxes and frames lie beneath every other control, whatever their order;
    // lowered last first, they keep their template order among themselves, which is the
    // order accessibility tools read them in.
    for (std::size_t i = controls_.size(); i-- > 0;) {
        const ControlKind kind = dialog_.controls[i].kind;
        if (kind == ControlKind::kGroupBox || kind == ControlKind::kFrame) controls_[i]->lower();
    }
    ConnectBuddies();
    SetUpRadioGroups();
    SetUpTabOrder();
    NameControls();
}

QWidget* DialogWidget::CreateControl(const resources::ControlTemplate& control, std::size_t index) {
    QWidget* widget = CreateWidget(control, this);
    // A drop-down list builds its popup when it is given a style: not before it is shown.
    if (!IsDropDown(control.kind)) widget->setStyle(DialogStyle());
    widget->setObjectName(control.id == resources::kNoControlId
                              ? QStringLiteral("control%1").arg(index)
                              : QStringLiteral("id%1").arg(control.id));
    widget->setProperty("controlId", control.id);
    widget->setFocusPolicy(FocusPolicyOf(control));
    widget->setGeometry(DialogUnitsToPixels(control.rect));
    if (IsDropDown(control.kind)) widget->setFixedHeight(ComboBoxHeight());
    if (control.kind == ControlKind::kEdit) {
        ShowReadOnly(widget);
        widget->installEventFilter(this);  // follows later changes of read-only
    }
    if (Has(control, resources::kHidden)) widget->setHidden(true);
    if (Has(control, resources::kDisabled)) widget->setEnabled(false);
    return widget;
}

void DialogWidget::PlaceImage(std::size_t index, int imageId) {
    auto* label = qobject_cast<QLabel*>(controls_[index]);
    if (label == nullptr) return;
    imageIds_[index] = imageId;
    DrawImage(index);
    const QSize imageSize = ResourceImageSize(imageId);
    if (imageSize.isEmpty()) return;
    const int border = 2 * label->frameWidth();
    label->setGeometry(QRect(DialogUnitsToPixels(dialog_.controls[index].rect).topLeft(),
                             imageSize + QSize(border, border)));
}

void DialogWidget::DrawImage(std::size_t index) {
    auto* label = static_cast<QLabel*>(controls_[index]);
    const int imageId = imageIds_[index];
    // Until the dialog is finished only "no image" is drawn at once.
    if (imageId == 0)
        label->setPixmap(QPixmap());
    else if (finished_)
        label->setPixmap(ResourceImage(imageId));
}

bool DialogWidget::event(QEvent* event) {
    if (event->type() == QEvent::Show && !finished_) Finish();
    return QWidget::event(event);
}

void DialogWidget::Finish() {
    finished_ = true;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const ControlTemplate& control = dialog_.controls[i];
        if (imageIds_[i] != 0) DrawImage(i);
        if (IsDropDown(control.kind)) controls_[i]->setStyle(DialogStyle());
        FitText(controls_[i], control);
        if (IsDropDown(control.kind))
            ChooseOnReaderSelection(static_cast<QComboBox*>(controls_[i]));
    }
    Q_EMIT finishing();
}

void DialogWidget::ConnectBuddies() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const ControlTemplate& control = dialog_.controls[i];
        if (control.kind == ControlKind::kUpDown) {
            // The templates put every up-down right after its field (checked at compile
            // time), so controls_[i - 1] is that field.
            static_cast<UpDownControl*>(controls_[i])
                ->SetBuddy(qobject_cast<QLineEdit*>(controls_[i - 1]));
        } else if (control.kind == ControlKind::kLabel && HasMnemonic(control) &&
                   i + 1 < controls_.size()) {
            // A label's mnemonic moves the focus to the control after it. Only labels
            // with one get a buddy: a buddy takes its label's text as accessible name.
            static_cast<QLabel*>(controls_[i])->setBuddy(controls_[i + 1]);
        }
    }
}

void DialogWidget::SetUpRadioGroups() {
    QButtonGroup* group = nullptr;
    std::vector<QAbstractButton*> buttons;
    const auto finish = [&] {
        if (group == nullptr) return;
        // Tab reaches a group at its button that is on, or at its first when none is.
        const auto updateTabStop = [buttons = buttons] {
            const bool anyOn = std::any_of(buttons.begin(), buttons.end(),
                                           [](QAbstractButton* b) { return b->isChecked(); });
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                const bool stop = anyOn ? buttons[i]->isChecked() : i == 0;
                buttons[i]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
            }
        };
        connect(group, &QButtonGroup::buttonToggled, this, updateTabStop);
        updateTabStop();
        group = nullptr;
        buttons.clear();
    };
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const ControlTemplate& control = dialog_.controls[i];
        if (control.kind != ControlKind::kRadioButton) {
            finish();
            continue;
        }
        if (Has(control, resources::kGroup) || group == nullptr) {
            finish();
            group = new QButtonGroup(this);
            group->setExclusive(true);
            radioGroups_.emplace_back(control.id, group);
        }
        auto* button = static_cast<QAbstractButton*>(controls_[i]);
        group->addButton(button, static_cast<int>(buttons.size()));
        buttons.push_back(button);
        button->installEventFilter(this);
    }
    finish();
}

void DialogWidget::SetUpTabOrder() {
    std::vector<QWidget*> focusable;
    std::ranges::copy_if(controls_, std::back_inserter(focusable), [](const QWidget* widget) {
        return widget->focusPolicy() != Qt::NoFocus;
    });
    SetTabChain(focusable);
}

QString DialogWidget::AccessibleNameOf(std::size_t index, int imageId) const {
    const QByteArray description = ResourceImageDescription(imageId).toLatin1();
    return ToQString(AccessibleName(
        dialog_, index,
        std::string_view(description.constData(), static_cast<std::size_t>(description.size()))));
}

void DialogWidget::NameControls() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        // Texts of buttons and labels reach accessibility by themselves and follow every
        // change; the name is set where the control has no text of its own, and for
        // radio buttons, whose name says their group.
        const resources::ControlTemplate& control = dialog_.controls[i];
        if (control.text.empty() || control.kind == ControlKind::kRadioButton) {
            controls_[i]->setAccessibleName(AccessibleNameOf(i, dialog_.controls[i].imageId));
        }
    }
}

void DialogWidget::ShowReadOnly(QWidget* edit) const {
    // A read-only field shows the dialog's face colour, so the operator sees at a glance
    // that it only shows a value.
    QPalette colours = edit->palette();
    const bool readOnly = edit->property("readOnly").toBool();
    colours.setBrush(QPalette::Base, palette().brush(readOnly ? QPalette::Window : QPalette::Base));
    edit->setPalette(colours);
}

bool DialogWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ReadOnlyChange) {
        ShowReadOnly(static_cast<QWidget*>(watched));
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    int direction = 0;
    if (key == Qt::Key_Down || key == Qt::Key_Right) direction = 1;
    if (key == Qt::Key_Up || key == Qt::Key_Left) direction = -1;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (direction == 0 || button == nullptr || button->group() == nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    // Arrow keys move round the radio group in template order and turn the button on,
    // skipping buttons that are disabled or hidden.
    const QList<QAbstractButton*> buttons = button->group()->buttons();
    const auto count = buttons.size();
    qsizetype index = buttons.indexOf(button);
    for (qsizetype n = 1; n < count; ++n) {
        QAbstractButton* next = buttons[((index + direction * n) % count + count) % count];
        if (next->isEnabled() && next->isVisibleTo(this)) {
            next->setFocus(Qt::TabFocusReason);
            next->click();
            break;
        }
    }
    return true;
}

std::optional<std::size_t> DialogWidget::IndexOf(int id) const {
    if (id == resources::kNoControlId) return std::nullopt;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (dialog_.controls[i].id == id) return i;
    }
    return std::nullopt;
}

QWidget* DialogWidget::Control(int id) const {
    const std::optional<std::size_t> index = IndexOf(id);
    return index ? controls_[*index] : nullptr;
}

UpDownControl* DialogWidget::UpDown(int id) const {
    return ControlAs<UpDownControl>(id);
}

QButtonGroup* DialogWidget::RadioGroup(int firstId) const {
    for (const auto& [id, group] : radioGroups_) {
        if (id == firstId) return group;
    }
    return nullptr;
}

int DialogWidget::RadioGroupIndex(int firstId) const {
    QButtonGroup* group = RadioGroup(firstId);
    return group == nullptr ? -1 : group->checkedId();
}

void DialogWidget::SetRadioGroupIndex(int firstId, int index) {
    QButtonGroup* group = RadioGroup(firstId);
    if (group == nullptr) return;
    if (QAbstractButton* on = group->button(index)) {
        on->setChecked(true);
        return;
    }
    // An exclusive group refuses to turn its last button off.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

void DialogWidget::SetControlImage(int id, int imageId) {
    const std::optional<std::size_t> index = IndexOf(id);
    if (!index) return;
    PlaceImage(*index, imageId);
    controls_[*index]->setAccessibleName(AccessibleNameOf(*index, imageId));
}

int DialogWidget::ImageOf(int id) const {
    const std::optional<std::size_t> index = IndexOf(id);
    return index ? imageIds_[*index] : 0;
}

int DialogWidget::AddString(int id, const QString& text) {
    const resources::ControlTemplate* control = resources::FindControl(dialog_, id);
    if (control == nullptr || !IsList(control->kind)) return -1;
    // The row before which the text goes: the end, or its sorted place.
    const auto rowFor = [&](int count, auto textAt) {
        if (!Has(*control, resources::kSorted)) return count;
        int row = 0;
        while (row < count && QString::compare(text, textAt(row), Qt::CaseInsensitive) >= 0)
            ++row;
        return row;
    };
    if (auto* combo = ControlAs<QComboBox>(id)) {
        const int row = rowFor(combo->count(), [combo](int r) { return combo->itemText(r); });
        combo->insertItem(row, text);
        return row;
    }
    auto* list = ControlAs<QListWidget>(id);
    const int row = rowFor(list->count(), [list](int r) { return list->item(r)->text(); });
    list->insertItem(row, text);
    return row;
}

DialogWidget* BuildDialog(int templateId, QWidget* parent) {
    return new DialogWidget(templateId, parent);
}

}  // namespace ui
