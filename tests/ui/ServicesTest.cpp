// The Qt services without their modal windows: filters as Qt shows them, and the
// addresses the desktop service refuses to hand on.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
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

}  // namespace
}  // namespace k4test

#include "ServicesTest.moc"
