// CCamIf's camera data report: the camera's identity and, for every parameter,
// the value in the current settings and in each settings area. The camera
// answers only from its current settings, so each area is loaded in turn;
// WriteAll restores the control's values afterwards. The layout lives in
// ReportLayout.h.
//
// The report's own queries go straight to the library: they leave the command
// log, the status flags and the parameter set alone.
#include <exception>
#include <filesystem>
#include <string>

#include "camif/CCamIf.h"
#include "camif/IdentityText.h"
#include "camif/ReportLayout.h"
#include "comm/VekK4Comm.h"
#include "platform/file/FileContent.h"

namespace rp = camif::report;

namespace {

// An identity row: its label and the library call that reads its text.
struct IdentityTextRow {
    std::string_view label;
    const camif::IdentityTextQuery& query;
};

constexpr IdentityTextRow kIdentityTextRows[] = {
    {rp::kModelNameLabel, camif::kModelNameQuery},
    {rp::kCameraIdLabel, camif::kCameraIdQuery},
    {rp::kUserIdLabel, camif::kUserIdQuery},
};

// Each Add... function adds the rows or cells of its reads, a failed read's
// cell included, and returns the status of its last read.

int AddTextRow(rp::ReportText& report, const IdentityTextRow& row, int port) {
    std::string text;
    const int status = camif::QueryIdentityText(row.query, port, text);
    report.AddIdentityRow(row.label, status == 0 ? std::string_view(text) : rp::kNoAnswer);
    return status;
}

int AddNumberRow(rp::ReportText& report, std::string_view label, CameraCommand command,
                 const camif::OptionTable* options, int port) {
    int value = 0;
    const int status = VekK4GetCameraData(port, command, &value);
    report.AddIdentityRow(label,
                          status == 0 ? rp::ValueText(options, value) : std::string(rp::kNoAnswer));
    return status;
}

// The identity rows, up to the first read that fails.
int AddIdentityRows(rp::ReportText& report, int port, bool hasIdentityTexts) {
    if (hasIdentityTexts) {
        for (const IdentityTextRow& row : kIdentityTextRows) {
            const int status = AddTextRow(report, row, port);
            if (status != 0) return status;
        }
    } else {
        report.AddIdentityRow(rp::kModelNameLabel, rp::kModelNameWithoutIdentity);
    }
    const int status =
        AddNumberRow(report, rp::kFirmwareVersionLabel, VEKK4_CMD_FIRMWARE_VERSION, nullptr, port);
    if (status != 0) return status;
    return AddNumberRow(report, rp::kPowerUpSettingsLabel, VEKK4_CMD_EEPROM_CURRENT_AREA,
                        &rp::kPowerUpAreaOptions, port);
}

// One column in read order, up to the first read that fails.
int AddColumn(rp::ReportText& report, int port) {
    for (const std::size_t position : rp::kReadOrder) {
        const rp::ParameterRow& row = rp::kParameterRows[position];
        int value = 0;
        const int status = VekK4GetCameraData(port, row.command, &value);
        report.AddParameterCell(
            position, status == 0 ? rp::ValueText(row.options, value) : std::string(rp::kNoAnswer));
        if (status != 0) return status;
    }
    return 0;
}

// The current settings, read only when `status` (of the identity rows) is 0,
// then every settings area after its load command. Each load's status replaces
// the one before, so a failed column does not keep the next one from being
// read.
int AddColumns(rp::ReportText& report, int port, int status) {
    for (std::size_t column = 0; column < rp::kColumnCount; ++column) {
        if (column > 0) {
            const int area = static_cast<int>(column) - 1;
            status = VekK4SendCameraData(port, VEKK4_CMD_LOAD_SETTINGS, area);
        }
        if (status == 0) status = AddColumn(report, port);
    }
    return status;
}

}  // namespace

int CCamIf::WriteCameraDataReport(const std::string& path) {
    if (!Online) return VEKK4_NOT_CONNECTED;
    ReadFirmwareVersion();
    // The read failed and its probe ended the connection: there is nothing to
    // report.
    if (!Online) return VEKK4_NOT_CONNECTED;
    const std::filesystem::path file(path);
    // Fails before the camera's settings are touched.
    platform::CheckCanReplace(file);

    int status = 0;
    std::exception_ptr failure;
    try {
        rp::ReportText report;
        status = AddIdentityRows(report, ComPort, HasIdentityTexts());
        status = AddColumns(report, ComPort, status);
        // Atomic, so a failure leaves the old file as it was.
        platform::ReplaceFileContent(file, report.Text());
    } catch (...) {
        // The camera holds the last area loaded: restore it first, report
        // afterwards.
        failure = std::current_exception();
    }

    const int restored = WriteAll();
    if (restored != 0) {
        // The camera no longer holds what the control shows.
        if (Synchronized) OnSynchronizedStatusChanged(0);
        if (status == 0) status = restored;
    }
    if (failure) std::rethrow_exception(failure);
    return status;
}
