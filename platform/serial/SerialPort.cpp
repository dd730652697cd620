// The ownership of a port's handle, the same on every system; the _posix and _win32
// files open, configure, read, write and close it.
#include "platform/serial/SerialPort.h"

#include <utility>

namespace platform::serial {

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

}  // namespace platform::serial
