#include "comm/WireTrace.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/automation/TextEscape.h"
#include "platform/file/FileContent.h"

namespace vekk4 {
namespace {

WireTrace* OpenFromEnvironment() noexcept {
    const char* path = std::getenv("VEKK4_TRACE");
    if (path == nullptr || *path == '\0') return nullptr;
    const int fd = WireTrace::OpenFile(path);
    if (fd < 0) return nullptr;
    static WireTrace trace(fd, path);  // lives, and keeps its descriptor, for the process
    return &trace;
}

}  // namespace

WireTrace* WireTrace::Get() noexcept {
    static WireTrace* const trace = OpenFromEnvironment();
    return trace;
}

int WireTrace::OpenFile(const char* path) noexcept {
    try {
        return platform::OpenForAppending(path);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "VekK4Comm: no wire trace: %s\n", error.what());
    }
    return -1;
}

std::uint64_t WireTrace::NowMicros() noexcept {
    // The monotonic clock (CLOCK_MONOTONIC on Linux, the performance counter on Windows).
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

std::string WireTrace::FormatEntry(std::uint64_t micros, int portNumber, std::string_view direction,
                                   std::string_view bytes) {
    char head[64];
    std::snprintf(head, sizeof head, "%" PRIu64 ".%03" PRIu64 " COM%d ", micros / 1000,
                  micros % 1000, portNumber);
    std::string entry = head;
    entry.append(direction);
    entry += ' ';
    // Control characters as C escapes, and bytes beyond ASCII too, so that a trace is
    // plain ASCII whatever the line carried.
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            automation::AppendCEscaped(entry, std::string_view(&c, 1));
        } else {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            entry += code;
        }
    }
    return entry;
}

void WireTrace::Sent(int portNumber, std::string_view bytes) noexcept {
    Write(NowMicros(), portNumber, "send", bytes);
}

void WireTrace::Received(int portNumber, std::string_view bytes,
                         std::uint64_t firstByteMicros) noexcept {
    Write(firstByteMicros, portNumber, "recv", bytes);
}

void WireTrace::Write(std::uint64_t micros, int portNumber, std::string_view direction,
                      std::string_view bytes) noexcept {
    if (failed_.load(std::memory_order_relaxed)) return;
    try {
        const std::string entry = FormatEntry(micros, portNumber, direction, bytes) + '\n';
        // One write per entry: appends of several writers do not interleave within it.
        // A failed trace write must not change the exchange: the trace stops instead.
        if (const int reason = platform::AppendWhole(fd_, entry)) StopAfter(reason);
    } catch (...) {
        // Out of memory: the entry is lost, the exchange goes on.
    }
}

void WireTrace::StopAfter(int reason) noexcept {
    if (failed_.exchange(true)) return;
    std::fprintf(stderr, "VekK4Comm: cannot write the trace file %s: %s; the trace stops here\n",
                 name_.c_str(), std::strerror(reason));
}

void ReceivedRun::Add(std::uint8_t byte) {
    if (trace_ == nullptr) return;
    if (bytes_.empty()) firstMicros_ = WireTrace::NowMicros();
    bytes_ += static_cast<char>(byte);
    if (byte == '\n') Flush();
}

void ReceivedRun::Flush() noexcept {
    if (trace_ == nullptr || bytes_.empty()) return;
    trace_->Received(port_, bytes_, firstMicros_);
    bytes_.clear();
}

}  // namespace vekk4
