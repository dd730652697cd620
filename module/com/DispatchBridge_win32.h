// IDispatch as a thin bridge over the automation binding: names to DISPIDs, and
// Invoke's DISPPARAMS to the binding's arguments and back, with its errors as
// automation reports them.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include "platform/automation/ControlBase.h"

namespace xvekk4::com {

// GetIDsOfNames: the member's DISPID; names match in any case. Named parameters are not
// supported: asking for any gives DISP_E_UNKNOWNNAME, with DISPID_UNKNOWN for each of
// them, as for an unknown member.
HRESULT GetIdsOfNames(const automation::DispatchTable& table, LPOLESTR* names, UINT count,
                      DISPID* dispids);

// Invoke on `control`:
// - the kind comes from the member and the flags: a property is read (DISPATCH_PROPERTYGET)
//   or written (DISPATCH_PROPERTYPUT, its value the named argument DISPID_PROPERTYPUT);
//   a method is called (DISPATCH_METHOD); anything else is DISP_E_MEMBERNOTFOUND;
// - in-parameters convert to their declared types (puArgErr names the one that does not:
//   DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW); out-parameters are VT_BYREF of their type
//   or VT_BYREF|VT_VARIANT, and are written only when the call succeeds;
// - the binding's own errors (unknown member, argument count, conversions) are returned
//   as they are; the control's errors are DISP_E_EXCEPTION with `exception` filled in:
//   the control's status as scode, its description and source.
HRESULT Invoke(automation::ControlBase& control, DISPID dispid, WORD flags, DISPPARAMS* params,
               VARIANT* result, EXCEPINFO* exception, UINT* argumentError);

}  // namespace xvekk4::com
