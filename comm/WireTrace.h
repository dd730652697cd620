// The wire trace: with VEKK4_TRACE=FILE set when the library first exchanges, every
// line sent to a camera and every byte received from one is appended to FILE, one
// entry a line:
//
//   <monotonic ms>.<µs> COM<n> send <bytes>
//   <monotonic ms>.<µs> COM<n> recv <bytes>
//
// Bytes are escaped as in C ("\r", "\n", "\\", "\x07"; bytes beyond ASCII too), so an entry is one
// line whatever the camera sends. Received bytes are gathered into one entry per run (up to a line
// feed, a pause of the line or the next write), stamped with the time of its first byte. Each entry
// is one write of an O_APPEND descriptor, so entries of several threads or processes never mix.
// Without VEKK4_TRACE the trace costs one test of a pointer per byte.
//
// The trace goes only into a regular file, opened by the rules of every file of the system
// (platform::OpenForAppending: no FIFO or device, no link planted by another user). When an
// entry cannot be written whole (a full disk, the file-size limit), the library says so once on
// standard error and the trace stops; the exchanges go on.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vekk4 {

class WireTrace {
public:
    // The process's trace, or null when VEKK4_TRACE was not set (or the file could
    // not be opened: the library then says so once on standard error and goes on).
    static WireTrace* Get() noexcept;

    // Traces into the open file `fd`, named `name` in the notice of a failed write.
    explicit WireTrace(int fd, std::string name = {}) noexcept : fd_(fd), name_(std::move(name)) {}

    // Opens the trace file `path` as Get does: the descriptor, or -1 after saying why on
    // standard error.
    static int OpenFile(const char* path) noexcept;

    void Sent(int portNumber, std::string_view bytes) noexcept;
    void Received(int portNumber, std::string_view bytes, std::uint64_t firstByteMicros) noexcept;

    // Microseconds of the monotonic clock.
    static std::uint64_t NowMicros() noexcept;
    // One entry without its line feed, as Sent and Received write it.
    static std::string FormatEntry(std::uint64_t micros, int portNumber, std::string_view direction,
                                   std::string_view bytes);

private:
    void Write(std::uint64_t micros, int portNumber, std::string_view direction,
               std::string_view bytes) noexcept;
    void StopAfter(int reason) noexcept;

    int fd_;
    std::string name_;
    std::atomic<bool> failed_{false};
};

// Gathers the bytes of one port's reads into runs for the trace.
class ReceivedRun {
public:
    ReceivedRun(WireTrace* trace, int portNumber) noexcept : trace_(trace), port_(portNumber) {}
    ~ReceivedRun() { Flush(); }
    ReceivedRun(const ReceivedRun&) = delete;
    ReceivedRun& operator=(const ReceivedRun&) = delete;

    void Add(std::uint8_t byte);
    void Flush() noexcept;

private:
    WireTrace* trace_;
    int port_;
    std::string bytes_;
    std::uint64_t firstMicros_ = 0;
};

}  // namespace vekk4
