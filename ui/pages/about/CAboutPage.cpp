/*
 * Connects the About page's model to the widgets of its dialog. OnInitDialog prepares the controls
 * and connects the clicks before it initialises the model, because that step already calls
 * Refresh. Afterwards clicks go to the model, which fetches the operator's input through ReadInput
 * and shows its fields through Refresh. Controls are looked up by ID at each use and skipped when
 * the lookup gives null. Texts pass between fields and model as Latin-1 bytes; help file names are
 * decoded as file names instead.
 */
#include "ui/pages/about/CAboutPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"
#include "ui/Help.h"
#include "ui/dialog/ResourceImages.h"
#include "ui/dialog/TypingValidators.h"
#include "ui/pages/about/CLinkLabel.h"

namespace ui {

namespace id = resources::about_page;
using about::UserIdMode;

namespace {

// The length comes from the view, which need not end in a zero byte. Each byte becomes one
// character, so ToBytes gives back the same bytes.
QString FromBytes(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// An equal text is not set again: setText would move the cursor to the end and drop the selection
// and the undo history, and Refresh runs after many changes that do not concern the field.
void SetText(QLineEdit* field, const std::string& text) {
    const QString shown = FromBytes(text);
    if (field->text() != shown) field->setText(shown);
}

}  // namespace

// The model receives this page as its display while the page is still being built, which works
// because its constructor only stores the reference. The base is complete by then, so owner() can
// be called. The lambda holds the desktop and prompt services by reference, so both must outlive
// the page.
CAboutPage::CAboutPage(PageServices services)
    : CToolWindowPage(resources::kAboutPageTemplate, services),
      model_(owner(), *this,
             [&desktop = services.desktop, &prompts = services.prompts](
                 const std::filesystem::path& path) { OpenHelpDocument(desktop, prompts, path); }) {
    SetSectionName(std::string(about::kSection));
}

CAboutPage::~CAboutPage() = default;

bool CAboutPage::OnInitDialog() {
    CToolWindowPage::OnInitDialog();
    SetUpControls();
    ConnectControls();
    // The model keeps this directory and opens help files from it, so a later change of the
    // process's working directory does not affect them.
    model_.Initialize(visibleFlag(), std::filesystem::current_path());
    return true;
}

void CAboutPage::SetUpControls() {
    DialogWidget* page = window();
    // The picture at its natural size, its top-left corner on the frame's; drawn when
    // the page is first shown.
    if (QWidget* frame = Control(id::kPictureFrame)) {
        // The page is the parent and deletes the label with itself.
        auto* picture = new QLabel(page);
        picture->setObjectName(QStringLiteral("cameraPicture"));
        picture->setGeometry(
            QRect(frame->geometry().topLeft(), ResourceImageSize(kCameraFamilyBitmap)));
        picture->setAccessibleName(ResourceImageDescription(kCameraFamilyBitmap));
        picture->raise();
        // Needed when the page is already visible: a child added then stays hidden until it is
        // shown explicitly.
        picture->show();
        WhenShown([picture] { picture->setPixmap(ResourceImage(kCameraFamilyBitmap)); });
    }
    if (QWidget* open = Control(id::kOpenHelpFile))
        open->setToolTip(FromBytes(resources::LoadString(resources::StringId::kTipOpenHelpFile)));
    if (auto* label = ControlAs<QLabel>(id::kLink)) {
        label->setText(FromBytes(kMakerWebAddress));
        // The address may be wider than the template's label: it keeps its line.
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
        link_ = new CLinkLabel(*label, desktop());
        link_->EnableLink(true);
        link_->SetLabelColor(QColor(0, 0, 255));
        link_->SetUnderline(true);
        // The hand is drawn from its picture: not before anyone can point at the link.
        WhenShown([link = link_] {
            if (link) link->SetLinkCursor(ResourceCursor(kHandCursor));
        });
    }
    // The keyboard gives the user ID at most 16 characters; a longer ID that the camera
    // holds is still shown whole.
    if (auto* userId = ControlAs<QLineEdit>(id::kUserId)) {
        // A maximum length set on the field itself would also cut a longer text set by the
        // program. The field owns the validator.
        userId->setValidator(new LengthValidator(about::kMaxUserIdLength, userId));
    }
    // Only a selected entry counts; text typed into the list's field is not used.
    if (auto* helpFiles = ControlAs<QComboBox>(id::kHelpFiles))
        helpFiles->setInsertPolicy(QComboBox::NoInsert);
}

void CAboutPage::ConnectControls() {
    // With the page as context object, the connections end when the page is destroyed. The clicked
    // signal is not emitted by setChecked, so a Refresh that sets the check box does not start the
    // action again.
    const auto onClick = [this](int control, const std::function<void()>& action) {
        if (auto* button = ControlAs<QAbstractButton>(control))
            connect(button, &QAbstractButton::clicked, this, action);
    };
    onClick(id::kProtectUserId, [this] { model_.SetUserIDEditMode(UserIdMode::kProtect); });
    onClick(id::kEditUserId, [this] { model_.SetUserIDEditMode(UserIdMode::kEdit); });
    onClick(id::kSaveUserId, [this] { model_.OnSaveUserID(); });
    onClick(id::kOpenHelpFile, [this] { model_.OnOpenHelpFile(); });
    // The control re-creates its tool windows, this page's among them: the call runs
    // after the check box's own click handling, never inside it.
    onClick(id::kAlwaysOnTop,
            [this] { QTimer::singleShot(0, this, [this] { model_.OnAlwaysOnTop(); }); });
}

void CAboutPage::Refresh() {
    DialogWidget* page = window();
    // Without a window nothing is lost: the values stay in the model's fields for the next
    // Refresh.
    if (!page) return;
    const AboutFields& fields = model_.fields();
    if (auto* field = ControlAs<QLineEdit>(id::kCameraId)) SetText(field, fields.cameraIdText);
    if (auto* field = ControlAs<QLineEdit>(id::kModelName)) SetText(field, fields.modelNameText);
    if (auto* field = ControlAs<QLineEdit>(id::kUserId)) {
        SetText(field, fields.userIdText);
        field->setReadOnly(fields.userIdControls.fieldReadOnly);
        field->setEnabled(fields.userIdControls.fieldEnabled);
    }
    // The enum's values serve as indexes in the radio group, 0 for protect and 1 for edit.
    // ReadInput casts the index back, so the enum and the order of the buttons must change
    // together.
    page->SetRadioGroupIndex(id::kProtectUserId, static_cast<int>(fields.userIdMode));
    if (QWidget* save = Control(id::kSaveUserId))
        save->setEnabled(fields.userIdControls.saveEnabled);
    if (QWidget* protect = Control(id::kProtectUserId))
        protect->setEnabled(fields.userIdControls.protectEnabled);
    if (QWidget* edit = Control(id::kEditUserId))
        edit->setEnabled(fields.userIdControls.editEnabled);
    if (auto* check = ControlAs<QCheckBox>(id::kAlwaysOnTop)) check->setChecked(fields.alwaysOnTop);
    if (auto* helpFiles = ControlAs<QComboBox>(id::kHelpFiles)) {
        if (static_cast<std::size_t>(helpFiles->count()) != fields.helpFiles.size()) {
            helpFiles->clear();
            // These names hold the file system's bytes, so QFile decodes them; FromBytes would
            // garble a name with non-ASCII letters in UTF-8.
            for (const std::string& name : fields.helpFiles)
                helpFiles->addItem(QFile::decodeName(QByteArray::fromStdString(name)));
        }
        // Set after the refill, since clearing and adding entries changes the current index. An
        // index of -1 leaves nothing selected.
        helpFiles->setCurrentIndex(fields.helpFile);
    }
    page->SetControlImage(id::kOnlineBar, fields.online ? kOnlineBarBitmap : kOfflineBarBitmap);
}

// Starts from the model's own values, so a control that is not found leaves its value as it was.
// With the defaults of AboutInput, a missing check box would turn "always on top" off.
AboutInput CAboutPage::ReadInput() const {
    AboutInput input;
    const AboutFields& fields = model_.fields();
    input.userIdText = fields.userIdText;
    input.userIdMode = fields.userIdMode;
    input.alwaysOnTop = fields.alwaysOnTop;
    input.helpFile = fields.helpFile;
    if (const auto* field = ControlAs<QLineEdit>(id::kUserId))
        input.userIdText = ToBytes(field->text());
    if (const DialogWidget* page = window())
        input.userIdMode = static_cast<UserIdMode>(page->RadioGroupIndex(id::kProtectUserId));
    if (const auto* check = ControlAs<QCheckBox>(id::kAlwaysOnTop))
        input.alwaysOnTop = check->isChecked();
    if (const auto* helpFiles = ControlAs<QComboBox>(id::kHelpFiles))
        input.helpFile = helpFiles->currentIndex();
    return input;
}

std::unique_ptr<CToolWindowPage> MakeAboutPage(PageServices services) {
    return std::make_unique<CAboutPage>(services);
}

}  // namespace ui
