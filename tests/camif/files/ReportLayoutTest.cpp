// The pure part of the camera data report: the cell format, value texts and the
// assembly of rows.
#include <string>

#include <gtest/gtest.h>

#include "camif/ReportLayout.h"

namespace {

namespace rp = camif::report;

// Cells are filled with spaces up to 23 characters and are not cut beyond that: a 22-character
// text gains one space, 23 gains none, and 30 stays 30. A longer text therefore pushes what
// follows it in its row to the right instead of losing characters.
TEST(ReportCellTest, TextsArePaddedToTwentyThreeOrKeptWhole) {
    const struct {
        std::string text;
        std::string cell;
    } cases[] = {
        {"", std::string(23, ' ')},
        {"Shutter Mode", "Shutter Mode" + std::string(11, ' ')},
        {"Programmable Exposure", "Programmable Exposure  "},
        {std::string(22, 'a'), std::string(22, 'a') + " "},
        {std::string(23, 'b'), std::string(23, 'b')},
        {std::string(30, 'c'), std::string(30, 'c')},
    };
    for (const auto& [text, cell] : cases) {
        SCOPED_TRACE(std::to_string(text.size()) + " characters");
        EXPECT_EQ(rp::FormatCell(text), cell);
    }
}

// A null table means the setting is a plain number and is printed as it is, negative or not. With
// a table the value is an index, and one outside it is printed as a question mark and the number:
// the shutter speeds end at index 15, so 16 gives "?16".
TEST(ReportCellTest, ValueTextsWithAndWithoutListedValues) {
    const struct {
        const camif::OptionTable* options;
        int value;
        std::string text;
    } cases[] = {
        {nullptr, 0, "0"},
        {nullptr, 1023, "1023"},
        {nullptr, -5, "-5"},
        {&rp::kShutterModeOptions, 1, "Programmable Exposure"},
        {&rp::kShutterModeOptions, 7, "?7"},
        {&rp::kGammaOptions, -1, "?-1"},
        {&camif::kShutterSpeedOptions, 15, "1/200000"},
        {&camif::kShutterSpeedOptions, 16, "?16"},
        {&camif::kTriggerTypeOptions, 6, "Smearless"},
        {&rp::kPowerUpAreaOptions, 2, "User Area 2"},
        {&rp::kPowerUpAreaOptions, 4, "?4"},
    };
    for (const auto& [options, value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rp::ValueText(options, value), text);
    }
}

// Each cell is appended to the row named by its index, whatever order the calls come in: row 0
// receives "Normal", then row 1 is filled, then row 0 receives "?7" as its second value.
TEST(ReportTextTest, RowsCutShortStillEndTheirLine) {
    rp::ReportText report;
    report.AddIdentityRow("Model Name", "RM-K4");
    report.AddIdentityRow("Firmware Version", std::string(25, '9'));
    report.AddParameterCell(0, "Normal");
    report.AddParameterCell(1, rp::kNoAnswer);
    report.AddParameterCell(0, "?7");

    // The heading row has no parameter name, so its first cell is 23 spaces, which keeps the
    // column titles above their values.
    const std::string blank(23, ' ');
    std::string expected =
        "Model Name             ,RM-K4                  \r\n"
        "Firmware Version       ," +
        std::string(25, '9') + "\r\n" + blank +
        ",Current Settings       ,Factory Settings       ,User Area 1            "
        ",User Area 2            ,User Area 3            \r\n"
        "Shutter Mode           ,Normal                 ,?7                     \r\n"
        "Shutter Speed          ,(no answer)            \r\n";
    const std::string text = report.Text();
    ASSERT_GT(text.size(), expected.size());
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    // Rows that received no cell are still printed, with their padded name, no comma and a line
    // end, so the report lists every parameter even when reading stopped early.
    EXPECT_EQ(text.substr(expected.size()),
              "Programmable Exposure  \r\nPartial Scan           \r\nBinning                \r\n"
              "Trigger Mode           \r\nHD Sync Accumulation   \r\nSync Signal Output     \r\n"
              "Pixel Clock Out        \r\nEEN/WEN                \r\nTrigger Polarity       \r\n"
              "WEN Polarity           \r\nGain Control           \r\nAGC Level              \r\n"
              "Manual Gain Level      \r\nRear Potentiometer     \r\nBlack Level            \r\n"
              "White Clip Level       \r\nGamma                  \r\n");
}

}  // namespace
