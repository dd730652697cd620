// The shutter speed list: its rows for each trigger, partial scan and binning mode,
// and which row a shutter speed selects.
#include <set>

#include "tests/ui/camera_control/PageModelFixture.h"

namespace k4test {
namespace {

struct RowsCase {
    const char* name;
    int triggerMode;
    int partialScan;
    int binning;
    // Counts the empty rows as well, since they keep their place in the list.
    std::size_t rowCount;
    std::set<int> emptyRows;
    bool edgeTimings;  // row 10 reads 1/12000
    friend void PrintTo(const RowsCase& c, std::ostream* out) { *out << c.name; }
};

class ShutterListRowsTest : public CameraControlPageModelTest,
                            public testing::WithParamInterface<RowsCase> {};

TEST_P(ShutterListRowsTest, ListsEveryIndexAtItsRowWithTheRowsOfItsMode) {
    const RowsCase& c = GetParam();
    CreatePage();
    // Each put reaches the model through the control and may rebuild the list, so the rows
    // compared below are those left by the last of the three.
    Put(dispid::kTriggerTypeIndex, I2(c.triggerMode));
    Put(dispid::kPartialScanIndex, I2(c.partialScan));
    Put(dispid::kBinningIndex, I2(c.binning));

    std::vector<std::string> expected;
    for (std::size_t row = 0; row < c.rowCount; ++row) {
        if (c.emptyRows.contains(static_cast<int>(row))) {
            expected.emplace_back();
        } else {
            // SixthPartialEdgePreSelect, for example, gives eleven rows: OFF, two empty ones, rows
            // 3 to 9 as in the full list, and 1/12000 at row 10, where the full list has 1/20000.
            expected.push_back(c.edgeTimings && row == 10 ? kEdgeTimingRow10 : kShutterRows[row]);
        }
    }
    EXPECT_EQ(controls_.Rows(id::kShutterSpeedList), expected);
    EXPECT_TRUE(Enabled(id::kShutterSpeedList));
    // Empty rows hold their place but cannot be chosen.
    for (std::size_t row = 0; row < c.rowCount; ++row) {
        // The second member of a row says whether it can be chosen. It must be false for just the
        // rows that hold no text.
        EXPECT_EQ(controls_[id::kShutterSpeedList].rows[row].second,
                  !c.emptyRows.contains(static_cast<int>(row)))
            << "row " << row;
    }
}

// Rows drop out at the slow end: the partial scans and the binnings with a vertical part lose
// 1/30, and the 1/6 scan loses 1/60 too. Horizontal binning alone loses none. Trigger modes 1 and
// 6 cut the list after row 10.
INSTANTIATE_TEST_SUITE_P(
    Modes, ShutterListRowsTest,
    testing::Values(RowsCase{"Normal", 0, 0, 0, 16, {}, false},
                    RowsCase{"EdgePreSelect", 1, 0, 0, 11, {}, true},
                    RowsCase{"Smearless", 6, 0, 0, 11, {}, true},
                    RowsCase{"HalfPartial", 0, 1, 0, 16, {1}, false},
                    RowsCase{"ThirdPartial", 0, 2, 0, 16, {1}, false},
                    RowsCase{"SixthPartial", 0, 3, 0, 16, {1, 2}, false},
                    RowsCase{"SixthPartialEdgePreSelect", 1, 3, 0, 11, {1, 2}, true},
                    RowsCase{"VerticalBinning", 0, 0, 1, 16, {1}, false},
                    RowsCase{"HorizontalBinning", 0, 0, 2, 16, {}, false},
                    RowsCase{"VAndHBinning", 0, 0, 3, 16, {1}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CameraControlPageModelTest, ShutterRowsAlignTheBarOfBothModels) {
    CreatePage();
    // The column falls as the speed's text grows: "1/30" has 4 characters and 13 spaces, giving
    // 17, while "1/100" has 5 and 11, giving 16. There is one entry for each of the sixteen rows.
    constexpr std::size_t kBarColumn[] = {17, 17, 17, 16, 16, 16, 15, 15,
                                          15, 15, 14, 14, 14, 13, 13, 13};
    const auto& table = model_.ShutterListTable();
    for (std::size_t row = 0; row < table.size(); ++row)
        EXPECT_EQ(table[row].find('|'), kBarColumn[row]) << table[row];
    Put(dispid::kTriggerTypeIndex, I2(1));
    // Read again after the mode change. 1/12000 is as long as the 1/20000 it replaces, so its bar
    // stays in column 14.
    EXPECT_EQ(model_.ShutterListTable()[10].find('|'), 14U);
}

TEST_F(CameraControlPageModelTest, ModesWithoutShutterSpeedsKeepTheRowsAndDisableTheList) {
    CreatePage();
    Put(dispid::kTriggerTypeIndex, I2(1));
    // A copy, so the later comparisons are with the rows as they were before the modes changed.
    const std::vector<std::string> edgeRows = controls_.Rows(id::kShutterSpeedList);
    ASSERT_EQ(edgeRows.size(), 11U);

    // The rows must be those of mode 1 after every step, which shows that these modes leave the
    // list as they found it and only disable it.
    for (const I2 mode : {I2(2), I2(3), I2(4), I2(5)}) {
        SCOPED_TRACE(mode);
        Put(dispid::kTriggerTypeIndex, mode);
        EXPECT_EQ(controls_.Rows(id::kShutterSpeedList), edgeRows);
        EXPECT_FALSE(Enabled(id::kShutterSpeedList));
    }
    Put(dispid::kTriggerTypeIndex, I2(0));
    Put(dispid::kShutterMode, I2(1));
    // With a shutter speed in force this scan would empty rows 1 and 2. Under shutter mode 1 the
    // full rows stay.
    Put(dispid::kPartialScanIndex, I2(3));
    EXPECT_EQ(controls_.Rows(id::kShutterSpeedList), kShutterRows);
    EXPECT_EQ(model_.BuildShutterList(3, 0, 1, 0), 0);
    // A setting not known yet: nothing changes, and the caller re-applies the speed.
    EXPECT_EQ(model_.BuildShutterList(-1, 0, 0, 0), 1);
    EXPECT_EQ(controls_.Rows(id::kShutterSpeedList), kShutterRows);
}

struct MatchCase {
    const char* name;
    int triggerMode;
    int partialScan;
    const char* shutterSpeed;
    // Row 5 in a case means that the speed has no row in that mode and the earlier selection
    // stays.
    int selectedRow;
    friend void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }
};

class ShutterSpeedMatchTest : public CameraControlPageModelTest,
                              public testing::WithParamInterface<MatchCase> {};

TEST_P(ShutterSpeedMatchTest, SelectsTheFirstRowThatBeginsWithTheSpeed) {
    const MatchCase& c = GetParam();
    CreatePage();
    Put(dispid::kTriggerTypeIndex, I2(c.triggerMode));
    Put(dispid::kPartialScanIndex, I2(c.partialScan));
    // Starts from row 5, which has the same speed in each mode used here. A selection that stays
    // can then be told from one that falls back to row 0.
    Put(dispid::kShutterSpeedStr, std::string("1/500"));
    ASSERT_EQ(Selected(id::kShutterSpeedList), 5);

    Put(dispid::kShutterSpeedStr, std::string(c.shutterSpeed));
    EXPECT_EQ(Selected(id::kShutterSpeedList), c.selectedRow);
    // The speed is remembered even when no row shows it: in mode 1, 1/20000 goes to the profile
    // while row 5 stays selected.
    EXPECT_EQ(Remembered("Shutter Speed"), c.shutterSpeed);
}

// "1/100" also begins the text of 1/1000, but row 3 comes before row 6 and the first match wins.
// 1/20000 has no row in modes 1 and 6, and with partial scan 1 the row of 1/30 is empty.
INSTANTIATE_TEST_SUITE_P(
    Speeds, ShutterSpeedMatchTest,
    testing::Values(MatchCase{"HundredthNotThousandth", 0, 0, "1/100", 3},
                    MatchCase{"Thousandth", 0, 0, "1/1000", 6}, MatchCase{"Off", 0, 0, "OFF", 0},
                    MatchCase{"TwentyThousandthInEdgePreSelectStays", 1, 0, "1/20000", 5},
                    MatchCase{"TwentyThousandthInSmearlessStays", 6, 0, "1/20000", 5},
                    MatchCase{"ThirtiethOnAnEmptyRowStays", 0, 1, "1/30", 5}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CameraControlPageModelTest, ShutterSpeedMatchingIgnoresLetterCase) {
    CreatePage();
    // Moves the selection to row 2, so that row 0 afterwards is the work of the lower-case text,
    // which goes straight to the model and not through the property.
    Put(dispid::kShutterSpeedStr, std::string("1/60"));
    model_.UpdateShutterSpeed("off");
    EXPECT_EQ(Selected(id::kShutterSpeedList), 0);
}

}  // namespace
}  // namespace k4test
