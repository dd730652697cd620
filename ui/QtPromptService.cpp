#include "ui/QtPromptService.h"

#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QStringList>
#include <QUrl>

namespace ui {
namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString CaptionOf(std::string_view caption) {
    return caption.empty() ? QGuiApplication::applicationDisplayName() : ToQString(caption);
}

// The file dialog's icons and types by the names alone. Qt's own provider reads a
// file's first bytes to tell its type, in the dialog's thread: a file whose read waits
// (/proc/kmsg, for an operator running as root who looks into /proc) hung the dialog,
// and the program with it, for ever.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        // Folders, links and drives are told without a read.
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType mime = mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase mimes_;
};

// Qt's own dialog takes a save into a folder that does not exist, which the write then
// fails on without a word of why. As the platform's dialog does, this one refuses such
// a name with the reason and stays open for another.
class FileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        if (acceptMode() == AcceptSave && !files.isEmpty()) {
            const QFileInfo chosen(files.front());
            if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     QDir::toNativeSeparators(chosen.absolutePath()) +
                                         "\nThe folder does not exist. Check the path and try "
                                         "again.");
                return;
            }
        }
        QFileDialog::accept();
    }
};

}  // namespace

void QtPromptService::ShowMessage(std::string_view text, std::string_view caption) {
    QMessageBox::information(QApplication::activeWindow(), CaptionOf(caption), ToQString(text));
}

automation::Answer QtPromptService::AskYesNo(std::string_view text, std::string_view caption) {
    const auto button =
        QMessageBox::question(QApplication::activeWindow(), CaptionOf(caption), ToQString(text),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return button == QMessageBox::Yes ? automation::Answer::kYes : automation::Answer::kNo;
}

QString QtNameFilters(std::string_view filter) {
    const QStringList parts = ToQString(filter).split(u'|', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        const QString& description = parts[i];
        filters << (description.endsWith(u')')
                        ? description
                        : description + QStringLiteral(" (") + patterns + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

automation::FileDialogResult QtPromptService::AskFileName(
    const automation::FileDialogRequest& request) {
    const bool save = request.kind == automation::FileDialogKind::kSave;
    NameOnlyIconProvider icons;  // outlives the dialog, which does not own it
    FileDialog dialog(QApplication::activeWindow());
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save asks before it overwrites; an open takes only files that exist.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setDefaultSuffix(ToQString(request.defaultExtension));
    dialog.setNameFilter(QtNameFilters(request.filter));
    if (dialog.exec() != QDialog::Accepted) return automation::FileDialogResult::Cancelled();
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return automation::FileDialogResult::Failed();
    // A file name is the platform's bytes.
    return automation::FileDialogResult::Chosen(QFile::encodeName(files.front()).toStdString());
}

void QtPromptService::BeginWaitCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtPromptService::EndWaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

bool QtDesktopService::OpenDocument(std::string_view path) {
    // The file name's bytes go into the address percent-encoded, as they are, so that a
    // name that is not valid in the locale's encoding opens too.
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(path, error);
    if (error || !std::filesystem::is_regular_file(file, error)) return false;
    const QByteArray encoded = QByteArray::fromStdString(file.string()).toPercentEncoding("/");
    return QDesktopServices::openUrl(
        QUrl(QStringLiteral("file://") + QString::fromLatin1(encoded)));
}

bool QtDesktopService::OpenAddress(std::string_view url) {
    const QUrl address(ToQString(url), QUrl::StrictMode);
    const QString scheme = address.scheme();
    if (!address.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"file")) {
        return false;
    }
    return QDesktopServices::openUrl(address);
}

}  // namespace ui
