// The camera data report as data and text: its rows with their labels, commands
// and value texts, the order in which a column is read, the cell format and the
// assembly of the rows. Pure: CameraDataReport.cpp asks the camera and writes
// the file.
//
// A cell is a text padded with blanks to kCellWidth characters (a longer text
// is kept whole); the cells of a row are joined by commas without blanks, and
// every row ends with CR LF.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "camif/OptionTables.h"
#include "comm/VekK4Comm.h"

namespace camif::report {

inline constexpr std::size_t kCellWidth = 23;

// The value cell of a read that failed, in identity rows and parameter rows
// alike.
inline constexpr std::string_view kNoAnswer = "(no answer)";

// The identity rows, in file order. Camera ID and user ID exist on cameras with
// identity texts only; older cameras report the fixed model name.
inline constexpr std::string_view kModelNameLabel = "Model Name";
inline constexpr std::string_view kCameraIdLabel = "Camera ID";
inline constexpr std::string_view kUserIdLabel = "User ID";
inline constexpr std::string_view kFirmwareVersionLabel = "Firmware Version";
inline constexpr std::string_view kPowerUpSettingsLabel = "Power Up Settings";
inline constexpr std::string_view kModelNameWithoutIdentity = "RM-K4";

// The power-up area as the camera answers it (0 factory, 1..3 user areas).
inline constexpr std::array<std::string_view, 4> kAreaTexts{"Factory Settings", "User Area 1",
                                                            "User Area 2", "User Area 3"};
inline constexpr OptionTable kPowerUpAreaOptions{kAreaTexts};

// The columns: the camera's current settings, then its four settings areas in
// the order they are loaded (column k holds area k - 1).
inline constexpr std::size_t kColumnCount = 5;
inline constexpr std::array<std::string_view, kColumnCount> kColumnHeaders{
    "Current Settings", "Factory Settings", "User Area 1", "User Area 2", "User Area 3"};

// The texts of the two-state settings, for the values 0 and 1.
inline constexpr std::array<std::string_view, 2> kShutterModeTexts{"Normal",
                                                                   "Programmable Exposure"};
inline constexpr std::array<std::string_view, 2> kSyncAsyncTexts{"Sync", "Async"};
inline constexpr std::array<std::string_view, 2> kOutputTexts{"OFF", "ON"};
inline constexpr std::array<std::string_view, 2> kEenWenTexts{"EEN", "WEN"};
inline constexpr std::array<std::string_view, 2> kPolarityTexts{"Active Low", "Active High"};
inline constexpr std::array<std::string_view, 2> kGainControlTexts{"Off(Manual)", "On(Auto)"};
inline constexpr std::array<std::string_view, 2> kSwitchTexts{"Off", "On"};
inline constexpr std::array<std::string_view, 2> kGammaTexts{"1.0", "0.45"};

inline constexpr OptionTable kShutterModeOptions{kShutterModeTexts};
inline constexpr OptionTable kSyncAsyncOptions{kSyncAsyncTexts};
inline constexpr OptionTable kOutputOptions{kOutputTexts};
inline constexpr OptionTable kEenWenOptions{kEenWenTexts};
inline constexpr OptionTable kPolarityOptions{kPolarityTexts};
inline constexpr OptionTable kGainControlOptions{kGainControlTexts};
inline constexpr OptionTable kSwitchOptions{kSwitchTexts};
inline constexpr OptionTable kGammaOptions{kGammaTexts};

// One parameter row: its label, the command that queries it and the texts of
// its values (null: the value is shown as a decimal number).
struct ParameterRow {
    std::string_view label;
    CameraCommand command;
    const OptionTable* options;
};

inline constexpr std::size_t kParameterRowCount = 19;

// The parameter rows in file order.
inline constexpr std::array<ParameterRow, kParameterRowCount> kParameterRows{{
    {"Shutter Mode", VEKK4_CMD_SHUTTER_MODE, &kShutterModeOptions},
    {"Shutter Speed", VEKK4_CMD_SHUTTER_SPEED, &kShutterSpeedOptions},
    {"Programmable Exposure", VEKK4_CMD_PROGRAMMABLE_EXPOSURE, nullptr},
    {"Partial Scan", VEKK4_CMD_PARTIAL_SCAN, &kPartialScanOptions},
    {"Binning", VEKK4_CMD_BINNING, &kBinningOptions},
    {"Trigger Mode", VEKK4_CMD_TRIGGER_TYPE, &kTriggerTypeOptions},
    {"HD Sync Accumulation", VEKK4_CMD_HD_SYNCHRONOUS, &kSyncAsyncOptions},
    {"Sync Signal Output", VEKK4_CMD_SYNC_SIGNAL_OUTPUT, &kOutputOptions},
    {"Pixel Clock Out", VEKK4_CMD_PIXEL_CLOCK_OUT, &kOutputOptions},
    {"EEN/WEN", VEKK4_CMD_EEN_WEN, &kEenWenOptions},
    {"Trigger Polarity", VEKK4_CMD_TRIGGER_POLARITY, &kPolarityOptions},
    {"WEN Polarity", VEKK4_CMD_WEN_POLARITY, &kPolarityOptions},
    {"Gain Control", VEKK4_CMD_GAIN_CONTROL, &kGainControlOptions},
    {"AGC Level", VEKK4_CMD_AGC_LEVEL, nullptr},
    {"Manual Gain Level", VEKK4_CMD_MANUAL_GAIN_LEVEL, nullptr},
    {"Rear Potentiometer", VEKK4_CMD_REAR_POT_SELECT, &kSwitchOptions},
    {"Black Level", VEKK4_CMD_BLACK_LEVEL, nullptr},
    {"White Clip Level", VEKK4_CMD_WHITE_CLIP, nullptr},
    {"Gamma", VEKK4_CMD_GAMMA, &kGammaOptions},
}};

// The order in which a column is read, as positions in kParameterRows: file
// order, except that Black Level is read before Rear Potentiometer. It decides
// which cells a failed read leaves out.
inline constexpr std::array<std::size_t, kParameterRowCount> kReadOrder{
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 15, 17, 18};

// `text` padded with blanks to kCellWidth; a text of kCellWidth or more stays
// whole.
std::string FormatCell(std::string_view text);

// The text of a value: its option text, or "?" and the number when `options`
// has no text for it; the number itself when there are no options.
std::string ValueText(const OptionTable* options, int value);

// The report's text, built row by row as the answers come in.
class ReportText {
public:
    // The parameter rows start with their label cells.
    ReportText();

    // Adds an identity row: the label cell and one value cell.
    void AddIdentityRow(std::string_view label, std::string_view valueText);
    // Appends a value cell to the parameter row at `row` (a position in
    // kParameterRows).
    void AddParameterCell(std::size_t row, std::string_view valueText);

    // The identity rows, the column header row and the parameter rows, each
    // ending with CR LF. Rows that failures cut short simply have fewer cells.
    std::string Text() const;

private:
    std::string identityRows_;
    std::array<std::string, kParameterRowCount> parameterRows_;
};

}  // namespace camif::report
