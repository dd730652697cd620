// The Camera Control page as the operator uses it: real widgets, real input, the
// control's properties and what the simulated camera receives.
#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>

#include "resources/DialogTemplates.h"
#include "tests/ui/camera_control/PageFixture.h"
#include "ui/dialog/ResourceImages.h"

namespace k4test {
namespace {

TEST_F(CameraControlPageTest, ShowsTheColumnCaptionTheStatusBarAndTheTips) {
    CreatePage();
    // The caption is looked up by its text among all labels of the window, since no control id is
    // used for it.
    bool captionFound = false;
    for (QLabel* label : page_->window()->findChildren<QLabel*>())
        captionFound |= label->text() == "RM-K4           |     RM-K4-20";
    EXPECT_TRUE(captionFound);
    // The bar's picture is checked through its accessible name, which is the description of the
    // bitmap shown. No camera is connected here, so it is the offline one.
    EXPECT_EQ(W<QWidget>(id::kStatusBar)->accessibleName(),
              ui::ResourceImageDescription(ui::kOfflineBarBitmap));

    const std::pair<int, const char*> kTips[] = {
        {id::kShutterSpeedList, "Select Shutter Value"},
        {id::kExposureTimeField, "Select \"Edge Pre-Select\" to change Shutter Speed"},
        {id::kProgrammableExposureField,
         "Select relative Programmable Exposure value, 0.3H..1023.3H  "},
        {id::kSyncOutputOff, "Select Sync Signal Output Off"},
        {id::kBlackLevelUpDown, "Use spinebuttons for single steps"},
        {id::kManualGainLevelField, "Select Manual Gain Control"},
        {id::kRearPotOn, "Select Rear potentiometer On"},
        {id::kGamma10, "Select gamma correction (1.0 equal no correction)"},
    };
    // Tips are wrapped by measured width, so the check has to use the font that tool tips are
    // drawn in.
    const QFontMetrics metrics(QToolTip::font());
    for (const auto& [controlId, text] : kTips) {
        const QString tip = W<QWidget>(controlId)->toolTip();
        // Line breaks stand where the text has spaces. Turning them back into spaces gives the
        // text to compare, with any spaces at its end kept.
        EXPECT_EQ(QString(tip).replace('\n', ' ').toStdString(), text);
        // No line may be wider than 200 pixels. Spaces at the ends of a line are trimmed first and
        // do not count.
        for (const QString& line : tip.split('\n'))
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), 200) << line.toStdString();
    }
    // Tips are not given to every control of a kind: the black level up-down above has one, these
    // two up-downs have none.
    for (const int untipped :
         {id::kProgrammableExposureUpDown, id::kAGCLevelUpDown, id::kStatusBar})
        EXPECT_TRUE(W<QWidget>(untipped)->toolTip().isEmpty()) << untipped;
}

// With nothing remembered, the page fills in its own defaults, and these must agree with one
// another: manual gain is chosen, so the AGC level is disabled, and the normal shutter mode shows
// the speed list while the exposure time stays hidden.
TEST_F(CameraControlPageTest, EmptyProfileShowsTheDefaults) {
    CreatePage();
    EXPECT_EQ(FieldText(id::kBlackLevelField), "150");
    EXPECT_EQ(FieldText(id::kWhiteClipField), "160");
    EXPECT_EQ(FieldText(id::kAGCLevelField), "122");
    EXPECT_EQ(FieldText(id::kManualGainLevelField), "122");
    EXPECT_EQ(FieldText(id::kProgrammableExposureField), "0");
    // Sixteen rows belong to the normal trigger mode. Other modes have their own list, such as the
    // 11 rows of trigger mode 1 further down.
    EXPECT_EQ(List(id::kShutterSpeedList)->count(), 16);
    EXPECT_EQ(List(id::kShutterSpeedList)->currentText().toStdString(), kShutterRows[0]);
    EXPECT_EQ(List(id::kTriggerModeList)->currentText(), "Normal");
    EXPECT_TRUE(W<QRadioButton>(id::kManualGain)->isChecked());
    EXPECT_FALSE(W<QRadioButton>(id::kAutoGain)->isChecked());
    EXPECT_FALSE(Field(id::kAGCLevelField)->isEnabled());
    EXPECT_TRUE(Field(id::kExposureTimeField)->isHidden());
    EXPECT_TRUE(Field(id::kExposureTimeField)->isReadOnly());
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 150);
    EXPECT_EQ(Get(dispid::kShowCameraControlWnd), Variant(false));
    // Making the page without a camera must not bother the operator with a message.
    EXPECT_TRUE(prompts_.prompts().empty());
}

