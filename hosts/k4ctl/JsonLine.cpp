/*
 * Builds JSON by joining strings: the value functions return finished JSON text, and Array and
 * Object put only commas, colons and brackets around it. Neither checks what it is given, so a raw
 * text must go through Text first.
 */
#include "hosts/k4ctl/JsonLine.h"

#include <array>
#include <cstdio>

namespace k4ctl::json {
namespace {

bool IsControl(unsigned char byte) {
    return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
}

void AppendEscaped(std::string& out, unsigned char byte) {
    std::array<char, 7> escape{};
    std::snprintf(escape.data(), escape.size(), "\\u%04X", static_cast<unsigned>(byte));
    out += escape.data();
}

// The byte as the UTF-8 of U+00XX.
void AppendLatin1(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out += static_cast<char>(byte);
        return;
    }
    // From 0x80 on a character takes two bytes: 0xE9 becomes 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

}  // namespace

std::string Text(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        // char may be signed, and a byte above 0x7F would then be negative and miss the range
        // tests.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (IsControl(byte)) {
            AppendEscaped(out, byte);
        } else {
            AppendLatin1(out, byte);
        }
    }
    return out + '"';
}

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

std::string Value(const automation::Variant& value) {
    if (const auto* i2 = value.GetIf<std::int16_t>()) return Number(*i2);
    if (const auto* i4 = value.GetIf<std::int32_t>()) return Number(*i4);
    if (const auto* flag = value.GetIf<bool>()) return Bool(*flag);
    if (const auto* text = value.GetIf<std::string>()) return Text(*text);
    // A type not tested above ends here as well, not only the empty value.
    return std::string(kNull);
}

std::string Array(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += items[i];
    }
    return out + ']';
}

Object& Object::Add(std::string_view key, std::string_view value) {
    if (!fields_.empty()) fields_ += ',';
    fields_ += Text(key);
    fields_ += ':';
    fields_ += value;
    return *this;
}

}  // namespace k4ctl::json
