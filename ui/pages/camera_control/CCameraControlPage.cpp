/*
 * Builds the camera control window's input and output paths around one model. Operator input
 * travels from widget signals through the connections made in ConnectActions to the model, which
 * sets properties of the owner control; the model writes back through the nested Controls adapter,
 * which finds widgets by their template id. OnInitDialog fixes the order: base initialisation,
 * up-down fields, connections, then the model's own start, with tooltips put off until the page is
 * shown. Since a field's text change runs its action even when the page wrote it, that order
 * decides which writes reach the properties.
 */
#include "ui/pages/camera_control/CCameraControlPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolTip>
#include <algorithm>
#include <span>

#include "control/XVekK4TypeLib.h"
#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"
#include "ui/dialog/UpDownControl.h"

namespace ui {
namespace {

namespace id = camera_control::id;
using resources::StringId;

// The tooltip of each control that has one.
struct ToolTip {
    int controlId;
    StringId text;
};
// An id with no widget in the window is passed over by SetUpToolTips, and several controls may
// share one text, as the up-down controls do.
constexpr ToolTip kToolTips[] = {
    {id::kShutterSpeedList, StringId::kTipShutterSpeed},
    {id::kExposureTimeField, StringId::kTipExposureTime},
    {id::kTriggerModeList, StringId::kTipTriggerMode},
    {id::kTriggerActiveL, StringId::kTipTriggerActiveL},
    {id::kTriggerActiveH, StringId::kTipTriggerActiveH},
    {id::kPartialScanList, StringId::kTipPartialScan},
    {id::kWENActiveL, StringId::kTipWENActiveL},
    {id::kWENActiveH, StringId::kTipWENActiveH},
    {id::kEEN, StringId::kTipEENMode},
    {id::kWEN, StringId::kTipWENMode},
    {id::kShutterModeNormal, StringId::kTipNormalShutterMode},
    {id::kShutterModeProgrammable, StringId::kTipProgrammableShutterMode},
    {id::kProgrammableExposureField, StringId::kTipProgrammableExposure},
    {id::kHDSync, StringId::kTipHDSync},
    {id::kHDAsync, StringId::kTipHDAsync},
    {id::kSyncOutputOff, StringId::kTipSyncSignalOutputOff},
    {id::kSyncOutputOn, StringId::kTipSyncSignalOutputOn},
    {id::kBinningList, StringId::kTipBinning},
    {id::kPixelClockOff, StringId::kTipPixelClockOff},
    {id::kPixelClockOn, StringId::kTipPixelClockOn},
    {id::kBlackLevelField, StringId::kTipBlackLevel},
    {id::kWhiteClipField, StringId::kTipWhiteClip},
    {id::kBlackLevelUpDown, StringId::kTipSpinButtons},
    {id::kWhiteClipUpDown, StringId::kTipSpinButtons},
    {id::kManualGainLevelUpDown, StringId::kTipSpinButtons},
    {id::kManualGainLevelField, StringId::kTipManualGainControl},
    {id::kAutoGain, StringId::kTipAutoGainControl},
    {id::kManualGain, StringId::kTipManualGainControl},
    {id::kAGCLevelField, StringId::kTipAGCLevel},
    {id::kRearPotOn, StringId::kTipRearPotOn},
    {id::kRearPotOff, StringId::kTipRearPotOff},
    {id::kGamma10, StringId::kTipGamma10},
    {id::kGamma045, StringId::kTipGamma045},
};

// `text` with a line break in place of each blank where the line would grow wider
// than `maxWidth`; every other character stays, trailing blanks included.
QString WrapToWidth(const QString& text, const QFontMetrics& metrics, int maxWidth) {
    QString wrapped;
    QString line;
    // Consecutive blanks give empty words here, which are joined back below as blanks, so the
    // text's own spacing survives.
    const QStringList words = text.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i == 0) {
            line = words[i];
            continue;
        }
        const QString candidate = line + QLatin1Char(' ') + words[i];
        // With 10-pixel characters and maxWidth 50, "aa bb cc" keeps "aa bb" (exactly 50) on one
        // line and breaks before "cc", giving "aa bb\ncc". A single word wider than the limit is
        // never split and takes a line of its own. The two emptiness tests keep a break from being
        // made at a leading blank or before an empty word.
        if (!line.isEmpty() && !words[i].isEmpty() &&
            metrics.horizontalAdvance(candidate) > maxWidth) {
            wrapped += line + QLatin1Char('\n');
            line = words[i];
        } else {
            line = candidate;
        }
    }
    return wrapped + line;
}

}  // namespace

