// The counter file of the file layer's tests: "count=N" and a long tail that makes a
// file written in pieces, or read half replaced, show as such.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace k4wine {

inline constexpr std::size_t kCounterTailBytes = 64 * 1024;

inline std::string CounterContent(int value) {
    std::string content = "count=" + std::to_string(value) + "\r\n";
    content.append(kCounterTailBytes, static_cast<char>('a' + value % 26));
    return content + "\r\nend\r\n";
}

// The counter of a whole file, or none for anything else.
inline std::optional<int> ParseCounter(std::string_view content) {
    constexpr std::string_view kPrefix = "count=";
    if (!content.starts_with(kPrefix)) return std::nullopt;
    int value = 0;
    const char* digits = content.data() + kPrefix.size();
    const auto [end, error] = std::from_chars(digits, content.data() + content.size(), value);
    if (error != std::errc() || end == digits) return std::nullopt;
    if (content != CounterContent(value)) return std::nullopt;
    return value;
}

}  // namespace k4wine
