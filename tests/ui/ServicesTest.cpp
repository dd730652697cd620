// The Qt services: filters as Qt shows them, the addresses the desktop service refuses
// to hand on, what the file dialog reads of the files it lists, and the folders it
// saves into.
#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/ui/QtTestApplication.h"
#include "ui/QtPromptService.h"

namespace k4test {
namespace {

TEST(QtNameFiltersTest, PlatformFiltersBecomeQtNameFilters) {
    struct Case {
        const char* filter;
        const char* expected;
    };
    constexpr Case kCases[] = {
        {"Camera setup (*.cam)|*.cam||", "Camera setup (*.cam)"},
        {"Camera Data (*.txt)|*.txt||", "Camera Data (*.txt)"},
        {"Text|*.txt;*.log||", "Text (*.txt *.log)"},
        {"Camera setup (*.cam)|*.cam|All files (*.*)|*.*||",
         "Camera setup (*.cam);;All files (*.*)"},
        {"", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ui::QtNameFilters(c.filter).toStdString(), c.expected) << c.filter;
    }
}

TEST(QtDesktopServiceTest, RefusesWhatIsNoDocumentOrWebAddress) {
    TestApplication();
    ui::QtDesktopService desktop;
    for (const char* url : {"javascript:alert(1)", "ftp://example.com/x", "not a url at all",
                            "smb://server/share", "mailto:someone@example.com"}) {
        EXPECT_FALSE(desktop.OpenAddress(url)) << url;
    }
    EXPECT_FALSE(desktop.OpenDocument("/nonexistent/manual.pdf"));
    EXPECT_FALSE(desktop.OpenDocument("/tmp")) << "a directory is no document";
}

// Records the addresses that the desktop service hands on.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public Q_SLOTS:
    void Open(const QUrl& url) { urls.push_back(url); }
};

TEST(QtDesktopServiceTest, OpensADocumentByTheBytesOfItsName) {
    TestApplication();
    const TempDir folder;
    // Neither name is valid UTF-8 nor plain ASCII: the bytes must reach the opener.
    for (const char* name : {"caf\xE9.pdf", "caf\xC3\xA9 manual.pdf"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path document = folder.path() / name;
        std::ofstream(document) << "%PDF-1.4\n";
        OpenedAddresses opened;
        QDesktopServices::setUrlHandler("file", &opened, "Open");
        EXPECT_TRUE(ui::QtDesktopService().OpenDocument(document.string()));
        QDesktopServices::unsetUrlHandler("file");
        ASSERT_EQ(opened.urls.size(), 1u);
        const QByteArray path = QByteArray::fromPercentEncoding(
            opened.urls.front().toEncoded(QUrl::FullyEncoded).mid(int(sizeof "file://") - 1));
        EXPECT_EQ(path.toStdString(), document.string());
    }
}

// The file dialog tells a file's type by its name alone: Qt's own way reads the file's
// first bytes in the dialog's thread, and a file whose read waits (/proc/kmsg) hung it.
// A file named without an extension but holding a PDF shows that nothing was read.
TEST(QtPromptServiceTest, TheFileDialogTellsTypesWithoutReadingTheFiles) {
    TestApplication();
    const TempDir folder;
    const std::filesystem::path unnamed = folder.path() / "notes";
    std::ofstream(unnamed) << "%PDF-1.4\n";
    const QFileInfo info(QString::fromStdString(unnamed.string()));
    const QString sniffed = QMimeDatabase().mimeTypeForFile(info).comment();
    ASSERT_EQ(QMimeDatabase().mimeTypeForFile(info).name().toStdString(), "application/pdf");

    QString shownType;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->iconProvider(), nullptr);
        shownType = dialog->iconProvider()->type(info);
        dialog->reject();
    });
    ui::QtPromptService prompts;
    const automation::FileDialogResult result =
        prompts.AskFileName({automation::FileDialogKind::kOpen, "cam", "All files (*.*)|*.*||"});
    EXPECT_EQ(result.outcome, automation::FileDialogResult::Outcome::kCancelled);
    EXPECT_FALSE(shownType.isEmpty());
    EXPECT_NE(shownType.toStdString(), sniffed.toStdString()) << "the dialog read the file";
}

// A save into a folder that does not exist is refused in the dialog, with the reason,
// and the dialog stays for another name; a name in a folder that exists is taken.
TEST(QtPromptServiceTest, ASaveIntoAFolderThatDoesNotExistIsRefusedInTheDialog) {
    TestApplication();
    const TempDir folder;
    const QString missing = QString::fromStdString((folder.path() / "none" / "x.cam").string());
    const QString taken = QString::fromStdString((folder.path() / "x.cam").string());
    QString warning;
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            warning = box->text();
            box->accept();
        });
        name->setText(missing);
        QTest::keyClick(name, Qt::Key_Return);
        stayedOpen = dialog->isVisible();
        name->setText(taken);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTimer guard;  // a dialog left open: fail
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(10'000);
    ui::QtPromptService prompts;
    const automation::FileDialogResult result =
        prompts.AskFileName({automation::FileDialogKind::kSave, "cam", "All files (*.*)|*.*||"});
    EXPECT_EQ(warning.toStdString(), (folder.path() / "none").string() +
                                         "\nThe folder does not exist. Check the path and try "
                                         "again.");
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(result.outcome, automation::FileDialogResult::Outcome::kChosen);
    EXPECT_EQ(result.path, taken.toStdString());
}

}  // namespace
}  // namespace k4test

#include "ServicesTest.moc"