// The page's controls for the model, over the widgets of the page's window.
class CCameraControlPage::Controls final : public camera_control::PageControls {
public:
    // Only the reference is stored, so this can be made in the page's constructor, before there is
    // a window. Each call looks its control up again, and a control that is absent turns a write
    // into a no-op and a read into -1, 0, false or an empty text.
    explicit Controls(CCameraControlPage& page) : page_(page) {}

    bool Exists(int controlId) const override { return page_.Control(controlId) != nullptr; }
    void SetEnabled(int controlId, bool enabled) override {
        if (QWidget* widget = page_.Control(controlId)) widget->setEnabled(enabled);
    }
    void SetVisible(int controlId, bool visible) override {
        if (QWidget* widget = page_.Control(controlId)) widget->setHidden(!visible);
    }

    int RadioGroupIndex(int firstButtonId) const override {
        // -1 means no choice; the model's BuildShutterList leaves the list as it stands when one
        // of its arguments is negative.
        return page_.window() ? page_.window()->RadioGroupIndex(firstButtonId) : -1;
    }
    void SetRadioGroupIndex(int firstButtonId, int index) override {
        if (page_.window()) page_.window()->SetRadioGroupIndex(firstButtonId, index);
    }

    void ClearList(int listId) override {
        if (QComboBox* list = List(listId)) list->clear();
    }
    void AddListRow(int listId, std::string_view text, bool selectable) override {
        QComboBox* list = List(listId);
        if (list == nullptr) return;
        // A list gives its first row the selection; the page's lists select only what
        // the page selects.
        const int selected = list->currentIndex();
        const int row = page_.window()->AddString(listId, ToQString(text));
        list->setCurrentIndex(selected);
        if (selectable) return;
        // The row is disabled rather than left out, because the model takes a row's number as the
        // shutter speed index: dropping row 3 would make row 4 set speed 3.
        if (auto* model = qobject_cast<QStandardItemModel*>(list->model())) {
            if (QStandardItem* item = model->item(row))
                item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        }
    }
    int ListRowCount(int listId) const override {
        const QComboBox* list = List(listId);
        return list ? list->count() : 0;
    }
    std::string ListRowText(int listId, int row) const override {
        const QComboBox* list = List(listId);
        // Back in the 8-bit text the rows were added in.
        return list ? list->itemText(row).toLatin1().toStdString() : std::string();
    }
    int SelectedRow(int listId) const override {
        const QComboBox* list = List(listId);
        return list ? list->currentIndex() : -1;
    }
    void SelectRow(int listId, int row) override {
        QComboBox* list = List(listId);
        if (list == nullptr) return;
        // A row outside the list clears the selection: with 3 rows, both 3 and -1 select nothing.
        list->setCurrentIndex(row >= 0 && row < list->count() ? row : -1);
    }

    void SetFieldText(int fieldId, std::string_view text) override {
        if (auto* field = page_.ControlAs<QLineEdit>(fieldId)) field->setText(ToQString(text));
    }

    void SetUpDownRange(int upDownId, int min, int max) override {
        if (UpDownControl* upDown = UpDown(upDownId)) upDown->SetRange(min, max);
    }
    int UpDownPosition(int upDownId) override {
        const UpDownControl* upDown = UpDown(upDownId);
        // This 0 cannot be told from a real position, so the model's OnFieldTextChanged asks
        // Exists for the up-down before it reads one.
        return upDown ? upDown->Position() : 0;
    }
    void SetUpDownPosition(int upDownId, int position) override {
        if (UpDownControl* upDown = UpDown(upDownId)) upDown->SetPosition(position);
    }

