// Faults the simulated camera can be told to make, so that tests see how a host
// copes with a camera that misbehaves on the wire.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace k4sim {

// How the camera departs from its normal answer to one command line. The factories
// name the faults; their fields combine (a late answer after noise, say).
struct Fault {
    enum class Answer {
        kNormal,         // the model's answer
        kNone,           // no answer at all
        kRefusal,        // kRefusalReply
        kExactBytes,     // `bytes`, exactly
        kWithoutEquals,  // the model's answer with every "=" removed ("SH5\r\n")
        kOverlong,       // the model's answer filled with '#' to `overlongLength` bytes, CR LF
        kHangUp,         // the camera hangs up the line instead of answering
    };

    Answer answer = Answer::kNormal;
    std::string bytes;                    // for kExactBytes
    std::size_t overlongLength = 0;       // for kOverlong: bytes before the CR LF
    std::string prefix;                   // sent right before the answer
    std::optional<int> echoCount;         // echoes of the line; unset: as the echo mode says
    std::chrono::milliseconds lateBy{0};  // added to the reply delay

    static Fault Silent();  // neither echo nor answer
    static Fault Refuse();
    static Fault Reply(std::string exactBytes);  // e.g. "SH=12abc\r\n", "SH=\r\n", NULs
    static Fault WithoutEquals();
    static Fault OverlongLine(std::size_t bytesBeforeCrLf = 120);
    static Fault NoiseBefore(std::string noise);
    static Fault LoneCrLfBefore();
    static Fault RepeatedEchoes(int count);
    static Fault LateReply(std::chrono::milliseconds lateBy);
    static Fault HangUp();

    // Whether the camera acts on the line (a set takes effect): not when it stays
    // silent, refuses, hangs up or sends replacement bytes.
    bool ActsOnLine() const;

    // The bytes the camera sends as its answer, given the model's normal answer.
    std::optional<std::string> ShapeAnswer(std::optional<std::string> normalAnswer) const;
};

// Which received lines a fault applies to, and how often.
struct FaultRule {
    static constexpr int kUntilCleared = -1;

    // "" every line; a pattern ending in "=" every line that starts with it ("SH="
    // every set of SH); anything else exactly that line, without CR LF ("SH?").
    std::string match;
    Fault fault;
    int times = 1;  // or kUntilCleared

    bool Matches(std::string_view line) const;
};

}  // namespace k4sim
