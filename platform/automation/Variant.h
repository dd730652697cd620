// The values that cross the automation interface: empty, 16- and 32-bit integers,
// booleans and 8-bit text, with the conversions between them that automation applies
// when a value meets a declared type.
#pragma once

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

namespace automation {

// The value types of the interface, numbered as the platform numbers them.
enum class VarType : std::uint8_t {
    kEmpty = 0,
    kI2 = 2,
    kI4 = 3,
    kBstr = 8,
    kBool = 11,
};

// "VT_EMPTY", "VT_I2", "VT_I4", "VT_BSTR", "VT_BOOL".
std::string_view VarTypeName(VarType type) noexcept;

class Variant {
public:
    Variant() noexcept = default;
    Variant(std::int16_t value) noexcept : value_(value) {}
    Variant(std::int32_t value) noexcept : value_(value) {}
    // Only a real bool: a pointer must not turn into VT_BOOL by accident.
    template <std::same_as<bool> Bool>
    Variant(Bool value) noexcept : value_(static_cast<bool>(value)) {}
    Variant(std::string text) noexcept : value_(std::move(text)) {}
    Variant(std::string_view text) : value_(std::string(text)) {}
    Variant(const char* text) : value_(std::string(text)) {}
    Variant(char) = delete;

    VarType type() const noexcept;
    bool IsEmpty() const noexcept { return type() == VarType::kEmpty; }

    // The stored value when it has exactly the C++ type T (std::int16_t, std::int32_t,
    // bool or std::string), otherwise null. No conversion.
    template <class T>
    const T* GetIf() const noexcept {
        return std::get_if<T>(&value_);
    }

    // The value converted to `target` as automation's change-type does:
    // - integers between VT_I2 and VT_I4, DISP_E_OVERFLOW outside the target's range;
    // - VT_BOOL to a number gives -1 (true) or 0; a nonzero number is true;
    // - text to a number: optional blanks, an optional sign and decimal digits, else
    //   DISP_E_TYPEMISMATCH; a number too large for the target is DISP_E_OVERFLOW;
    // - text to VT_BOOL: "true" or "false" in any case, or numeric text (nonzero is true);
    // - numbers to text in decimal, booleans to "True" or "False";
    // - VT_EMPTY converts to 0, false or the empty text; anything converts to VT_EMPTY.
    // Failures throw AutomationError without a source.
    Variant ChangeType(VarType target) const;

    std::int16_t ToI2() const { return *ChangeType(VarType::kI2).GetIf<std::int16_t>(); }
    std::int32_t ToI4() const { return *ChangeType(VarType::kI4).GetIf<std::int32_t>(); }
    bool ToBool() const { return *ChangeType(VarType::kBool).GetIf<bool>(); }
    std::string ToBstr() const { return *ChangeType(VarType::kBstr).GetIf<std::string>(); }

    // Equal when type and value are equal: VT_I2 5 differs from VT_I4 5.
    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, std::int16_t, std::int32_t, bool, std::string> value_;
};

// "VT_EMPTY", "VT_I2 5", "VT_BOOL True", "VT_BSTR \"1/60\"": for logs and test output.
std::ostream& operator<<(std::ostream& out, const Variant& value);

// The VarType of a C++ type of the interface, for typed handlers.
template <class T>
struct VarTypeOf;
template <>
struct VarTypeOf<void> {
    static constexpr VarType value = VarType::kEmpty;
};
template <>
struct VarTypeOf<std::int16_t> {
    static constexpr VarType value = VarType::kI2;
};
template <>
struct VarTypeOf<std::int32_t> {
    static constexpr VarType value = VarType::kI4;
};
template <>
struct VarTypeOf<bool> {
    static constexpr VarType value = VarType::kBool;
};
template <>
struct VarTypeOf<std::string> {
    static constexpr VarType value = VarType::kBstr;
};

}  // namespace automation
