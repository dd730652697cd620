/*
 * Connects the dialog's controls to the page model. Clicks and list choices call the model's
 * handlers; the model changes its fields and calls back Refresh, which copies them into the
 * controls, while ReadSelections carries the two list selections the other way. OnInitDialog runs
 * the base class first and the model's Initialize last, because Initialize already calls Refresh
 * and ReadSelections on the controls.
 */
#include "ui/pages/communication/CCommunicationPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include "resources/DialogTemplates.h"
#include "ui/dialog/ResourceImages.h"

namespace ui {

namespace id = resources::communication_page;

namespace {

// Latin-1 turns each byte into one character, so no byte value is rejected, and the view's own
// length is used, so the text needs no terminating null.
QString FromBytes(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The log as the edit control shows it: every CR LF a line break.
QString LogText(const std::string& text) {
    QString shown = FromBytes(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// Compares the number of entries only, not their text, so a repeated Refresh does not rebuild the
// list and drop its selection.
void SetItems(QComboBox* list, const std::vector<std::string>& entries) {
    if (static_cast<std::size_t>(list->count()) == entries.size()) return;
    list->clear();
    for (const std::string& entry : entries)
        list->addItem(FromBytes(entry));
}

void SetText(QLabel* label, const std::string& text) {
    const QString shown = FromBytes(text);
    if (label->text() != shown) label->setText(shown);
}

}  // namespace

// The timers are declared before the model because it keeps references to them; they are also
// destroyed after it. Their callbacks name model_ before it is built, which works because they run
// only when a timer fires.
CCommunicationPage::CCommunicationPage(PageServices services, CommunicationTimings timings)
    : CToolWindowPage(resources::kCommunicationPageTemplate, services),
      activityTimer_([this] { model_.OnActivityTimer(); }),
      linkCheckTimer_([this] { model_.OnLinkCheckTimer(); }),
      model_(
          owner(), *this, activityTimer_, linkCheckTimer_, [this] { return visibleFlag(); },
          timings) {
    SetSectionName(std::string(communication::kSection));
}

CCommunicationPage::~CCommunicationPage() = default;

bool CCommunicationPage::OnInitDialog() {
    CToolWindowPage::OnInitDialog();
    // The log control of a new dialog is empty. A copy kept from an earlier dialog would make
    // Refresh take the log as already shown and leave the control blank.
    shownMessages_.clear();
    for (const communication::Tooltip& tip : communication::kTooltips) {
        if (QWidget* control = Control(tip.control))
            control->setToolTip(FromBytes(resources::LoadString(tip.text)));
    }
    ConnectControls();
    model_.Initialize(visibleFlag());
    return true;
}

void CCommunicationPage::ConnectControls() {
    // A control that is not found or is no button is skipped. Passing this as the context object
    // makes Qt drop the connection when the page is destroyed.
    const auto onClick = [this](int control, void (CommunicationPageModel::*action)()) {
        if (auto* button = ControlAs<QAbstractButton>(control))
            connect(button, &QAbstractButton::clicked, this,
                    [this, action] { (model_.*action)(); });
    };
    onClick(id::kAuto, &CommunicationPageModel::OnAutoSearch);
    onClick(id::kSynchronizeCamera, &CommunicationPageModel::OnSynchronizeCamera);
    onClick(id::kSynchronizeProgram, &CommunicationPageModel::OnSynchronizeProgram);
    onClick(id::kWriteToFile, &CommunicationPageModel::OnWriteSettingsFile);
    onClick(id::kReadFromFile, &CommunicationPageModel::OnReadSettingsFile);
    onClick(id::kStore, &CommunicationPageModel::OnStore);
    onClick(id::kLoad, &CommunicationPageModel::OnLoad);
    onClick(id::kGetArea, &CommunicationPageModel::OnGetArea);
    onClick(id::kWriteCameraData, &CommunicationPageModel::OnWriteCameraData);
    onClick(id::kWriteMessages, &CommunicationPageModel::OnWriteMessages);
    onClick(id::kClearMessages, &CommunicationPageModel::OnClearMessages);
    // Only the operator's choice counts as a selection change, not the page's own.
    if (auto* ports = ControlAs<QComboBox>(id::kComPort))
        connect(ports, &QComboBox::activated, this, [this] { model_.OnPortSelected(); });
    if (auto* areas = ControlAs<QComboBox>(id::kSettingsArea))
        connect(areas, &QComboBox::activated, this, [this] { model_.OnAreaSelected(); });
}

void CCommunicationPage::Refresh() {
    DialogWidget* page = window();
    // Without a window nothing is drawn, but the model's fields keep their values, so the next
    // Refresh with a window shows them.
    if (!page) return;
    const CommunicationFields& fields = model_.fields();
    if (auto* ports = ControlAs<QComboBox>(id::kComPort)) {
        // The entries must come before the index: clearing a list loses its selection, and an
        // index can only select an entry that exists. Index -1 selects nothing.
        SetItems(ports, fields.portEntries);
        ports->setCurrentIndex(fields.portEntry);
    }
    if (auto* areas = ControlAs<QComboBox>(id::kSettingsArea)) {
        SetItems(areas, fields.areaEntries);
        areas->setCurrentIndex(fields.areaEntry);
    }
    if (auto* text = ControlAs<QLabel>(id::kOnlineText)) SetText(text, fields.onlineText);
    page->SetControlImage(id::kOnlineIcon, fields.onlineIcon ? kOnlineIcon : kOfflineIcon);
    if (auto* text = ControlAs<QLabel>(id::kSynchronizedText))
        SetText(text, fields.synchronizedText);
    page->SetControlImage(id::kSynchronizedIcon,
                          fields.synchronizedIcon ? kSynchronizedIcon : kNotSynchronizedIcon);
    if (auto* text = ControlAs<QLabel>(id::kActivityText)) {
        SetText(text, fields.activityText);
        text->setVisible(fields.activityShown);
    }
    if (QWidget* icon = Control(id::kActivityIcon)) {
        page->SetControlImage(id::kActivityIcon, fields.activity == Activity::kSending
                                                     ? kSendingIcon
                                                     : kReceivingIcon);
        icon->setVisible(fields.activityShown);
    }
    if (auto* area = ControlAs<QLineEdit>(id::kEepromArea)) {
        const QString text = FromBytes(fields.eepromAreaText);
        // Setting the text of a line edit moves its cursor and drops any selection, so unchanged
        // text is left alone.
        if (area->text() != text) area->setText(text);
    }
    if (QWidget* store = Control(id::kStore)) store->setEnabled(fields.storeEnabled);
    page->SetControlImage(id::kErrorIndicator, fields.errorIndicatorOn ? kErrorBitmap : 0);
    if (auto* log = ControlAs<QPlainTextEdit>(id::kMessages);
        log && shownMessages_ != model_.messages().text()) {
        // The copy keeps the model's CR LF form, since it is compared with the model's text and
        // not with what LogText returns. Replacing the whole text also resets the scroll position,
        // hence only on a change.
        shownMessages_ = model_.messages().text();
        log->setPlainText(LogText(shownMessages_));
    }
}

// A missing control leaves its entry at -1, the same value a list without a selection gives.
CommunicationSelections CCommunicationPage::ReadSelections() const {
    CommunicationSelections selections;
    if (const auto* ports = ControlAs<QComboBox>(id::kComPort))
        selections.portEntry = ports->currentIndex();
    if (const auto* areas = ControlAs<QComboBox>(id::kSettingsArea))
        selections.areaEntry = areas->currentIndex();
    return selections;
}

std::unique_ptr<CToolWindowPage> MakeCommunicationPage(PageServices services) {
    return std::make_unique<CCommunicationPage>(services);
}

}  // namespace ui
