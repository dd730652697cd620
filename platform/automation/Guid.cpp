/*
 * Converts GUIDs to and from their braced text form. Formatting writes upper-case digits, while
 * parsing takes either case but insists on the exact length, braces and dashes. Parsing first
 * gathers the digits into 16 bytes in text order and then builds the fields from them, so the
 * result does not depend on the machine's byte order.
 */
#include "platform/automation/Guid.h"

#include <cstdio>

namespace automation {
namespace {

// Positions of the 32 digits within "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
constexpr std::size_t kFormattedLength = 38;
// Positions count the opening brace as 0, so the first eight digits fill 1 to 8 and the first dash
// is at 9.
constexpr bool IsDashPosition(std::size_t i) {
    return i == 9 || i == 14 || i == 19 || i == 24;
}

int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string FormatGuid(const Guid& guid) {
    char text[kFormattedLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.data1), unsigned{guid.data2}, unsigned{guid.data3},
                  unsigned{guid.data4[0]}, unsigned{guid.data4[1]}, unsigned{guid.data4[2]},
                  unsigned{guid.data4[3]}, unsigned{guid.data4[4]}, unsigned{guid.data4[5]},
                  unsigned{guid.data4[6]}, unsigned{guid.data4[7]});
    return text;
}

std::string FormatUuid(const Guid& guid) {
    // Drops the two braces, leaving 36 of the 38 characters.
    return FormatGuid(guid).substr(1, kFormattedLength - 2);
}

std::optional<Guid> ParseGuid(std::string_view text) noexcept {
    // The length is tested first, so front() and back() are never called on an empty text.
    if (text.size() != kFormattedLength || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    // The 16 bytes in the order the text gives them.
    std::array<std::uint8_t, 16> bytes{};
    std::size_t digit = 0;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (IsDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int value = HexValue(text[i]);
        if (value < 0) return std::nullopt;
        // Two digits fill one byte, the high half first: for "A3" the byte becomes 0x0A and then
        // 0xA3. The fixed length leaves exactly 32 digits, so `digit / 2` stays within 0 to 15.
        bytes[digit / 2] = static_cast<std::uint8_t>(bytes[digit / 2] << 4 | value);
        ++digit;
    }
    // Reads `count` bytes with the most significant first: 0x12 and 0x34 give 0x1234.
    const auto word = [&](std::size_t at, std::size_t count) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value = value << 8 | bytes[at + i];
        return value;
    };
    Guid guid;
    guid.data1 = word(0, 4);
    guid.data2 = static_cast<std::uint16_t>(word(4, 2));
    guid.data3 = static_cast<std::uint16_t>(word(6, 2));
    for (std::size_t i = 0; i < guid.data4.size(); ++i)
        guid.data4[i] = bytes[8 + i];
    return guid;
}

}  // namespace automation
