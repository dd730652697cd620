/*
 * Opens a POSIX terminal device as the camera's serial port and does its waiting in poll rather
 * than in read or write. A port number is first mapped to a device path; the device is then
 * locked, configured and checked, and each failure after the open closes it again. The descriptor
 * stays non-blocking, so one poll helper, measuring against the tick counter, enforces the time
 * limits. The only state kept between calls is handle_, and reads and writes fail at once while it
 * is negative.
 */
#include "platform/serial/SerialPort.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/clock/Tick.h"

namespace platform::serial {
namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    // Callers therefore see unset and empty as the same thing.
    return value ? value : "";
}

// The bits of the raw line discipline that a Windows port has by nature.
constexpr tcflag_t kClearedLocalFlags = ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN;
// Each of these flags would alter received bytes: ICRNL, for instance, turns 0x0D into 0x0A. IXON
// and IXOFF are not in the mask, so software flow control stays as it was.
constexpr tcflag_t kClearedInputFlags = ICRNL | INLCR | IGNCR | ISTRIP;
constexpr tcflag_t kClearedOutputFlags = OPOST;

void ApplyLineSettings(termios& settings) {
    cfsetispeed(&settings, B9600);
    cfsetospeed(&settings, B9600);
    // CSIZE masks the whole character-size field, so it has to be cleared before CS8 is put in.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_lflag &= ~kClearedLocalFlags;
    settings.c_iflag &= ~kClearedInputFlags;
    settings.c_oflag &= ~kClearedOutputFlags;
    // With both at zero a read returns at once with whatever has arrived, which leaves the time
    // limit to PollFor alone.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
}

// tcsetattr reports success when it applied any part of the request, so the
// settings are read back and compared.
bool LineSettingsTookEffect(const termios& actual) {
    return cfgetispeed(&actual) == B9600 && cfgetospeed(&actual) == B9600 &&
           (actual.c_cflag & (CSIZE | PARENB | CSTOPB | CLOCAL | CREAD)) ==
               (CS8 | CLOCAL | CREAD) &&
           (actual.c_lflag & kClearedLocalFlags) == 0 &&
           (actual.c_iflag & kClearedInputFlags) == 0 &&
           (actual.c_oflag & kClearedOutputFlags) == 0 && actual.c_cc[VMIN] == 0 &&
           actual.c_cc[VTIME] == 0;
}

// Waits for `events` on fd for at most timeoutMs, resuming after signals with the
// time that is left. Returns the revents, or 0 on time-out.
short PollFor(int fd, short events, int timeoutMs) {
    const std::uint32_t start = TickCountMs();
    for (;;) {
        const auto elapsed = static_cast<int>(TicksSince(start));
        // A signal 40 ms into a 101 ms wait leaves 61 ms for the next poll. The result is held at
        // 0 because a negative time-out would make poll wait for ever.
        const int remaining = timeoutMs > elapsed ? timeoutMs - elapsed : 0;
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, remaining);
        if (ready > 0) return entry.revents;
        if (ready == 0) return 0;
        // POLLERR contains neither POLLIN nor POLLOUT, so the callers' mask tests treat a failed
        // poll as "not ready".
        if (errno != EINTR) return POLLERR;
    }
}

}  // namespace

std::filesystem::path PortDirectory() {
    if (const std::string ports = EnvironmentValue("VEKK4_PORTS"); !ports.empty()) return ports;
    std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    if (config.empty()) config = EnvironmentValue("HOME") + "/.config";
    return std::filesystem::path(config) / "VekK4" / "ports";
}

std::filesystem::path ResolveComPort(int portNumber) {
    const std::filesystem::path entry = PortDirectory() / ("COM" + std::to_string(portNumber));
    struct stat info {};
    // lstat looks at the entry itself; stat would follow a dangling link, fail, and let the
    // fallback choose another device.
    if (lstat(entry.c_str(), &info) == 0) return entry;
    if (!EnvironmentValue("VEKK4_PORTS").empty()) return {};  // as PortDirectory reads it
    // Device numbers start at 0, so COM1 becomes /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(portNumber - 1);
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
    const std::filesystem::path device = ResolveComPort(portNumber);
    if (device.empty()) {
        // No system call has failed at this point, so errno is set by hand.
        errno = ENOENT;
        return OpenStatus::kCannotOpen;
    }
    return OpenDevice(device);
}

OpenStatus SerialPort::OpenDevice(const std::filesystem::path& device) {
    Close();
    // O_NONBLOCK: a real port without CLOCAL would otherwise wait for carrier here.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OpenStatus::kCannotOpen;
    // Stored before the checks below so that Close() can release the descriptor on each failure
    // path.
    handle_ = fd;
    if (!isatty(fd)) {
        Close();
        errno = ENOTTY;
        return OpenStatus::kCannotOpen;
    }
    // flock stops other processes, root included; TIOCEXCL alone does not stop root.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Close() makes system calls that may overwrite errno, so the cause is saved first and put
        // back afterwards.
        const int reason = errno;
        Close();
        errno = reason;
        return reason == EWOULDBLOCK ? OpenStatus::kBusy : OpenStatus::kCannotOpen;
    }
    ioctl(fd, TIOCEXCL);  // best effort: some drivers do not support it

    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        Close();
        return OpenStatus::kCannotConfigure;
    }
    ApplyLineSettings(settings);
    termios actual{};
    if (tcsetattr(fd, TCSANOW, &settings) != 0 || tcgetattr(fd, &actual) != 0 ||
        !LineSettingsTookEffect(actual)) {
        const int reason = errno;
        Close();
        errno = reason;
        return OpenStatus::kCannotConfigure;
    }
    return OpenStatus::kOk;
}

bool SerialPort::ReadByte(std::uint8_t& byte) noexcept {
    if (handle_ < 0) return false;
    const short revents = PollFor(handle_, POLLIN, kByteReadTimeoutMs);
    if ((revents & POLLIN) == 0) return false;
    for (;;) {
        // A hang-up can also be reported as readable; read then returns 0, which ends the loop as
        // "no byte".
        const ssize_t count = read(handle_, &byte, 1);
        if (count == 1) return true;
        if (count < 0 && errno == EINTR) continue;
        return false;
    }
}

bool SerialPort::WriteAll(std::string_view bytes, int timeoutMs) noexcept {
    if (handle_ < 0) return false;
    // Taken once for the whole text: with a limit of 500 ms and 120 ms gone, the next wait gets at
    // most 380 ms.
    const std::uint32_t start = TickCountMs();
    while (!bytes.empty()) {
        const ssize_t count = write(handle_, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        const auto elapsed = static_cast<int>(TicksSince(start));
        const bool mayWait = count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (!mayWait || elapsed >= timeoutMs ||
            (PollFor(handle_, POLLOUT, timeoutMs - elapsed) & POLLOUT) == 0) {
            const int reason = errno;
            tcflush(handle_, TCOFLUSH);
            errno = reason;
            return false;
        }
    }
    return true;
}

void SerialPort::Close() noexcept {
    if (handle_ < 0) return;
    // Exclusive mode belongs to the terminal, not to this descriptor, so it is lifted while the
    // descriptor is still valid.
    ioctl(handle_, TIOCNXCL);
    close(handle_);  // also releases the flock
    handle_ = -1;
}

}  // namespace platform::serial
