// The XVekK4 control as a COM object: IDispatch over the control's automation binding,
// IConnectionPointContainer with the connection point of _DXVekK4Events, and
// IProvideClassInfo2, so that script hosts and Visual Basic find its source interface.
// Apartment-threaded: the control runs on the thread that created it, and calls from
// another thread are refused with RPC_E_WRONG_THREAD. Windowless for now.
#pragma once

#include <windows.h>

#include <ocidl.h>

#include <atomic>
#include <memory>

#include "module/com/EventConnection_win32.h"
#include "module/com/Win32Prompts_win32.h"
#include "platform/automation/ControlBase.h"

namespace xvekk4::com {

class ControlObject final : public IDispatch,
                            public IConnectionPointContainer,
                            public IProvideClassInfo2 {
public:
    // A new control on the calling thread, asked for interface `iid`.
    static HRESULT Create(REFIID iid, void** object);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* dispids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override;
    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    // IProvideClassInfo2
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

private:
    ControlObject();
    ~ControlObject();

    bool OnOwnerThread() const noexcept { return GetCurrentThreadId() == ownerThread_; }
    // The type information of `guid` from the library embedded in the module.
    HRESULT TypeInfoOf(const GUID& guid, ITypeInfo** info);

    std::atomic<ULONG> references_{1};
    const DWORD ownerThread_;
    Win32Prompts prompts_;  // outlives the control
    std::unique_ptr<automation::ControlBase> control_;
    std::unique_ptr<EventConnectionPoint> events_;
    ITypeLib* typeLibrary_ = nullptr;  // loaded at the first request
};

// The embedded type library of the module (resource TYPELIB 1).
HRESULT LoadModuleTypeLibrary(ITypeLib** library);

}  // namespace xvekk4::com
