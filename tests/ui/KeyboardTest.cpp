// The message hook: inside the control's dialogs Tab moves the focus within the
// dialog and dialog keys never reach the host's shortcuts; one filter per thread,
// shared by several controls.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <memory>

#include "control/XVekK4TypeLib.h"
#include "resources/DialogTemplates.h"
#include "tests/ui/UiFixture.h"
#include "ui/CToolWindow.h"
#include "ui/ControlUserInterface.h"
#include "ui/MessageHook.h"
#include "ui/pages/about/CAboutPage.h"
#include "ui/pages/camera_control/CCameraControlPage.h"
#include "ui/pages/communication/CCommunicationPage.h"

namespace k4test {
namespace {

// A Communication page with two fields of its own on an empty template (the tool
// window's), shown from the start.
class FieldsPage final : public ui::CToolWindowPage {
public:
    explicit FieldsPage(ui::PageServices services) : CToolWindowPage(218, services) {
        SetSectionName("Communication");
    }
    void RequestHide() override {
        owner().Put(xvekk4::dispid::kShowCommunicationWnd, automation::Variant(false));
    }
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    int defaultClicks = 0;

protected:
    bool OnInitDialog() override {
        CToolWindowPage::OnInitDialog();
        first = new QLineEdit(window());
        second = new QLineEdit(window());
        first->setGeometry(10, 10, 80, 20);
        second->setGeometry(10, 40, 80, 20);
        auto* button = new QPushButton(QStringLiteral("Go"), window());
        button->setDefault(true);
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QPushButton::clicked, [this] { ++defaultClicks; });
        owner().Put(xvekk4::dispid::kShowCommunicationWnd, automation::Variant(true));
        return true;
    }
};

ui::PageFactory FieldsPages(FieldsPage*& made) {
    ui::PageFactory pages;
    pages.communication = [&made](ui::PageServices services) {
        auto page = std::make_unique<FieldsPage>(services);
        made = page.get();
        return page;
    };
    return pages;
}

// A host form whose application-wide shortcut on `key` counts what it takes.
class HostShortcut {
public:
    HostShortcut(QWidget& host, QKeySequence key) : shortcut_(key, &host) {
        shortcut_.setContext(Qt::ApplicationShortcut);
        QObject::connect(&shortcut_, &QShortcut::activated, [this] { ++taken; });
    }
    int taken = 0;

private:
    QShortcut shortcut_;
};

class KeyboardTest : public UiTest {
protected:
    // Focus on the first field of the page's shown window.
    void FocusFirstField(FieldsPage& page) {
        QWidget* frame = page.window()->window();
        frame->show();
        frame->activateWindow();
        page.first->setFocus(Qt::OtherFocusReason);
        QApplication::setActiveWindow(frame);
        ASSERT_TRUE(page.first->hasFocus());
    }
};

TEST_F(KeyboardTest, DialogKeysStayInTheDialogOtherKeysReachTheHost) {
    FieldsPage* page = nullptr;
    UiControl control(prompts_, desktop_, FieldsPages(page));
    control.CreateWindow(host_);
    host_.show();
    ASSERT_TRUE(ui::MessageHook::IsInstalled());
    struct Case {
        Qt::Key key;
        bool hostTakesIt;
    };
    constexpr Case kCases[] = {
        {Qt::Key_Tab, false}, {Qt::Key_Return, false}, {Qt::Key_Down, false}, {Qt::Key_F5, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        HostShortcut shortcut(host_, QKeySequence(c.key));
        FocusFirstField(*page);
        QTest::keyClick(page->first, c.key);
        EXPECT_EQ(shortcut.taken, c.hostTakesIt ? 1 : 0);
        if (c.key == Qt::Key_Tab) {
            EXPECT_TRUE(page->second->hasFocus()) << "Tab moved the focus";
        }
        EXPECT_EQ(page->defaultClicks, c.key == Qt::Key_Return ? 1 : 0) << "Enter: default button";
        page->defaultClicks = 0;
    }
}

TEST_F(KeyboardTest, TabWrapsWithinThePageAndBacktabGoesBack) {
    FieldsPage* page = nullptr;
    UiControl control(prompts_, desktop_, FieldsPages(page));
    control.CreateWindow(host_);
    FocusFirstField(*page);
    QTest::keyClick(page->first, Qt::Key_Tab);
    ASSERT_TRUE(page->second->hasFocus());
    QTest::keyClick(page->second, Qt::Key_Tab);
    EXPECT_TRUE(page->first->hasFocus()) << "the focus stays in the tool window";
    QTest::keyClick(page->first, Qt::Key_Backtab);
    EXPECT_TRUE(page->second->hasFocus());
}

TEST_F(KeyboardTest, TwoControlsShareOneFilterUntilTheLastWindowGoes) {
    FieldsPage* firstPage = nullptr;
    FieldsPage* secondPage = nullptr;
    auto first = std::make_unique<UiControl>(prompts_, desktop_, FieldsPages(firstPage));
    UiControl second(prompts_, desktop_, FieldsPages(secondPage));
    first->CreateWindow(host_);
    second.CreateWindow(host_);
    host_.show();

    first->DeleteWindow();
    first->Delete();
    ASSERT_TRUE(ui::MessageHook::IsInstalled()) << "the other control still has its window";

    HostShortcut shortcut(host_, QKeySequence(Qt::Key_Tab));
    FocusFirstField(*secondPage);
    QTest::keyClick(secondPage->first, Qt::Key_Tab);
    EXPECT_TRUE(secondPage->second->hasFocus());
    EXPECT_EQ(shortcut.taken, 0);

    second.DeleteWindow();
    EXPECT_FALSE(ui::MessageHook::IsInstalled()) << "removed with the last window, once";
    // The window comes back: the filter with it.
    second.CreateWindow(host_);
    EXPECT_TRUE(ui::MessageHook::IsInstalled());
}

// The real pages, as the module makes them.
ui::PageFactory ModulePages() {
    return {ui::MakeCameraControlPage, ui::MakeCommunicationPage, ui::MakeAboutPage};
}

// In an open drop-down list of a tool window, Enter, keypad Enter and Space pick the
// highlighted entry before the dialog's keys are looked at, as a mouse click would:
// the popup closes and the page acts on the choice.
TEST_F(KeyboardTest, EnterAndSpacePickTheHighlightedEntryOfAnOpenList) {
    UiControl control(prompts_, desktop_, ModulePages());
    control.CreateWindow(host_);
    host_.show();
    auto& page = *control.ui().toolWindow(1)->page();
    auto* ports = page.ControlAs<QComboBox>(resources::communication_page::kComPort);
    ASSERT_NE(ports, nullptr);
    page.window()->window()->show();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{Qt::Key_Return, Qt::NoModifier},
                          {Qt::Key_Enter, Qt::KeypadModifier},
                          {Qt::Key_Space, Qt::NoModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        const int before = ports->currentIndex();
        ports->showPopup();
        QAbstractItemView* list = ports->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, c.key, c.modifiers);
        EXPECT_FALSE(list->isVisible()) << "the popup closed";
        EXPECT_EQ(ports->currentIndex(), before + 1);
        EXPECT_EQ(control.control()
                      .Invoke(xvekk4::dispid::kComPort, automation::InvokeKind::kPropertyGet)
                      .ToI4(),
                  before + 2)
            << "the page set the chosen port";
    }
    // Enter on the entry already selected sets the port again, as a click on it does:
    // here no camera answers, and the box says so.
    const std::size_t boxes = prompts_.prompts().size();
    ports->showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ports->view()->window()));
    QTest::keyClick(ports->view(), Qt::Key_Return);
    EXPECT_EQ(prompts_.prompts().size(), boxes + 1);
}

}  // namespace
}  // namespace k4test