TEST_F(CameraControlPageTest, RememberedShutterModeOneShowsTheExposureTime) {
    // The values have to be in the profile before CreatePage(), because the page restores them
    // while it is being made.
    Remember({{"Shutter Mode", "1"}, {"Shutter Speed", "1/250"}});
    CreatePage();
    EXPECT_TRUE(List(id::kShutterSpeedList)->isHidden());
    EXPECT_FALSE(List(id::kShutterSpeedList)->isEnabled());
    EXPECT_EQ(List(id::kShutterSpeedList)->itemText(4), "1/250");  // the plain texts
    EXPECT_FALSE(Field(id::kExposureTimeField)->isHidden());
    // The exposure was not remembered, so it is 0, and 0 is shown as 0.02 ms.
    EXPECT_EQ(FieldText(id::kExposureTimeField), "0.02 ms");
    EXPECT_TRUE(Field(id::kProgrammableExposureField)->isEnabled());
    EXPECT_TRUE(UpDown(id::kProgrammableExposureUpDown)->isEnabled());
    // The remembered 1/250 is in the list as row 4, yet it is not put into effect in shutter mode
    // 1: the speed reads OFF.
    EXPECT_EQ(Get(dispid::kShutterSpeedStr), Variant("OFF"));
}

// The page must follow a property set from outside just as it follows its own input: fields,
// up-downs, lists and enabling change with it, and the new value is remembered.
TEST_F(CameraControlPageTest, ChangeFromTheHostShowsOnThePageAndInTheProfile) {
    CreatePage();
    Put(dispid::kBlackLevel, I2(100));
    EXPECT_EQ(FieldText(id::kBlackLevelField), "100");
    EXPECT_EQ(UpDown(id::kBlackLevelUpDown)->Position(), 100);
    // The mode is set by its text here and shows up as row 6, so the text and index properties
    // must stay in step.
    Put(dispid::kTriggerTypeStr, std::string("Smearless"));
    EXPECT_EQ(List(id::kTriggerModeList)->currentIndex(), 6);
    // The trigger mode also decides the texts of the speed list, so row 10 now carries the edge
    // timing text.
    EXPECT_EQ(List(id::kShutterSpeedList)->itemText(10).toStdString(), kEdgeTimingRow10);
    EXPECT_TRUE(W<QRadioButton>(id::kTriggerActiveH)->isEnabled());
    Put(dispid::kPartialScanIndex, I2(1));
    EXPECT_EQ(List(id::kShutterSpeedList)->itemText(1), "");
    EXPECT_FALSE(List(id::kBinningList)->isEnabled());
    EXPECT_EQ(Remembered("Black Level"), "100");
    // The trigger mode and the partial scan are remembered as index numbers, whereas the shutter
    // speed is remembered by its text, as in the test above.
    EXPECT_EQ(Remembered("Trigger Mode"), "6");
    EXPECT_EQ(Remembered("Partial Scan"), "1");
}

TEST_F(CameraControlPageTest, CloseBoxClearsTheShowFlag) {
    // Both the property and the remembered value say visible before the page is made, so the flag
    // is known to be true and only RequestHide() can turn it off.
    Put(dispid::kShowCameraControlWnd, true);
    Remember({{"Is Visible", "1"}});
    CreatePage();
    EXPECT_EQ(Get(dispid::kShowCameraControlWnd), Variant(true));
    page_->RequestHide();
    EXPECT_EQ(Get(dispid::kShowCameraControlWnd), Variant(false));
}

// The call makes the page's windows anew while the control lives on. The values must come back
// from the properties, and each list must be filled exactly once.
TEST_F(CameraControlPageTest, RecreatedWindowsRestoreThePageOnceMore) {
    CreatePage();
    Put(dispid::kBlackLevel, I2(77));
    Put(dispid::kTriggerTypeIndex, I2(1));
    ASSERT_EQ(Call(dispid::kSetWindowPosTopBottom, {I4(1)}), Variant(I2(0)));

    // Everything after this looks widgets up by id in the new window. Widget pointers taken before
    // the call must not be used again.
    ASSERT_NE(page_->window(), nullptr);
    EXPECT_EQ(FieldText(id::kBlackLevelField), "77");
    // The counts catch a list that is filled on top of its old rows: seven trigger modes would
    // then become fourteen.
    EXPECT_EQ(List(id::kTriggerModeList)->count(), 7);
    EXPECT_EQ(List(id::kTriggerModeList)->currentIndex(), 1);
    // Trigger mode 1 has a list of 11 speeds, so this count also shows that the list was built for
    // the restored mode and not for the normal one with 16.
    EXPECT_EQ(List(id::kShutterSpeedList)->count(), 11);
    EXPECT_EQ(List(id::kPartialScanList)->count(), 4);
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 77);
}

