/*
 * Implements the tick count and sleep with POSIX clock_gettime and nanosleep.
 */
#include "platform/clock/Tick.h"

#include <cerrno>
#include <ctime>

namespace platform {

std::uint32_t TickCountMs() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, so 4294967296 ms becomes 0, the wrap TicksSince relies on.
    return static_cast<std::uint32_t>(ms);
}

void SleepMs(std::uint32_t durationMs) noexcept {
    timespec remaining{static_cast<time_t>(durationMs / 1000u),
                       static_cast<long>(durationMs % 1000u) * 1000000L};
    // An interrupted nanosleep writes the unslept time back into remaining, so a retry sleeps only
    // the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
