/*
 * Converts automation values between the variant types, and names and prints them. ChangeType
 * passes the value to Convert, which picks a routine by target type: integers are read into 64
 * bits and then checked against the target's range, booleans take words or numbers, and text takes
 * the value's spelling. The conversion helpers report trouble as a status; ChangeType alone turns
 * it into an AutomationError, with a message from ConversionFailure.
 */
#include "platform/automation/Variant.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <ostream>

#include "platform/automation/AutomationError.h"

namespace automation {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    // Text that is empty or all blanks has no character to keep, and the arithmetic below needs
    // real positions.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// The second argument must already be in lower case, since only the first is folded.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCaseWord) {
    if (text.size() != lowerCaseWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != lowerCaseWord[i]) return false;
    }
    return true;
}

// Decimal text with optional blanks around it and an optional sign. Digits beyond the
// range of 64 bits are an overflow, anything else a type mismatch.
HResult ParseInteger(std::string_view text, std::int64_t& value) {
    text = TrimBlanks(text);
    // std::from_chars takes a minus sign but no plus, so the plus is removed here; the check after
    // it keeps "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return kDispETypeMismatch;
    }
    if (text.empty()) return kDispETypeMismatch;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Tested before the range, because from_chars passes over all the digits even when they
    // overflow: twenty nines are an overflow, but the same digits followed by an x are a type
    // mismatch.
    if (stop != end) return kDispETypeMismatch;
    if (error == std::errc::result_out_of_range) return kDispEOverflow;
    if (error != std::errc()) return kDispETypeMismatch;
    return kSOk;
}

HResult ToInteger(const Variant& from, std::int64_t& value) {
    if (const auto* i2 = from.GetIf<std::int16_t>()) {
        value = *i2;
    } else if (const auto* i4 = from.GetIf<std::int32_t>()) {
        value = *i4;
    } else if (const auto* flag = from.GetIf<bool>()) {
        // True is -1 in automation, so a true flag converts to -1 and not to 1.
        value = *flag ? -1 : 0;
    } else if (const auto* text = from.GetIf<std::string>()) {
        return ParseInteger(*text, value);
    } else {
        // An empty variant counts as zero, so it converts to 0 or false and does not fail.
        value = 0;
    }
    return kSOk;
}

template <class Integer>
HResult ToBoundedInteger(const Variant& from, Variant& result) {
    std::int64_t value = 0;
    const HResult status = ToInteger(from, value);
    if (status != kSOk) return status;
    // Compared in 64 bits before the cast, so 40000 for a 16-bit target is reported as an overflow
    // and not cut to -25536.
    if (value < std::numeric_limits<Integer>::min() ||
        value > std::numeric_limits<Integer>::max()) {
        return kDispEOverflow;
    }
    result = Variant(static_cast<Integer>(value));
    return kSOk;
}

HResult ToBool(const Variant& from, Variant& result) {
    // The words are tried first because ToInteger would reject them as a type mismatch. Other text
    // must be a number, so " 12 " gives true, "0" gives false and "yes" fails.
    if (const auto* text = from.GetIf<std::string>()) {
        const std::string_view word = TrimBlanks(*text);
        if (EqualsIgnoringCase(word, "true") || EqualsIgnoringCase(word, "false")) {
            result = Variant(EqualsIgnoringCase(word, "true"));
            return kSOk;
        }
    }
    std::int64_t value = 0;
    const HResult status = ToInteger(from, value);
    // Digits too many for 64 bits still make a nonzero number.
    if (status == kDispEOverflow) {
        result = Variant(true);
        return kSOk;
    }
    if (status != kSOk) return status;
    result = Variant(value != 0);
    return kSOk;
}

std::string ToText(const Variant& from) {
    if (const auto* i2 = from.GetIf<std::int16_t>()) return std::to_string(*i2);
    if (const auto* i4 = from.GetIf<std::int32_t>()) return std::to_string(*i4);
    if (const auto* flag = from.GetIf<bool>()) return *flag ? "True" : "False";
    if (const auto* text = from.GetIf<std::string>()) return *text;
    return {};
}

// Assigns the result only when it returns kSOk.
HResult Convert(const Variant& from, VarType target, Variant& result) {
    switch (target) {
        case VarType::kEmpty:
            result = Variant();
            return kSOk;
        case VarType::kI2:
            return ToBoundedInteger<std::int16_t>(from, result);
        case VarType::kI4:
            return ToBoundedInteger<std::int32_t>(from, result);
        case VarType::kBool:
            return ToBool(from, result);
        case VarType::kBstr:
            result = Variant(ToText(from));
            return kSOk;
    }
    return kDispETypeMismatch;
}

// Gives for instance "Overflow: VT_I4 70000 does not fit VT_I2"; a text value is quoted, and an
// empty one shows its type alone.
std::string ConversionFailure(HResult status, const Variant& from, VarType target) {
    std::string text = status == kDispEOverflow ? "Overflow: " : "Type mismatch: ";
    text += VarTypeName(from.type());
    if (!from.IsEmpty()) {
        text += from.type() == VarType::kBstr ? " \"" + ToText(from) + "\"" : " " + ToText(from);
    }
    text += status == kDispEOverflow ? " does not fit " : " is not a ";
    text += VarTypeName(target);
    return text;
}

}  // namespace

std::string_view VarTypeName(VarType type) noexcept {
    switch (type) {
        case VarType::kEmpty:
            return "VT_EMPTY";
        case VarType::kI2:
            return "VT_I2";
        case VarType::kI4:
            return "VT_I4";
        case VarType::kBstr:
            return "VT_BSTR";
        case VarType::kBool:
            return "VT_BOOL";
    }
    return "VT_?";
}

VarType Variant::type() const noexcept {
    // Indexed by the active alternative of value_, so the entries must stay in the order of its
    // alternatives, with bool before the string.
    constexpr VarType kTypeOfAlternative[] = {VarType::kEmpty, VarType::kI2, VarType::kI4,
                                              VarType::kBool, VarType::kBstr};
    return kTypeOfAlternative[value_.index()];
}

Variant Variant::ChangeType(VarType target) const {
    Variant result;
    const HResult status = Convert(*this, target, result);
    if (status != kSOk) throw AutomationError(status, ConversionFailure(status, *this, target));
    return result;
}

std::ostream& operator<<(std::ostream& out, const Variant& value) {
    out << VarTypeName(value.type());
    if (value.IsEmpty()) return out;
    // Text is put in quotes as it is, without escaping, so an empty string still shows as a pair
    // of quotes.
    if (value.type() == VarType::kBstr) return out << " \"" << value.ToBstr() << '"';
    return out << ' ' << value.ToBstr();
}

}  // namespace automation
