#include "platform/clock/Tick.h"

#include <windows.h>

namespace platform {

// The system tick of the original: a 32-bit millisecond count that wraps after 49.7
// days. Its resolution is the system timer's (often 10 to 16 ms).
std::uint32_t TickCountMs() noexcept {
    return static_cast<std::uint32_t>(GetTickCount());
}

void SleepMs(std::uint32_t durationMs) noexcept {
    Sleep(static_cast<DWORD>(durationMs));
}

}  // namespace platform
