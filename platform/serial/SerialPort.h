// Serial ports for the camera link: COMn resolution, exclusive non-blocking open,
// the camera's line settings, and byte reads with the time-outs of the original
// Windows port (a one-byte read waits at most 101 ms).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform::serial {

// The operating system's handle of an open port.
#if defined(_WIN32)
using NativePortHandle = void*;  // a HANDLE; null while closed
inline constexpr NativePortHandle kNoPortHandle = nullptr;
#else
using NativePortHandle = int;  // a file descriptor; -1 while closed
inline constexpr NativePortHandle kNoPortHandle = -1;
#endif

// Linux: $VEKK4_PORTS when set, else ${XDG_CONFIG_HOME:-$HOME/.config}/VekK4/ports.
// Windows has no port directory: the result is empty there.
std::filesystem::path PortDirectory();

// The device of COM<portNumber>. Windows: \\.\COM<n>, the device-path form that
// also reaches COM10 and above. Linux: the entry "COM<n>" of the port directory when one
// exists (a dangling link counts and then fails to open), otherwise /dev/ttyS<n-1>.
// While VEKK4_PORTS is set there is no fallback and the result is empty.
std::filesystem::path ResolveComPort(int portNumber);

enum class OpenStatus {
    kOk,
    kCannotOpen,       // no such device, no access, or not a terminal
    kBusy,             // another process holds the port
    kCannotConfigure,  // the line settings (Windows: or read time-outs) could not be
                       // read, applied or verified
};

class SerialPort {
public:
    // Read time-out of a one-byte read: 1 ms per byte plus a 100 ms constant.
    static constexpr int kByteReadTimeoutMs = 101;

    SerialPort() noexcept = default;
    ~SerialPort();
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens COM<portNumber> exclusively and applies 9600 baud, 8N1 (Linux: with
    // CLOCAL|CREAD and a raw line discipline); flow control stays as the port had it.
    // errno tells why a failure happened.
    OpenStatus Open(int portNumber);
    OpenStatus OpenDevice(const std::filesystem::path& device);

    bool IsOpen() const noexcept { return handle_ != kNoPortHandle; }
    NativePortHandle NativeHandle() const noexcept { return handle_; }

    // Reads one byte, waiting up to kByteReadTimeoutMs. False when no byte came in
    // time or the device failed (hung up, gone): both count as "no byte".
    bool ReadByte(std::uint8_t& byte) noexcept;

    // Writes every byte within timeoutMs (Windows: the port's write time-out is set to
    // it). On failure (time-out, device gone) the unsent rest is discarded so that it
    // cannot merge into the next line.
    bool WriteAll(std::string_view bytes, int timeoutMs) noexcept;

    void Close() noexcept;

private:
    NativePortHandle handle_ = kNoPortHandle;
};

}  // namespace platform::serial
