// Compact JSON for k4ctl's report: objects keep their fields in the order they are
// added, so every line reads in the order its shape is documented, and texts are
// 8-bit: each byte is the character U+0000..U+00FF of the same number, written as
// UTF-8, with control characters (C0, DEL, C1) as \u00XX.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"

namespace k4ctl::json {

// Each function returns the JSON text of one value.
std::string Text(std::string_view bytes);
std::string Number(std::int64_t value);
std::string Bool(bool value);
inline constexpr std::string_view kNull = "null";
// A number, true/false, a text, or null for VT_EMPTY.
std::string Value(const automation::Variant& value);
std::string Array(const std::vector<std::string>& items);

class Object {
public:
    // `value` is JSON text, as the functions above make it.
    Object& Add(std::string_view key, std::string_view value);
    // "{...}".
    std::string str() const { return "{" + fields_ + "}"; }

private:
    std::string fields_;
};

}  // namespace k4ctl::json
