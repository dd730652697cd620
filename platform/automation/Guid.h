// Globally unique identifiers of classes, interfaces and type libraries, in the
// platform's layout and its registry spelling "{01234567-89AB-CDEF-0123-456789ABCDEF}".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace automation {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4 = {};

    constexpr bool IsNull() const noexcept { return *this == Guid{}; }
    friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

// Upper-case hexadecimal digits in braces, as the registry spells it.
std::string FormatGuid(const Guid& guid);
// The same without braces, as an object description's uuid attribute writes it.
std::string FormatUuid(const Guid& guid);

// The inverse of FormatGuid; digits in either case. None for any other text.
std::optional<Guid> ParseGuid(std::string_view text) noexcept;

}  // namespace automation
