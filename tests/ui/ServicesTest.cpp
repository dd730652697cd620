// The Qt services without their modal windows: filters as Qt shows them, and the
// addresses the desktop service refuses to hand on.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace k4test
