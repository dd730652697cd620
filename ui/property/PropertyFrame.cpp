/*
 * Shows a control's property pages as tabs in a dialog and writes the edits back on OK or Apply.
 * CreatePropertyFrame builds the pages and the caption; the constructor then gives the pages the
 * same objects, loads them and listens to their DirtyChanged signals. Edits stay in the pages'
 * controls until Apply runs ApplyToObjects on the dirty pages, so Cancel only has to close the
 * dialog.
 */
#include "ui/property/PropertyFrame.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "platform/automation/AutomationError.h"
#include "ui/dialog/DialogBuilder.h"
#include "ui/property/COlePropPage1.h"

namespace ui {

PropertyFrame::PropertyFrame(const QString& objectName,
                             std::vector<std::unique_ptr<PropertyPage>> pages,
                             std::vector<automation::ControlBase*> objects,
                             automation::PromptService& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts), caption_(objectName + QStringLiteral(" Properties")) {
    setWindowTitle(caption_);
    setFont(DialogFont());
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    for (std::unique_ptr<PropertyPage>& owned : pages) {
        // The tab widget becomes the page's parent and deletes it, so the unique_ptr must let go
        // of it here.
        PropertyPage* page = owned.release();
        pages_.push_back(page);
        tabs_->addTab(page, page->caption());
        page->SetObjects(objects);
        page->UpdateFromObjects();
        // apply_ is still null here. The slot does not run before the buttons exist, because the
        // page is already loaded and no click is handled during construction.
        connect(page, &PropertyPage::DirtyChanged, this, [this] { UpdateApplyButton(); });
    }
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    apply_ = buttons->addButton(QDialogButtonBox::Apply);
    layout->addWidget(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (Apply()) accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
    UpdateApplyButton();
}

PropertyFrame::~PropertyFrame() = default;

int PropertyFrame::pageCount() const {
    return static_cast<int>(pages_.size());
}

PropertyPage* PropertyFrame::page(int index) const {
    return pages_.at(static_cast<std::size_t>(index));
}

bool PropertyFrame::Apply() {
    // Stops at the first page that fails. With three dirty pages and an error on the second, the
    // first is already put and clean, while the second and third stay dirty for the next try.
    for (PropertyPage* page : pages_) {
        if (!page->IsDirty()) continue;
        try {
            page->ApplyToObjects();
        } catch (const automation::AutomationError& error) {
            prompts_.ShowMessage(error.description(), caption_.toStdString());
            return false;
        }
    }
    return true;
}

void PropertyFrame::UpdateApplyButton() {
    // Asks all pages, not just the sender: one page turning clean must not disable the button
    // while another is dirty. Without pages it is disabled.
    apply_->setEnabled(std::ranges::any_of(pages_, &PropertyPage::IsDirty));
}

std::unique_ptr<PropertyFrame> CreatePropertyFrame(automation::ControlBase& control,
                                                   automation::PromptService& prompts,
                                                   QWidget* parent) {
    std::vector<std::unique_ptr<PropertyPage>> pages;
    for (const automation::Guid& clsid : control.propertyPages()) {
        // A class id that yields no page is skipped, so the frame can have fewer tabs than the
        // control lists.
        if (std::unique_ptr<PropertyPage> page = CreatePropertyPage(clsid))
            pages.push_back(std::move(page));
    }
    const automation::TypeLibraryDescription* library = control.typeLibrary();
    const std::string_view name =
        library ? library->coClass.helpString : std::string_view(control.moduleName());
    return std::make_unique<PropertyFrame>(
        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), std::move(pages),
        std::vector<automation::ControlBase*>{&control}, prompts, parent);
}

void ShowPropertyFrame(automation::ControlBase& control, automation::PromptService& prompts,
                       QWidget* parent) {
    // The frame is deleted on return even when it has a parent, since a QObject leaves its
    // parent's child list when destroyed.
    const std::unique_ptr<PropertyFrame> frame = CreatePropertyFrame(control, prompts, parent);
    frame->exec();
}

}  // namespace ui
