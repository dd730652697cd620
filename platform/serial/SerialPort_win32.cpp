#include "platform/serial/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include <windows.h>

namespace platform::serial {
namespace {

// The read time-outs of the camera link: a one-byte read returns after at most
// 1 ms per byte plus 100 ms; a gap of 2 ms between bytes ends a longer read.
constexpr DWORD kReadIntervalTimeoutMs = 2;
constexpr DWORD kReadTotalTimeoutMultiplierMs = 1;
constexpr DWORD kReadTotalTimeoutConstantMs = 100;

// Why CreateFile failed, as errno: another program holding the port refuses the
// exclusive open with "access denied".
int OpenErrorNumber(DWORD error) noexcept {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EBUSY;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        default:
            return EIO;
    }
}

// 9600 baud, 8 data bits, no parity, one stop bit; every other setting (flow
// control, special characters) keeps the port's value.
bool ApplyLineSettings(HANDLE handle) noexcept {
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!GetCommState(handle, &settings)) return false;
    settings.BaudRate = CBR_9600;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    return SetCommState(handle, &settings) != 0;
}

// The write time-outs keep the port's values. Failures are ignored, as the link
// works (only slower to give up) with the port's own time-outs.
void ApplyReadTimeouts(HANDLE handle) noexcept {
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(handle, &timeouts)) return;
    timeouts.ReadIntervalTimeout = kReadIntervalTimeoutMs;
    timeouts.ReadTotalTimeoutMultiplier = kReadTotalTimeoutMultiplierMs;
    timeouts.ReadTotalTimeoutConstant = kReadTotalTimeoutConstantMs;
    SetCommTimeouts(handle, &timeouts);
}

}  // namespace

std::filesystem::path PortDirectory() {
    return {};
}

std::filesystem::path ResolveComPort(int portNumber) {
    return "\\\\.\\COM" + std::to_string(portNumber);
}

SerialPort::~SerialPort() {
    Close();
}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoPortHandle)) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, kNoPortHandle);
    }
    return *this;
}

OpenStatus SerialPort::Open(int portNumber) {
    return OpenDevice(ResolveComPort(portNumber));
}

OpenStatus SerialPort::OpenDevice(const std::filesystem::path& device) {
    Close();
    // No sharing: the port belongs to this process until it is closed.
    const HANDLE handle = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = OpenErrorNumber(GetLastError());
        return errno == EBUSY ? OpenStatus::kBusy : OpenStatus::kCannotOpen;
    }
    handle_ = handle;
    if (!ApplyLineSettings(handle)) {
        Close();
        errno = EIO;
        return OpenStatus::kCannotConfigure;
    }
    ApplyReadTimeouts(handle);
    return OpenStatus::kOk;
}

bool SerialPort::ReadByte(std::uint8_t& byte) noexcept {
    if (!IsOpen()) return false;
    DWORD count = 0;
    return ReadFile(handle_, &byte, 1, &count, nullptr) && count == 1;
}

bool SerialPort::WriteAll(std::string_view bytes, int /*timeoutMs*/) noexcept {
    if (!IsOpen()) return false;
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
        // No byte written within the port's write time-out ends the write.
        if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr) || written == 0) {
            PurgeComm(handle_, PURGE_TXCLEAR | PURGE_TXABORT);
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

void SerialPort::Close() noexcept {
    if (!IsOpen()) return;
    CloseHandle(handle_);
    handle_ = kNoPortHandle;
}

}  // namespace platform::serial
