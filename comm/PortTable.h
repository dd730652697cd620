// The process-wide table of serial ports, indexed by the number n of COMn.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "comm/Exchange.h"
#include "comm/WireTrace.h"
#include "platform/serial/SerialPort.h"

namespace vekk4 {

inline constexpr int kFirstPort = 1;
inline constexpr int kLastPort = 255;

// One record per port. `connected` implies `claimed` and an open `port`. The flags
// are atomic because they are tested before the lock is taken; `port` and
// `lastCompleteTick` are used only under `lock`.
struct PortSlot {
    std::atomic<int> claimed{0};    // an open attempt has taken the record, or it is open
    std::atomic<int> connected{0};  // open, configured, and the camera answered the probe
    std::uint32_t lastCompleteTick = 0;
    platform::serial::SerialPort port;
    std::mutex lock;  // held for the whole of one exchange
};

// The record of COM<portNumber>, or null outside 1..255.
PortSlot* FindSlot(int portNumber) noexcept;

// The real line and clock behind an exchange on an open port, traced when the wire
// trace is on.
class SerialLinkIo final : public LinkIo {
public:
    SerialLinkIo(platform::serial::SerialPort& port, int portNumber) noexcept
        : port_(port),
          portNumber_(portNumber),
          trace_(WireTrace::Get()),
          received_(trace_, portNumber) {}
    bool ReadByte(std::uint8_t& byte) override;
    bool Write(std::string_view bytes) override;
    std::uint32_t NowMs() override;
    void SleepMs(std::uint32_t durationMs) override;

private:
    platform::serial::SerialPort& port_;
    int portNumber_;
    WireTrace* trace_;
    ReceivedRun received_;
};

// Open and close of a record, as the exports VekK4InitComm / VekK4ExitComm.
int OpenPort(int portNumber);
int ClosePort(int portNumber);

}  // namespace vekk4
