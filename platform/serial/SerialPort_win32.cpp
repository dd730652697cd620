#include "platform/serial/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <windows.h>

namespace platform::serial {
namespace {

// The read time-outs of the camera link: a one-byte read returns after at most
// kByteReadTimeoutMs (1 ms per byte plus the rest as a constant); a gap of 2 ms
// between bytes ends a longer read.
constexpr DWORD kReadIntervalTimeoutMs = 2;
constexpr DWORD kReadTotalTimeoutMultiplierMs = 1;
constexpr DWORD kReadTotalTimeoutConstantMs =
    SerialPort::kByteReadTimeoutMs - kReadTotalTimeoutMultiplierMs;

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

// Without read time-outs a read waits for ever, so a port that refuses them is
// unusable. The write time-outs are set by each write (see ApplyWriteTimeout).
bool ApplyReadTimeouts(HANDLE handle) noexcept {
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(handle, &timeouts)) return false;
    timeouts.ReadIntervalTimeout = kReadIntervalTimeoutMs;
    timeouts.ReadTotalTimeoutMultiplier = kReadTotalTimeoutMultiplierMs;
    timeouts.ReadTotalTimeoutConstant = kReadTotalTimeoutConstantMs;
    return SetCommTimeouts(handle, &timeouts) != 0;
}

// One WriteFile call gives up after `timeoutMs` in all, whatever its length: with
// zero write time-outs (the default) a port held back by flow control never returns.
// Zero would mean "no time-out", so the shortest is 1 ms.
bool ApplyWriteTimeout(HANDLE handle, int timeoutMs) noexcept {
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(handle, &timeouts)) return false;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(std::max(timeoutMs, 1));
    return SetCommTimeouts(handle, &timeouts) != 0;
}

}  // namespace

std::filesystem::path PortDirectory() {
    return {};
}

std::filesystem::path ResolveComPort(int portNumber) {
    return "\\\\.\\COM" + std::to_string(portNumber);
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
    if (!ApplyLineSettings(handle) || !ApplyReadTimeouts(handle)) {
        Close();
        errno = EIO;
        return OpenStatus::kCannotConfigure;
    }
    return OpenStatus::kOk;
}

bool SerialPort::ReadByte(std::uint8_t& byte) noexcept {
    if (!IsOpen()) return false;
    DWORD count = 0;
    return ReadFile(handle_, &byte, 1, &count, nullptr) && count == 1;
}

bool SerialPort::WriteAll(std::string_view bytes, int timeoutMs) noexcept {
    if (!IsOpen()) return false;
    if (!ApplyWriteTimeout(handle_, timeoutMs)) {
        errno = EIO;
        return false;
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
        // A short write means the time-out ran out before every byte was sent.
        if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr) || written < chunk) {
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
