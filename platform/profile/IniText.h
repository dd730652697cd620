// INI text as the Windows private-profile functions read and edit it: a pure layer
// over bytes, without I/O, so that tests and fuzzers can feed it anything.
//
// Reading rules:
// - Lines end with LF or CR LF; the last line may lack a line end. A UTF-8 byte-order
//   mark at the very start is skipped.
// - A line whose first non-blank byte is '[' and that holds a ']' is a section header;
//   the name lies between them. A line whose first non-blank byte is ';' is a comment.
//   Any other line with an '=' is a key line: key before the first '=', value after it.
//   Every other line (a lone "[", text without '=') is ignored.
// - Names and values are trimmed of blanks (space, tab, CR, VT, FF); a value enclosed
//   in one pair of double quotes loses them. Names match without regard to ASCII case.
// - The first section of a name is the section; later ones of the same name are
//   ignored. Within it the first key of a name wins. Key lines before the first
//   header belong to no section.
// Text is 8-bit: bytes in, bytes out, no encoding conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::profile {

// The value of `key` in `section`, trimmed and unquoted, in full; std::nullopt when the
// section or the key is missing. The view points into `text`.
std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key);

// How names are compared: equal but for the case of ASCII letters.
bool EqualIgnoringCase(std::string_view left, std::string_view right) noexcept;

// True when `field` can stand in a section name, key or value: it holds no CR or LF,
// which would break the line apart.
bool IsWritableIniField(std::string_view field) noexcept;

// `text` with `key` in `section` set to `value`, every other byte kept:
// - an existing key line (the one FindIniValue reads) becomes "<key>=<value>" and keeps
//   its own line end;
// - a new key goes right after the last key line of the section, or right after its
//   header when it has none;
// - a new section with the key goes at the end, after a line end when the last line
//   lacks one.
// New lines end with CR LF. Requires IsWritableIniField for all three arguments.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// The leading decimal number of `text` as GetPrivateProfileInt reads it: blanks
// skipped, an optional sign, the digits up to the first other byte; 0 without digits
// ("0x5" gives 0, "5abc" gives 5). Saturates at the limits of int.
int ParseIniInt(std::string_view text) noexcept;

}  // namespace platform::profile
