/*
 * Assembles received bytes into lines ending with CR LF and picks values, echoes and
 * acknowledgements out of finished lines.
 */
#include "comm/ReplyLine.h"

#include "platform/text/Decimal.h"

namespace vekk4 {

ReplyLineAssembler::Step ReplyLineAssembler::Push(std::uint8_t byte) {
    // A line that exactly fills the buffer still completes; overflow is reported on the next byte.
    if (length_ == buffer_.size()) return Step::kOverflow;
    buffer_[length_++] = static_cast<char>(byte);
    // More than two bytes are required, so a bare CR LF does not complete a line and buffer_[2]
    // below has been received.
    const bool endsWithCrLf =
        length_ > 2 && buffer_[length_ - 2] == '\r' && buffer_[length_ - 1] == '\n';
    if (!endsWithCrLf) return Step::kNeedMore;
    if (buffer_[2] == '?') {
        Restart();
        return Step::kEchoSkipped;
    }
    return Step::kLineComplete;
}

bool ExtractQueryValue(std::string_view line, std::string_view& valueText) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::size_t cr = line.find('\r', equals + 1);
    if (cr == std::string_view::npos) return false;
    // For "A=12" and a CR, equals is 1 and cr is 4, giving length 2. An empty value also succeeds.
    valueText = line.substr(equals + 1, cr - equals - 1);
    return true;
}

int ReplyNumber(std::string_view text) {
    return platform::text::SaturatedDecimal(text);
}

bool IsAcknowledgement(std::string_view line) {
    return line.find("COMPLETE") != std::string_view::npos;
}

bool IsSetEcho(std::string_view line) {
    return line.find('=') != std::string_view::npos;
}

}  // namespace vekk4