    void SetBitmap(int pictureId, int bitmapId) override {
        if (page_.window()) page_.window()->SetControlImage(pictureId, bitmapId);
    }

private:
    static QString ToQString(std::string_view text) {
        // The control's texts are 8-bit: Latin-1, as on the other pages.
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    QComboBox* List(int listId) const { return page_.ControlAs<QComboBox>(listId); }
    UpDownControl* UpDown(int upDownId) const {
        return page_.window() ? page_.window()->UpDown(upDownId) : nullptr;
    }

    CCameraControlPage& page_;
};

// The model is built on *controls_, so controls_ must stay declared before model_ in the class:
// members are made in that order and destroyed in reverse.
CCameraControlPage::CCameraControlPage(PageServices services)
    : CToolWindowPage(resources::kCameraControlPageTemplate, services),
      controls_(std::make_unique<Controls>(*this)),
      model_(*controls_, owner()) {
    SetSectionName(std::string(camera_control::kProfileSection));
}

CCameraControlPage::~CCameraControlPage() {
    // The window has to go while model_ and controls_ still exist, as the connected lambdas call
    // the model. By the time the base's destructor runs, both members are gone.
    DestroyPageWindow();
}

void CCameraControlPage::RequestHide() {
    // The page does not hide itself here; it only sets the property. The lambda works on this
    // local copy and touches no member of the page.
    const OwnerControl control = owner();
    control.ShowingErrors([&control] {
        control.Put(xvekk4::dispid::kShowCameraControlWnd, automation::Variant(false));
    });
}

bool CCameraControlPage::OnInitDialog() {
    CToolWindowPage::OnInitDialog();
    // Wrapping the tips measures every text: a hidden page does without them.
    WhenShown([this] { SetUpToolTips(); });
    // An up-down control shows its position in its field from the start.
    for (const resources::ControlTemplate& control : window()->Template().controls) {
        if (control.kind != resources::ControlKind::kUpDown) continue;
        // Writing the position back unchanged is what fills the field.
        if (UpDownControl* upDown = window()->UpDown(control.id))
            upDown->SetPosition(upDown->Position());
    }
    // Connected only after the fields are filled above; otherwise each of those writes would send
    // an up-down's starting position to its property before the remembered settings are read.
    ConnectActions();
    // Comes last because it fills the lists and restores the settings through the properties,
    // whose updates write to the controls prepared above.
    model_.Initialize(visibleFlag());
    return true;
}

void CCameraControlPage::SetUpToolTips() {
    // Measured in the font that tooltips are drawn in, not the page's own, or the breaks would
    // fall at the wrong width.
    const QFontMetrics metrics(QToolTip::font());
    for (const ToolTip& tip : kToolTips) {
        QWidget* widget = Control(tip.controlId);
        if (widget == nullptr) continue;
        const std::string_view text = resources::LoadString(tip.text);
        widget->setToolTip(
            WrapToWidth(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())),
                        metrics, kMaxTipWidth));
    }
}

// Every radio button, list and number field hands the operator's input to the model,
// which know what each one sets. Only the operator's input: a button checked or a row
// selected by the page itself runs no action, while a field's text runs its action
// whoever writes it (an up-down control rewriting its field sets the property again).
void CCameraControlPage::ConnectActions() {
    for (const resources::ControlTemplate& control : window()->Template().controls) {
        const int controlId = control.id;
        QWidget* widget = Control(controlId);
        if (widget == nullptr) continue;
        // The casts below are unchecked: they rely on the window having made the widget class that
        // belongs to each template kind.
        switch (control.kind) {
            case resources::ControlKind::kRadioButton:
                connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this,
                        [this, controlId] { model_.OnButtonClicked(controlId); });
                break;
            case resources::ControlKind::kDropDownList:
                // Qt also emits activated when the operator picks the row already selected, so the
                // property is then set again.
                connect(static_cast<QComboBox*>(widget), &QComboBox::activated, this,
                        [this, controlId] { model_.OnListSelectionChanged(controlId); });
                break;
            case resources::ControlKind::kEdit:
                // Runs at each change of the text, so typing 120 into an empty field calls the
                // model three times, for 1, 12 and 120.
                connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, this,
                        [this, controlId] { model_.OnFieldTextChanged(controlId); });
                // Fires on Enter or loss of focus; the model then puts the value in effect back
                // into the up-down, replacing typed digits that the property did not take.
                connect(static_cast<QLineEdit*>(widget), &QLineEdit::editingFinished, this,
                        [this, controlId] { model_.OnFieldEditingFinished(controlId); });
                break;
            default:
                // Up-down controls need no connection here, since their steps reach the model
                // through the text of their field.
                break;
        }
    }
}

std::unique_ptr<CToolWindowPage> MakeCameraControlPage(PageServices services) {
    return std::make_unique<CCameraControlPage>(services);
}

}  // namespace ui
