#include "platform/serial/PortDiagnosis.h"

#include <string>

#include <windows.h>

#include "platform/serial/SerialPort.h"

namespace platform::serial {
namespace {

// Whether Windows knows the device COM<portNumber>, asked of the DOS device names, so
// that the port is not opened (which could toggle its modem lines).
bool ComDeviceExists(int portNumber) {
    const std::wstring name = L"COM" + std::to_wstring(portNumber);
    wchar_t target[MAX_PATH];
    return QueryDosDeviceW(name.c_str(), target, MAX_PATH) != 0;
}

}  // namespace

// Windows tells who holds a serial port only to the one who opens it (ERROR_ACCESS_DENIED),
// so no holders are found here.
PortHolders FindPortHolders(const std::filesystem::path&) {
    return {};
}

PortDiagnosis DiagnosePort(int portNumber) {
    PortDiagnosis diagnosis;
    diagnosis.device = ResolveComPort(portNumber);
    if (!ComDeviceExists(portNumber)) diagnosis.problem = PortProblem::kNoDevice;
    return diagnosis;
}

std::string DescribePortDiagnosis(int portNumber, const PortDiagnosis& diagnosis) {
    const std::string port = "COM" + std::to_string(portNumber);
    if (diagnosis.problem == PortProblem::kNoDevice) return port + ": no such device.";
    // A port that exists but could not be used: held by another program, or no camera.
    return "No camera answered on " + port + ", or another program holds it.";
}

}  // namespace platform::serial
