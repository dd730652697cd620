// A host of the tests' own on the simulator's device. It applies the raw line
// discipline itself, so the simulator's tests do not lean on the library they serve.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace k4simtest {

using Clock = std::chrono::steady_clock;

// Opens a terminal device, by default switches it to raw mode, and then moves bytes over it with
// timed reads. The descriptor is non-blocking, so Write retries until the whole text is taken, and
// ReadChunks waits in poll against one fixed deadline. Read and ReadFor build on ReadChunks and
// join its chunks. The object owns the descriptor until it is destroyed and cannot be copied,
// which rules out closing it twice.
class RawClient {
public:
    explicit RawClient(const std::filesystem::path& device, bool raw = true) {
        // With O_NOCTTY the device cannot become the controlling terminal of the test process, so
        // its hang-up does not send the tests a SIGHUP.
        fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw std::system_error(errno, std::generic_category(), device.string());
        termios settings{};
        if (raw && (tcgetattr(fd_, &settings) != 0 ||
                    (cfmakeraw(&settings), tcsetattr(fd_, TCSANOW, &settings) != 0))) {
            // The reason is kept first because close may overwrite errno. The close is needed here
            // since a constructor that throws gets no destructor call.
            const int reason = errno;
            close(fd_);
            throw std::system_error(reason, std::generic_category(), "raw mode");
        }
    }
    ~RawClient() {
        if (fd_ >= 0) close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    int fd() const { return fd_; }

    void Write(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t written = write(fd_, bytes.data(), bytes.size());
            if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (written <= 0) throw std::system_error(errno, std::generic_category(), "write");
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    // Each chunk as it came, with the moment it was read.
    struct Chunk {
        std::string bytes;
        Clock::time_point arrival;
    };

    // What arrives until `count` bytes came or `timeout` passed.
    std::vector<Chunk> ReadChunks(std::size_t count, std::chrono::milliseconds timeout) const {
        std::vector<Chunk> chunks;
        std::size_t total = 0;
        const auto deadline = Clock::now() + timeout;
        while (total < count) {
            // Rounding up turns 0.3 ms left into a 1 ms wait, where rounding down would end the
            // read early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd entry{fd_, POLLIN, 0};
            // A timeout or a signal leads back to the deadline check, which decides whether to go
            // on.
            if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
            if ((entry.revents & POLLIN) == 0) break;  // hung up
            char buffer[512];
            // Takes no more than was asked for, so surplus bytes stay in the device for the next
            // read.
            const std::size_t wanted = std::min(sizeof buffer, count - total);
            const ssize_t got = read(fd_, buffer, wanted);
            if (got <= 0) {
                if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                break;
            }
            chunks.push_back(
                Chunk{std::string(buffer, static_cast<std::size_t>(got)), Clock::now()});
            total += static_cast<std::size_t>(got);
        }
        return chunks;
    }

    std::string Read(std::size_t count, std::chrono::milliseconds timeout) const {
        std::string bytes;
        for (const Chunk& chunk : ReadChunks(count, timeout))
            bytes += chunk.bytes;
        return bytes;
    }

    // Everything that arrives within `duration`.
    std::string ReadFor(std::chrono::milliseconds duration) const {
        return Read(std::numeric_limits<std::size_t>::max(), duration);
    }

private:
    int fd_ = -1;
};

}  // namespace k4simtest