// Adds a connected camera to the page, so that a test can send real key and mouse events to the
// widgets and compare the lines that arrive.
class CameraControlPageInputTest : public CameraControlPageTest {
protected:
    void SetUp() override {
        CreatePage();
        ConnectCamera();
    }
};

TEST_F(CameraControlPageInputTest, StatusBarTurnsGreenOnline) {
    EXPECT_EQ(W<QWidget>(id::kStatusBar)->accessibleName(),
              ui::ResourceImageDescription(ui::kOnlineBarBitmap));
}

TEST_F(CameraControlPageInputTest, ClickedRadioButtonSetsItsProperty) {
    // Each button here is the second of its pair, whose property value is 1, so one expected value
    // serves all rows.
    const std::tuple<int, DispId, const char*> kClicks[] = {
        {id::kGamma045, dispid::kGamma, "GS=1\r\n"},
        {id::kPixelClockOn, dispid::kPixelClockOut, "PC=1\r\n"},
        {id::kAutoGain, dispid::kGainControl, "AS=1\r\n"},
    };
    for (const auto& [button, property, line] : kClicks) {
        SCOPED_TRACE(line);
        QTest::mouseClick(W<QRadioButton>(button), Qt::LeftButton);
        EXPECT_EQ(GetI2(property), 1);
        EXPECT_EQ(Received(), std::vector<std::string>{line});
        EXPECT_EQ(sink_.Take().size(), 1U);
        camera().ClearReceived();
    }
    // Auto gain was clicked last: the AGC level is now open to the operator, and the rear
    // potentiometer, which belongs to manual gain, is not.
    EXPECT_TRUE(Field(id::kAGCLevelField)->isEnabled());
    EXPECT_FALSE(W<QRadioButton>(id::kRearPotOn)->isEnabled());
}

TEST_F(CameraControlPageInputTest, EveryTypedDigitSetsTheLevel) {
    QLineEdit* field = Field(id::kBlackLevelField);
    field->setFocus();
    // With all text selected, one Backspace empties the field. Without the selection it would only
    // turn 150 into 15, which is a number and would be set.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);  // no number: the level stays 150
    QTest::keyClicks(field, "42");
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 42);
    EXPECT_EQ(Received(), (std::vector<std::string>{"SU=150\r\n", "SU=4\r\n", "SU=42\r\n"}));
    EXPECT_EQ(camera().Model().Current().Get(VEKK4_CMD_BLACK_LEVEL), 42);
    EXPECT_EQ(Remembered("Black Level"), "42");

    // The field itself refuses the letter, so the text and the level stay at 42.
    QTest::keyClicks(field, "x");  // digits only
    EXPECT_EQ(FieldText(id::kBlackLevelField), "42");
}

// Arrow keys work from the field as well as from the up-down beside it. Starting at 160, two steps
// up and one down give 161, 162 and 161, each sent on its own.
TEST_F(CameraControlPageInputTest, ArrowKeysStepTheUpDown) {
    QLineEdit* field = Field(id::kWhiteClipField);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(UpDown(id::kWhiteClipUpDown), Qt::Key_Down);
    EXPECT_EQ(GetI2(dispid::kWhiteClip), 161);
    EXPECT_EQ(FieldText(id::kWhiteClipField), "161");
    EXPECT_EQ(Received(), (std::vector<std::string>{"WC=161\r\n", "WC=162\r\n", "WC=161\r\n"}));
}

TEST_F(CameraControlPageInputTest, ChosenRowsSetTheListsProperties) {
    QComboBox* speeds = List(id::kShutterSpeedList);
    // The closed list takes the key: it moves from OFF in row 0 to 1/30 in row 1 without being
    // opened.
    QTest::keyClick(speeds, Qt::Key_Down);
    EXPECT_EQ(Get(dispid::kShutterSpeedStr), Variant("1/30"));
    EXPECT_EQ(Received(), std::vector<std::string>{"SH=1\r\n"});

    // In 1/2 partial scan the 1/30 row is empty: the keys pass over it.
    QTest::keyClick(List(id::kPartialScanList), Qt::Key_Down);
    EXPECT_EQ(GetI2(dispid::kPartialScanIndex), 1);
    EXPECT_EQ(camera().Model().Current().Get(VEKK4_CMD_PARTIAL_SCAN), 1);
    // Back to row 0, so that the next key press starts right above the empty row 1 and has to pass
    // over it.
    Put(dispid::kShutterSpeedIndex, I2(0));
    camera().ClearReceived();
    QTest::keyClick(speeds, Qt::Key_Down);
    EXPECT_EQ(Get(dispid::kShutterSpeedStr), Variant("1/60"));
    // One line only: passing over row 1 must not set it on the way, so there is no SH=1 before
    // SH=2.
    EXPECT_EQ(Received(), std::vector<std::string>{"SH=2\r\n"});
}

