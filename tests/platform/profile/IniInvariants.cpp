/*
 * Cuts one block of arbitrary bytes into fields, runs the INI reader and editor on them and names
 * the first rule that breaks. The fields are views into the input, so the input has to outlive the
 * check. Each step narrows the cases: the reader runs on anything, the editor only on writable
 * fields, and the comparisons after the write only on plain names. The expected value comes from a
 * small model of the reader's trimming and unquoting kept here, which has to change whenever the
 * parser's rules do.
 */
#include "tests/platform/profile/IniInvariants.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>

#include "platform/profile/IniText.h"

namespace k4test {
namespace {

using platform::profile::EqualIgnoringCase;
using platform::profile::FindIniValue;
using platform::profile::IsWritableIniField;
using platform::profile::ParseIniInt;
using platform::profile::SetIniValue;

constexpr std::string_view kBlanks = " \t\r\v\f";

struct FuzzFields {
    std::string_view section, key, value, otherKey, text;
};

// Takes a field whose length is the next length byte modulo `limit`.
std::string_view TakeField(std::string_view& input, std::string_view& lengths, std::size_t limit) {
    // The cast matters: a byte of 0x80 or more would be negative as a signed char and become a
    // huge size. For example, 0x25 is 37, and 37 % 16 = 5, so the field takes up to 5 bytes, or
    // fewer when the input ends first.
    const std::size_t wanted = lengths.empty() ? 0 : static_cast<unsigned char>(lengths[0]) % limit;
    if (!lengths.empty()) lengths.remove_prefix(1);
    const std::string_view field = input.substr(0, std::min(wanted, input.size()));
    input.remove_prefix(field.size());
    return field;
}

FuzzFields Split(std::string_view input) {
    std::string_view lengths = input.substr(0, std::min<std::size_t>(4, input.size()));
    input.remove_prefix(lengths.size());
    FuzzFields fields;
    fields.section = TakeField(input, lengths, 16);
    fields.key = TakeField(input, lengths, 16);
    fields.value = TakeField(input, lengths, 32);
    fields.otherKey = TakeField(input, lengths, 16);
    fields.text = input;
    return fields;
}

bool IsTrimmed(std::string_view name) {
    return name.empty() || (kBlanks.find(name.front()) == std::string_view::npos &&
                            kBlanks.find(name.back()) == std::string_view::npos);
}

// Names that a line written as "[section]" or "key=value" gives back unchanged; other
// names (with a ']', an '=', a leading ';') read differently by design.
bool IsPlainSection(std::string_view section) {
    return IsTrimmed(section) && section.find(']') == std::string_view::npos;
}

bool IsPlainKey(std::string_view key) {
    return IsTrimmed(key) && key.find('=') == std::string_view::npos && !key.starts_with('[') &&
           !key.starts_with(';');
}

// The value as the reader returns what the writer wrote.
std::string_view AsRead(std::string_view value) {
    const std::size_t first = value.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // Blanks go before quotes, and only one pair of quotes goes, so blanks inside quotes stay. A
    // lone quote is one character long and is kept.
    value = value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

bool LiesWithin(std::string_view part, std::string_view whole) {
    // std::less_equal<> orders pointers even into different objects, where the built-in <= gives
    // no dependable answer.
    return std::less_equal<>()(whole.data(), part.data()) &&
           std::less_equal<>()(part.data() + part.size(), whole.data() + whole.size());
}

// True when `after` is `before` with bytes inserted at one place.
bool IsInsertionInto(std::string_view before, std::string_view after) {
    // Before "ac" and after "abc" share 1 byte, and the rest "c" ends the result, so it is an
    // insertion. The size check is needed for "aa" and "a", where prefix and rest would overlap.
    const auto prefix = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    const std::size_t common = static_cast<std::size_t>(prefix.first - before.begin());
    return after.size() >= before.size() && after.ends_with(before.substr(common));
}

}  // namespace

std::string CheckIniInvariants(std::string_view input) {
    const FuzzFields f = Split(input);

    const std::optional<std::string_view> before = FindIniValue(f.text, f.section, f.key);
    if (before && !LiesWithin(*before, f.text)) return "a value points outside its text";
    if (before) ParseIniInt(*before);

    if (!IsWritableIniField(f.section) || !IsWritableIniField(f.key) ||
        !IsWritableIniField(f.value)) {
        return {};
    }
    const std::string written = SetIniValue(f.text, f.section, f.key, f.value);
    if (!IsPlainSection(f.section) || !IsPlainKey(f.key)) return {};

    if (FindIniValue(written, f.section, f.key) != AsRead(f.value)) {
        return "a written value does not read back";
    }
    if (!EqualIgnoringCase(f.key, f.otherKey) && FindIniValue(written, f.section, f.otherKey) !=
                                                     FindIniValue(f.text, f.section, f.otherKey)) {
        return "a write changed another key";
    }
    // Only for a key that was absent: replacing rewrites the whole line and may drop blanks and
    // quotes.
    if (!before && !IsInsertionInto(f.text, written)) return "a new key removed bytes";
    if (SetIniValue(written, f.section, f.key, f.value) != written) {
        return "writing the same value again changed the text";
    }
    return {};
}

}  // namespace k4test
