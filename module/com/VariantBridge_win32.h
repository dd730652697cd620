// The values between OLE Automation's VARIANTs and the automation binding's Variants:
// VT_I2, VT_I4, VT_BOOL and VT_BSTR as they stand; other types through the system's
// coercion to the declared type; texts as 8-bit Latin-1 (every character U+0000..U+00FF
// is one byte of the control's text).
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <string>
#include <string_view>

#include "platform/automation/Variant.h"

namespace xvekk4::com {

// The value of `value` (a VT_BYREF one is read through) in `declared`, converted as the
// binding converts. Throws automation::AutomationError with DISP_E_TYPEMISMATCH or
// DISP_E_OVERFLOW when it does not convert.
automation::Variant ToBindingValue(const VARIANT& value, automation::VarType declared);

// The same without a declared type: the binding's types as they are, VT_EMPTY for
// VT_EMPTY and a missing argument; DISP_E_TYPEMISMATCH for any other type.
automation::Variant ToBindingValue(const VARIANT& value);

// `value` as a VARIANT (VT_EMPTY for an empty one) in `*out`, which must be
// initialised; what it held is cleared first. E_OUTOFMEMORY when a text cannot be made.
HRESULT ToVariant(const automation::Variant& value, VARIANT* out);

// An out-parameter as the caller passed it: VT_BYREF of its declared type, or
// VT_BYREF|VT_VARIANT as script hosts pass every variable. False for any other.
bool IsOutParameterOf(const VARIANT& argument, automation::VarType declared) noexcept;

// Writes `value` (in the declared type) through an out-parameter that IsOutParameterOf
// accepted.
HRESULT WriteOutParameter(const automation::Variant& value, const VARIANT& argument);

// Texts: BSTR to 8-bit text, throwing DISP_E_TYPEMISMATCH for a character beyond U+00FF,
// and back. A null BSTR is the empty text.
std::string FromBstr(BSTR text);
// The same for a NUL-terminated text that is no BSTR (a name of GetIDsOfNames).
std::string FromOleText(const OLECHAR* text);
BSTR ToBstr(std::string_view text);

}  // namespace xvekk4::com
