// Faults the simulated camera can be told to make, so that tests see how a host
// copes with a camera that misbehaves on the wire.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // Matching lines answered normally before the fault applies ("hang up after 5
    // exchanges"). They are counted whether or not another rule acts on them.
    int after = 0;

    bool Matches(std::string_view line) const;
};

// The bounds of the numbers that faults take, for every front end that makes them
// (k4sim's parser, the Python module): a 2 GiB overlong line or a billion echoes would
// only stall the simulator.
struct FaultValueRange {
    int min;
    int max;
    constexpr bool Contains(long long number) const noexcept {
        return number >= min && number <= max;
    }
};
inline constexpr FaultValueRange kOverlongLengthRange{1, 4000};  // bytes before CR LF
inline constexpr FaultValueRange kEchoCountRange{0, 100};
inline constexpr FaultValueRange kLateByMsRange{1, 60000};
inline constexpr FaultValueRange kHangUpAfterRange{0, 1000000};  // lines answered first

// A fault as a person writes it on k4sim's command line or in its fault file:
//   KIND[:VALUE][@LINES]
// KIND and VALUE as FaultKindsHelp lists them; LINES is a FaultRule::match ("SH?", "SH=")
// and applies the fault to those lines only, else to every line. The fault holds until
// it is switched off. TEXT values take the escapes \r, \n, \t, \\ and \xHH (an "@" in a
// TEXT is written \x40). Throws std::invalid_argument naming what is wrong.
FaultRule ParseFaultSpec(std::string_view spec);

// The kinds of ParseFaultSpec, for a help text: how one is written, what it does.
struct FaultKindHelp {
    std::string_view spec;  // "late:MS"
    std::string_view help;
};
std::vector<FaultKindHelp> FaultKindsHelp();

}  // namespace k4sim
