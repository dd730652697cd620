#include "comm/ReplyLine.h"

#include <climits>

namespace vekk4 {
namespace {

bool IsCLibrarySpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ReplyLineAssembler::Step ReplyLineAssembler::Push(std::uint8_t byte) {
    if (length_ == buffer_.size()) return Step::kOverflow;
    buffer_[length_++] = static_cast<char>(byte);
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
    valueText = line.substr(equals + 1, cr - equals - 1);
    return true;
}

int ReplyNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsCLibrarySpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Accumulate towards the sign so that INT_MIN is reachable, then saturate.
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        const int digit = text[pos] - '0';
        value = value * 10 + (negative ? -digit : digit);
        if (value > INT_MAX) return INT_MAX;
        if (value < INT_MIN) return INT_MIN;
    }
    return static_cast<int>(value);
}

bool IsAcknowledgement(std::string_view line) {
    return line.find("COMPLETE") != std::string_view::npos;
}

bool IsSetEcho(std::string_view line) {
    return line.find('=') != std::string_view::npos;
}

}  // namespace vekk4
