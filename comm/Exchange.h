// The exchanges every export is built on: drain, reply line, set and query.
// They run over LinkIo so that tests can drive them with a fake line and clock, and
// return the library's result codes (VekK4Result).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "comm/VekK4Comm.h"

namespace vekk4 {

// Timing of the protocol, in milliseconds of the tick counter.
inline constexpr std::uint32_t kReplyTimeoutMs = 1000;  // per reply line
inline constexpr std::uint32_t kSetSpacingMs = 100;     // after the last "COMPLETE"
inline constexpr std::uint32_t kWriteTimeoutMs = 1000;  // flow control or a gone device
// Bounds that keep a chattering line or a repeating echo from hanging the caller.
inline constexpr std::uint32_t kDrainLimitMs = 1000;
inline constexpr std::uint32_t kEchoSkipLimitMs = 3000;

// What an exchange needs of the serial line and the clock.
class LinkIo {
public:
    virtual ~LinkIo() = default;
    // One byte, waiting up to the port's read time-out (about 101 ms); false: none came.
    virtual bool ReadByte(std::uint8_t& byte) = 0;
    // The whole line, within kWriteTimeoutMs; false when it could not be written.
    virtual bool Write(std::string_view bytes) = 0;
    virtual std::uint32_t NowMs() = 0;
    virtual void SleepMs(std::uint32_t durationMs) = 0;
};

enum class ReplyStatus { kLine, kTimeout, kOverflow };

// Discards pending input until a read returns no byte (so at least one read
// time-out), or until kDrainLimitMs have passed.
void DrainInput(LinkIo& io);

// Reads one reply line, skipping query echoes; each echo restarts the time-out.
ReplyStatus ReadReplyLine(LinkIo& io, std::string& line, std::uint32_t timeoutMs = kReplyTimeoutMs);

// Drain, wait for the set spacing, write, skip a set echo, expect "COMPLETE".
// lastCompleteTick is the port's; it is updated on success.
int SendSetCommand(LinkIo& io, std::uint32_t& lastCompleteTick, std::string_view commandLine);

// Drain, write the query line, read the answer and extract its value text.
int QueryValue(LinkIo& io, std::string_view queryLine, std::string& valueText);

}  // namespace vekk4
