// Millisecond tick counter and sleep: the timing services of the serial link.
#pragma once

#include <cstdint>

namespace platform {

// 32-bit millisecond count of the monotonic clock; it wraps at 2^32, so callers
// take differences modulo 2^32 (unsigned subtraction).
std::uint32_t TickCountMs() noexcept;

// Milliseconds elapsed since `startTick`, correct across the wrap.
inline std::uint32_t TicksSince(std::uint32_t startTick) noexcept {
    return TickCountMs() - startTick;
}

// Pauses the calling thread for `durationMs` milliseconds, resuming after signals.
void SleepMs(std::uint32_t durationMs) noexcept;

}  // namespace platform
