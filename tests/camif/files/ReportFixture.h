// A recording CCamIf and a simulated camera that holds distinct values in its current
// settings and in each of its four settings areas, for the camera data report.
#pragma once

#include <string>
#include <vector>

#include "sim/CameraModel.h"
#include "tests/camif/exchange/CamIfFixture.h"
#include "tests/camif/files/FilesTestSupport.h"

namespace k4test {

using Lines = std::vector<std::string>;

// The values of report column `column` (0 the current settings, 1..4 the areas 0..3);
// tests/data/report-*.txt were laid out by hand from these formulas.
inline void SetColumnValues(k4sim::Settings& settings, int column) {
    const int odd = column % 2;
    const int even = (column + 1) % 2;
    settings.Set(VEKK4_CMD_SHUTTER_MODE, odd);
    settings.Set(VEKK4_CMD_SHUTTER_SPEED, 3 + 2 * column);
    settings.Set(VEKK4_CMD_PROGRAMMABLE_EXPOSURE, 100 * column + 7);
    settings.Set(VEKK4_CMD_PARTIAL_SCAN, column % 4);
    settings.Set(VEKK4_CMD_BINNING, (column + 1) % 4);
    settings.Set(VEKK4_CMD_TRIGGER_TYPE, column + 1);
    settings.Set(VEKK4_CMD_HD_SYNCHRONOUS, odd);
    settings.Set(VEKK4_CMD_SYNC_SIGNAL_OUTPUT, even);
    settings.Set(VEKK4_CMD_PIXEL_CLOCK_OUT, odd);
    settings.Set(VEKK4_CMD_EEN_WEN, even);
    settings.Set(VEKK4_CMD_TRIGGER_POLARITY, odd);
    settings.Set(VEKK4_CMD_WEN_POLARITY, even);
    settings.Set(VEKK4_CMD_GAIN_CONTROL, odd);
    settings.Set(VEKK4_CMD_AGC_LEVEL, 120 + column);
    settings.Set(VEKK4_CMD_MANUAL_GAIN_LEVEL, 60 + column);
    settings.Set(VEKK4_CMD_REAR_POT_SELECT, even);
    settings.Set(VEKK4_CMD_BLACK_LEVEL, 30 + column);
    settings.Set(VEKK4_CMD_WHITE_CLIP, 200 + column);
    settings.Set(VEKK4_CMD_GAMMA, odd);
}

// What the control holds: different in every setting from what user area 3 (the
// last area the report loads) holds.
inline SettingValues ControlValues() {
    SettingValues values{};
    const auto set = [&](CameraSetting setting, int value) {
        values[static_cast<std::size_t>(setting)] = value;
    };
    using S = CameraSetting;
    set(S::kShutterMode, 1);
    set(S::kShutterSpeed, 14);
    set(S::kProgrammableExposure, 999);
    set(S::kPartialScan, 2);
    set(S::kBinning, 3);
    set(S::kTriggerType, 6);
    set(S::kHDSynchronous, 1);
    set(S::kSyncSignalOutput, 0);
    set(S::kPixelClockOut, 1);
    set(S::kEENWEN, 0);
    set(S::kTriggerPolarity, 1);
    set(S::kWENPolarity, 0);
    set(S::kGainControl, 1);
    set(S::kAGCLevel, 99);
    set(S::kManualGainLevel, 88);
    set(S::kRearPotSelect, 0);
    set(S::kBlackLevel, 77);
    set(S::kWhiteClip, 177);
    set(S::kGamma, 1);
    return values;
}

// The queries of one column, in the order the report reads them.
inline Lines ColumnQueries(std::size_t count = 19) {
    const Lines all{"SM?\r\n", "SH?\r\n", "PE?\r\n", "SC?\r\n", "BI?\r\n", "TR?\r\n", "HC?\r\n",
                    "SO?\r\n", "PC?\r\n", "EW?\r\n", "TP?\r\n", "WP?\r\n", "AS?\r\n", "AG?\r\n",
                    "GA?\r\n", "SU?\r\n", "RP?\r\n", "WC?\r\n", "GS?\r\n"};
    return Lines(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
}

// The set lines of WriteAll for `values` (no user ID: the control holds none).
inline Lines WriteAllLines(const SettingValues& values) {
    using S = CameraSetting;
    Lines lines;
    for (const S setting :
         {S::kWENPolarity, S::kBinning, S::kTriggerPolarity, S::kPartialScan, S::kTriggerType,
          S::kWhiteClip, S::kBlackLevel, S::kManualGainLevel, S::kEENWEN, S::kAGCLevel,
          S::kGainControl, S::kGamma, S::kProgrammableExposure, S::kRearPotSelect, S::kShutterMode,
          S::kShutterSpeed, S::kHDSynchronous, S::kSyncSignalOutput, S::kPixelClockOut}) {
        lines.push_back(std::string(VekK4CommandMnemonic(AccessOf(setting).command)) + "=" +
                        std::to_string(values[static_cast<std::size_t>(setting)]) + "\r\n");
    }
    return lines;
}

inline Lines operator+(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class ReportTest : public CamIfTest {
protected:
    // Identity, power-up area 2 and distinct values in all five columns; the control
    // holds ControlValues() and is connected.
    void PrepareCamera(int firmwareVersion) {
        UpdateCamera([&](k4sim::CameraModel& model) {
            model.SetIdentity({firmwareVersion, "K4-0012345", "RM-K4CL-SIM"});
            model.SetUserId("Inspection line 3");
            model.SetPowerUpArea(2);
            SetColumnValues(model.Current(), 0);
            for (int area = 0; area < k4sim::kAreaCount; ++area) {
                SetColumnValues(model.Area(area), area + 1);
            }
        });
        Assign(*cam_, ControlValues());
        ConnectCamera(1);
    }
    SettingValues CameraCurrentValues() {
        const k4sim::Settings current = camera().Model().Current();
        SettingValues values{};
        for (const SettingAccess& access : kSettingAccess) {
            values[static_cast<std::size_t>(access.setting)] = current.Get(access.command);
        }
        return values;
    }
    std::filesystem::path ReportPath() const { return env_.root() / "report.txt"; }
};

}  // namespace k4test
