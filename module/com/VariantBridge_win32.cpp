/*
 * Converts between the VARIANTs of COM callers and the binding's Variant, which holds empty,
 * 16-bit and 32-bit integers, booleans and 8-bit strings. Incoming values pass through
 * ToBindingValue, which reports failure by throwing AutomationError; outgoing ones pass through
 * ToVariant or WriteOutParameter, which return an HRESULT. Text maps one byte to one UTF-16 unit
 * in both directions, without a code page.
 */
#include "module/com/VariantBridge_win32.h"

#include <cstdint>

#include "platform/automation/AutomationError.h"

namespace xvekk4::com {
namespace {

using automation::AutomationError;
using automation::Variant;
using automation::VarType;

[[noreturn]] void ThrowConversion(HRESULT status) {
    throw AutomationError(static_cast<automation::HResult>(status),
                          status == DISP_E_OVERFLOW ? "Overflow" : "Type mismatch");
}

VARTYPE VarTypeOf(VarType type) noexcept {
    return static_cast<VARTYPE>(type);
}

// The VARIANT itself, or the one a VT_BYREF|VT_VARIANT points to.
const VARIANT& Dereferenced(const VARIANT& value) {
    // A null inner pointer ends the recursion, and the VARIANT comes back still typed
    // VT_BYREF|VT_VARIANT.
    if (V_VT(&value) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&value))
        return Dereferenced(*V_VARIANTREF(&value));
    return value;
}

bool IsMissing(const VARIANT& value) noexcept {
    return V_VT(&value) == VT_ERROR && V_ERROR(&value) == DISP_E_PARAMNOTFOUND;
}

std::string Narrowed(const OLECHAR* text, std::size_t length) {
    std::string bytes;
    bytes.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Units above 0xFF have no 8-bit form and are refused rather than replaced: 0x00E9 becomes
        // byte 0xE9, 0x20AC throws.
        if (text[i] > 0xFF) ThrowConversion(DISP_E_TYPEMISMATCH);
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(text[i])));
    }
    return bytes;
}

}  // namespace

std::string FromBstr(BSTR text) {
    // The length comes from the BSTR's prefix, so embedded nulls survive and a null BSTR gives an
    // empty string.
    return Narrowed(text, SysStringLen(text));
}

std::string FromOleText(const OLECHAR* text) {
    return text ? Narrowed(text, wcslen(text)) : std::string();
}