// A field whose text is not the value in effect is rewritten with it when the operator
// leaves it (Enter or the focus elsewhere), and the rewrite sends nothing.
TEST_F(CameraControlPageInputTest, ALeftFieldShowsTheValueInEffect) {
    const struct {
        int field;
        const char* typed;
        Qt::Key leaveBy;  // Tab: the focus moves elsewhere
        const char* shown;
    } cases[] = {
        // Out of range: the level stays where it was before the field left its range.
        {id::kBlackLevelField, "300", Qt::Key_Return, "150"},
        {id::kWhiteClipField, "99999999999", Qt::Key_Tab, "160"},
        {id::kManualGainLevelField, "", Qt::Key_Enter, "122"},
        {id::kBlackLevelField, "", Qt::Key_Tab, "150"},
    };
    QWidget* frame = ui_->toolWindow(0);
    // Qt gives keyboard focus to a widget only in the active window. Without this the focus would
    // not move and the field would never be left.
    QApplication::setActiveWindow(frame);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* field = Field(c.field);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, c.typed);
        // Guards the check below: if the field already showed the expected text, the test would
        // pass even though nothing was rewritten.
        ASSERT_NE(FieldText(c.field), c.shown);
        // Emptying the field and typing send lines of their own. They are dropped here so that
        // only what leaving the field causes is counted.
        camera().ClearReceived();
        if (c.leaveBy == Qt::Key_Tab) {
            // The focus goes to a radio button by call instead of a Tab key press. No button is
            // clicked, so no property of its own is set.
            W<QWidget>(id::kGamma10)->setFocus(Qt::TabFocusReason);
        } else {
            QTest::keyClick(field, c.leaveBy);
        }
        EXPECT_EQ(FieldText(c.field), c.shown);
        EXPECT_EQ(Received(), std::vector<std::string>{}) << "the rewrite sets nothing";
    }
}

// What a screen reader's actions do to a radio button is what a click does: the page
// sets the property and the camera receives it.
TEST_F(CameraControlPageInputTest, AccessibleActionsOfRadioButtonsClickThem) {
    // Toggle and press are both tried, on different buttons, since a screen reader may use either
    // one.
    const std::tuple<int, QString, DispId, const char*> kActions[] = {
        {id::kGamma045, QAccessibleActionInterface::toggleAction(), dispid::kGamma, "GS=1\r\n"},
        {id::kPixelClockOn, QAccessibleActionInterface::pressAction(), dispid::kPixelClockOut,
         "PC=1\r\n"},
    };
    for (const auto& [button, action, property, line] : kActions) {
        SCOPED_TRACE(line);
        // Qt keeps and owns the interface it returns, so the test must not delete it.
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(W<QRadioButton>(button));
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        // The action has to be announced as well as work, because a screen reader offers only the
        // names it finds here.
        EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(action));
        accessible->actionInterface()->doAction(action);
        EXPECT_EQ(GetI2(property), 1);
        // The button must show the new state too; a property set behind its back would leave the
        // page and the control apart.
        EXPECT_TRUE(W<QRadioButton>(button)->isChecked());
        EXPECT_EQ(Received(), std::vector<std::string>{line});
        camera().ClearReceived();
    }
}

// A screen reader's selection of an entry in a closed drop-down list is the click on
// that entry: the page sets the list's property.
TEST_F(CameraControlPageInputTest, AccessibleSelectionOfAListEntryChoosesIt) {
    QComboBox* modes = List(id::kTriggerModeList);
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(modes);
    ASSERT_NE(combo, nullptr);
    QAccessibleInterface* list = nullptr;
    // The combo box has accessible children of several kinds. The entries are in the one with a
    // table interface, and the loop stops at the first such child.
    for (int i = 0; i < combo->childCount() && list == nullptr; ++i) {
        if (combo->child(i)->tableInterface() != nullptr) list = combo->child(i);
    }
    ASSERT_NE(list, nullptr);
    // Row 6 is selected while the list is closed, with no mouse or key event that the page could
    // react to instead.
    ASSERT_TRUE(list->tableInterface()->selectRow(6));
    EXPECT_EQ(modes->currentIndex(), 6);
    EXPECT_EQ(Get(dispid::kTriggerTypeStr), Variant("Smearless"));
    // The page re-applies what depends on the trigger mode, then the mode goes out.
    ASSERT_FALSE(Received().empty());
    EXPECT_EQ(Received().back(), "TR=6\r\n");
}

}  // namespace
}  // namespace k4test
