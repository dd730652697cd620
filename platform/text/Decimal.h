// The one scanner of decimal numbers in text, and the policies its callers apply to
// what it finds: saturate at the int range, or reject what lies outside it.
#pragma once

#include <climits>
#include <cstddef>
#include <optional>
#include <string_view>

namespace platform::text {

// The white space that the C library's number conversions skip in the C locale.
inline constexpr std::string_view kCSpaces = " \t\n\v\f\r";

// The leading number of a text: blanks skipped, an optional sign, then the digits up to
// the first other byte (the rest is ignored).
struct DecimalPrefix {
    bool hasDigits = false;
    // The signed value; a magnitude beyond the int range stops growing just past it, so
    // it never overflows and stays out of range.
    long long value = 0;

    constexpr bool FitsInt() const noexcept { return value >= INT_MIN && value <= INT_MAX; }
};

constexpr DecimalPrefix ScanDecimalPrefix(std::string_view text,
                                          std::string_view blanks = kCSpaces) noexcept {
    std::size_t position = 0;
    while (position < text.size() && blanks.find(text[position]) != std::string_view::npos)
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    constexpr long long kBeyondRange = -static_cast<long long>(INT_MIN) + 1;
    DecimalPrefix prefix;
    long long magnitude = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        prefix.hasDigits = true;
        magnitude = magnitude * 10 + (text[position] - '0');
        if (magnitude > kBeyondRange) magnitude = kBeyondRange;
    }
    prefix.value = negative ? -magnitude : magnitude;
    return prefix;
}

// The leading number as the C library's atoi reads it, but defined beyond the int
// range: no digits give 0, a number beyond the range its nearest bound.
constexpr int SaturatedDecimal(std::string_view text, std::string_view blanks = kCSpaces) noexcept {
    const long long value = ScanDecimalPrefix(text, blanks).value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The leading number as "%d" reads it, or std::nullopt when there is no digit or the
// number lies outside the int range (which "%d" would silently wrap).
constexpr std::optional<int> CheckedDecimal(std::string_view text,
                                            std::string_view blanks = kCSpaces) noexcept {
    const DecimalPrefix prefix = ScanDecimalPrefix(text, blanks);
    if (!prefix.hasDigits || !prefix.FitsInt()) return std::nullopt;
    return static_cast<int>(prefix.value);
}

}  // namespace platform::text