BSTR ToBstr(std::string_view text) {
    BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (!wide) return nullptr;
    // The step through unsigned char prevents sign extension: byte 0xE9 must become 0x00E9, not
    // 0xFFE9.
    for (std::size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<OLECHAR>(static_cast<unsigned char>(text[i]));
    return wide;
}

Variant ToBindingValue(const VARIANT& argument) {
    const VARIANT& value = Dereferenced(argument);
    // An omitted optional argument arrives as an error code and is treated like VT_EMPTY.
    if (IsMissing(value)) return Variant();
    const bool byRef = (V_VT(&value) & VT_BYREF) != 0;
    // With VT_BYREF masked off, one case serves both forms, and `byRef` picks the pointer or the
    // value.
    switch (V_VT(&value) & ~VT_BYREF) {
        case VT_EMPTY:
            return Variant();
        case VT_I2:
            return Variant(static_cast<std::int16_t>(byRef ? *V_I2REF(&value) : V_I2(&value)));
        case VT_I4:
            return Variant(static_cast<std::int32_t>(byRef ? *V_I4REF(&value) : V_I4(&value)));
        case VT_BOOL:
            return Variant((byRef ? *V_BOOLREF(&value) : V_BOOL(&value)) != VARIANT_FALSE);
        case VT_BSTR:
            return Variant(FromBstr(byRef ? *V_BSTRREF(&value) : V_BSTR(&value)));
        default:
            ThrowConversion(DISP_E_TYPEMISMATCH);
    }
}

Variant ToBindingValue(const VARIANT& argument, VarType declared) {
    const VARIANT& value = Dereferenced(argument);
    switch (V_VT(&value) & ~VT_BYREF) {
        case VT_EMPTY:
        case VT_I2:
        case VT_I4:
        case VT_BOOL:
        case VT_BSTR:
            // Types the binding can hold are converted by its own ChangeType, not by the system's
            // rules.
            return ToBindingValue(value).ChangeType(declared);
        default:
            break;
    }
    // Other types (doubles, bytes, unsigned and 64-bit integers, dates, ...) convert as
    // automation converts them to the declared type, with its overflow.
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT status = VariantChangeTypeEx(&converted, const_cast<VARIANT*>(&value),
                                               LOCALE_USER_DEFAULT, 0, VarTypeOf(declared));
    // Every failure becomes one of two statuses. A double of 40000 for a 16-bit parameter exceeds
    // 32767 and stays DISP_E_OVERFLOW; text that is no number gives DISP_E_TYPEMISMATCH.
    if (FAILED(status)) ThrowConversion(status == DISP_E_OVERFLOW ? status : DISP_E_TYPEMISMATCH);
    Variant result = ToBindingValue(converted);
    VariantClear(&converted);
    return result;
}

HRESULT ToVariant(const Variant& value, VARIANT* out) {
    VariantClear(out);
    switch (value.type()) {
        case VarType::kEmpty:
            return S_OK;
        case VarType::kI2:
            V_VT(out) = VT_I2;
            V_I2(out) = *value.GetIf<std::int16_t>();
            return S_OK;
        case VarType::kI4:
            V_VT(out) = VT_I4;
            V_I4(out) = *value.GetIf<std::int32_t>();
            return S_OK;
        case VarType::kBool:
            V_VT(out) = VT_BOOL;
            V_BOOL(out) = *value.GetIf<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        case VarType::kBstr: {
            BSTR text = ToBstr(*value.GetIf<std::string>());
            // The type is set only once the string exists, so a failed allocation never leaves a
            // VT_BSTR without its text.
            if (!text) return E_OUTOFMEMORY;
            V_VT(out) = VT_BSTR;
            V_BSTR(out) = text;
            return S_OK;
        }
    }
    return E_UNEXPECTED;
}

// A VARIANT reference fits any declared type; otherwise the type must match exactly, so
// VT_BYREF|VT_I2 is refused for a kI4 parameter. Null pointers are refused in both forms.
bool IsOutParameterOf(const VARIANT& argument, VarType declared) noexcept {
    const VARTYPE type = V_VT(&argument);
    if (type == (VT_BYREF | VT_VARIANT)) return V_VARIANTREF(&argument) != nullptr;
    return type == (VT_BYREF | VarTypeOf(declared)) && V_BYREF(&argument) != nullptr;
}

HRESULT WriteOutParameter(const Variant& value, const VARIANT& argument) {
    if (V_VT(&argument) == (VT_BYREF | VT_VARIANT))
        return ToVariant(value, V_VARIANTREF(&argument));
    // The value's type selects the pointer, without a look at the argument's own type. The two
    // must agree and the pointer must not be null, which is why CallArguments checks
    // IsOutParameterOf first.
    switch (value.type()) {
        case VarType::kI2:
            *V_I2REF(&argument) = *value.GetIf<std::int16_t>();
            return S_OK;
        case VarType::kI4:
            *V_I4REF(&argument) = *value.GetIf<std::int32_t>();
            return S_OK;
        case VarType::kBool:
            *V_BOOLREF(&argument) = *value.GetIf<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        case VarType::kBstr: {
            BSTR text = ToBstr(*value.GetIf<std::string>());
            if (!text) return E_OUTOFMEMORY;
            // The old string is freed only after the new one is allocated, so running out of
            // memory leaves the caller's variable intact.
            SysFreeString(*V_BSTRREF(&argument));
            *V_BSTRREF(&argument) = text;
            return S_OK;
        }
        // A typed reference has no way to express empty; only a VARIANT reference, handled above,
        // can take it.
        case VarType::kEmpty:
            break;
    }
    return E_UNEXPECTED;
}

}  // namespace xvekk4::com
