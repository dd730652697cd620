// Pure byte-level pieces of the camera protocol: assembling one reply line and
// taking it apart. No I/O, so tests and fuzzers can feed them fragments.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vekk4 {

// The reply buffer of the protocol. A line of up to 99 bytes, CR LF included,
// fits together with its terminator; the 100th byte without a line end ends the read.
inline constexpr std::size_t kReplyBufferSize = 100;
inline constexpr std::size_t kMaxReplyLineLength = kReplyBufferSize - 1;

// Collects reply bytes until a line ends with CR LF. A line whose third byte is
// "?" is the camera's echo of a query: it is dropped and collection starts over.
// The end test needs three bytes, so a lone CR LF stays at the front of the next line.
class ReplyLineAssembler {
public:
    enum class Step {
        kNeedMore,      // the byte was stored, the line goes on
        kLineComplete,  // Line() holds the reply, CR LF included
        kEchoSkipped,   // a query echo was dropped; collection restarted
        kOverflow,      // the byte did not fit: no line end within the buffer
    };

    Step Push(std::uint8_t byte);
    void Restart() { length_ = 0; }
    std::string_view Line() const { return {buffer_.data(), length_}; }

private:
    std::array<char, kMaxReplyLineLength> buffer_{};
    std::size_t length_ = 0;
};

// The value text of a query answer: from the first "=" up to the first CR after it.
// False when the line has no "=" or no CR after it.
bool ExtractQueryValue(std::string_view line, std::string_view& valueText);

// The number of a query answer's value text, converted as the C library's: leading white space, an
// optional sign, digits up to the first other byte; no digits gives 0. Saturates at the int range.
int ReplyNumber(std::string_view text);

// A set is accepted when its reply contains "COMPLETE" anywhere.
bool IsAcknowledgement(std::string_view line);

// The camera's echo of a set line is recognised by its "=".
bool IsSetEcho(std::string_view line);

}  // namespace vekk4
