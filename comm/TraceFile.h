// The file of the wire trace, opened for appending: one file per platform.
#pragma once

#include <cstdint>
#include <string_view>

namespace vekk4 {

// A file descriptor (POSIX) or a HANDLE (Windows), as an integer.
using TraceFile = std::intptr_t;
inline constexpr TraceFile kNoTraceFile = -1;

// Opens or creates `path` for appending; kNoTraceFile with errno set on failure.
TraceFile OpenTraceFile(const char* path) noexcept;

// Appends `entry` at the end of the file in one write, so that the entries of several
// processes never mix. Failures are not reported: the trace must not change an exchange.
void AppendToTraceFile(TraceFile file, std::string_view entry) noexcept;

}  // namespace vekk4
