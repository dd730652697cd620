// A serial line and clock in virtual time for the exchange code: bytes arrive at
// given moments, reads wait as the real port does (up to 101 ms), sleeps advance
// the clock, and every write is recorded with its moment.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "comm/Exchange.h"

namespace k4test {

class FakeLink : public vekk4::LinkIo {
public:
    struct Written {
        std::uint32_t atMs;
        std::string bytes;
    };
    using Responder = std::function<void(FakeLink&, const std::string& written)>;

    explicit FakeLink(std::uint32_t startMs = 5000) : nowMs_(startMs) {}

    // Schedules bytes to arrive `delayMs` from now, one after the other.
    void Arrive(const std::string& bytes, std::uint32_t delayMs = 0, std::uint32_t spacingMs = 0) {
        std::uint32_t at = nowMs_ + delayMs;
        for (const char c : bytes) {
            // Keep arrival order: a later schedule may deliver earlier bytes.
            auto pos = incoming_.end();
            while (pos != incoming_.begin() &&
                   static_cast<std::int32_t>(std::prev(pos)->atMs - at) > 0) {
                --pos;
            }
            incoming_.insert(pos, {at, static_cast<std::uint8_t>(c)});
            at += spacingMs;
        }
    }
    void OnWrite(Responder responder) { responder_ = std::move(responder); }
    // Empty reads cost no time: lets a test see a wait that the drain would hide.
    void SetInstantEmptyReads(bool instant) { instantEmptyReads_ = instant; }
    void FailWrites(bool fail) { failWrites_ = fail; }

    bool ReadByte(std::uint8_t& byte) override {
        constexpr std::int32_t kReadTimeoutMs = 101;
        const auto waitMs = incoming_.empty()
                                ? kReadTimeoutMs + 1
                                : static_cast<std::int32_t>(incoming_.front().atMs - nowMs_);
        if (waitMs <= kReadTimeoutMs) {
            if (waitMs > 0) nowMs_ = incoming_.front().atMs;
            byte = incoming_.front().byte;
            incoming_.pop_front();
            return true;
        }
        if (!instantEmptyReads_) nowMs_ += kReadTimeoutMs;
        return false;
    }
    bool Write(std::string_view bytes) override {
        if (failWrites_) return false;
        writes_.push_back({nowMs_, std::string(bytes)});
        if (responder_) responder_(*this, writes_.back().bytes);
        return true;
    }
    std::uint32_t NowMs() override { return nowMs_; }
    void SleepMs(std::uint32_t durationMs) override { nowMs_ += durationMs; }

    const std::vector<Written>& writes() const { return writes_; }
    std::size_t pendingBytes() const { return incoming_.size(); }

private:
    struct Incoming {
        std::uint32_t atMs;
        std::uint8_t byte;
    };
    std::uint32_t nowMs_;
    std::deque<Incoming> incoming_;
    std::vector<Written> writes_;
    Responder responder_;
    bool instantEmptyReads_ = false;
    bool failWrites_ = false;
};

}  // namespace k4test
