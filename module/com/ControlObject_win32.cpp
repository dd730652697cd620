/*
 * Wraps the control made by CreateControl as a COM object that scripts and hosts can call. Names
 * and calls go through the dispatch bridge to the control, events go out through the single
 * connection point, and type information comes from the library embedded in the module, loaded on
 * first need. Name lookup, calls and finding the connection point are refused on any thread but
 * the one that created the object. Create relies on a new object starting with one reference, and
 * the last Release destroys it.
 */
#include "module/com/ControlObject_win32.h"

#include <olectl.h>

#include <new>
#include <vector>

#include "control/XVekK4Guids.h"
#include "module/XVekK4Module.h"
#include "module/com/ComGuid_win32.h"
#include "module/com/DispatchBridge_win32.h"
#include "module/com/ServerLifetime_win32.h"

namespace xvekk4::com {
namespace {

// One connection point, handed out once.
class ConnectionPointEnumerator final : public IEnumConnectionPoints {
public:
    // The enumerator keeps its own reference to the point for as long as it lives. `position` is 0
    // while the point is still to be handed out and 1 at the end.
    explicit ConnectionPointEnumerator(IConnectionPoint* point, ULONG position = 0)
        : point_(point), position_(position) {
        point_->AddRef();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumConnectionPoints)) {
            *object = static_cast<IEnumConnectionPoints*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because no member may be read after `delete this`.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, IConnectionPoint** points,
                                   ULONG* fetched) override {
        // By COM's rule the caller may leave out `fetched` only when asking for at most one item,
        // since the return code then says enough.
        if (!points || (count > 1 && !fetched)) return E_POINTER;
        ULONG given = 0;
        if (count > 0 && position_ == 0) {
            points[0] = point_;
            // The caller receives a reference of its own and has to release it.
            point_->AddRef();
            given = 1;
            position_ = 1;
        }
        if (fetched) *fetched = given;
        // Asking for three gives one point and S_FALSE; asking for none gives S_OK and leaves the
        // position alone.
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        // From the start, Skip(1) moves to the end with S_OK, while Skip(2) also moves there but
        // returns S_FALSE, as only one item could be skipped.
        const ULONG skipped = count > 0 && position_ == 0 ? 1 : 0;
        position_ += skipped;
        return skipped == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    // The copy starts at the same position but counts its references separately, so the two then
    // advance independently.
    HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** clone) override {
        if (!clone) return E_POINTER;
        *clone = new (std::nothrow) ConnectionPointEnumerator(point_, position_);
        return *clone ? S_OK : E_OUTOFMEMORY;
    }

private:
    // Private, so that an enumerator can end only through Release.
    ~ConnectionPointEnumerator() { point_->Release(); }

    std::atomic<ULONG> references_{1};
    IConnectionPoint* point_;
    ULONG position_;
};

// The module's own file, for its embedded type library.
std::vector<wchar_t> ModuleFileName() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(ModuleInstance(), path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // The whole buffer is returned, with the NUL after the path and unused space behind it.
        // Callers must read it up to the NUL and not take size() for the path's length.
        if (length < path.size()) return path;
        path.resize(path.size() * 2);
    }
}

}  // namespace

HRESULT LoadModuleTypeLibrary(ITypeLib** library) {
    *library = nullptr;
    const std::vector<wchar_t> path = ModuleFileName();
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
    // REGKIND_NONE loads the library without registering it, so that merely loading it leaves the
    // registry unchanged.
    return LoadTypeLibEx(path.data(), REGKIND_NONE, library);
}

HRESULT ControlObject::Create(REFIID iid, void** object) {
    *object = nullptr;
    ControlObject* control = nullptr;
    try {
        control = new ControlObject();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return E_FAIL;
    }
    // On success the caller's reference is the only one left after the Release. When the interface
    // is not supported, that same Release destroys the new object, so nothing leaks.
    const HRESULT status = control->QueryInterface(iid, object);
    control->Release();
    return status;
}

ControlObject::ControlObject()
    : ownerThread_(GetCurrentThreadId()), control_(xvekk4::CreateControl(prompts_)) {
    events_ = std::make_unique<EventConnectionPoint>(*this, *control_, ToGuid(kIidDXVekK4Events),
                                                     ownerThread_);
    // Must stay the last step: if anything above throws, the destructor does not run, and an
    // earlier ObjectCreated would have no matching ObjectDestroyed.
    ObjectCreated();
}

ControlObject::~ControlObject() {
    // The sinks go before the control, which closes the camera's port.
    events_.reset();
    control_.reset();
    if (typeLibrary_) typeLibrary_->Release();
    // Reported after the members above are released, so the server still counts this object while
    // its sinks and its control are shutting down.
    ObjectDestroyed();
}

HRESULT ControlObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // IUnknown always yields the IDispatch pointer. COM compares IUnknown pointers to tell whether
    // two interfaces belong to one object, so this choice must be the same on each call.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, ToGuid(kIidDXVekK4)))
        *object = static_cast<IDispatch*>(this);
    else if (IsEqualIID(iid, IID_IConnectionPointContainer))
        *object = static_cast<IConnectionPointContainer*>(this);
    else if (IsEqualIID(iid, IID_IProvideClassInfo) || IsEqualIID(iid, IID_IProvideClassInfo2))
        *object = static_cast<IProvideClassInfo2*>(this);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG ControlObject::AddRef() {
    return ++references_;
}

ULONG ControlObject::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT ControlObject::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT ControlObject::TypeInfoOf(const GUID& guid, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    // The library is loaded once and kept until the destructor releases it; objects that are never
    // asked for type information do not load it.
    if (!typeLibrary_) {
        if (const HRESULT loaded = LoadModuleTypeLibrary(&typeLibrary_); FAILED(loaded))
            return loaded;
    }
    return typeLibrary_->GetTypeInfoOfGuid(guid, info);
}

HRESULT ControlObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    // GetTypeInfoCount reports a single description, so 0 is the only valid index.
    if (index != 0) return DISP_E_BADINDEX;
    return TypeInfoOf(ToGuid(kIidDXVekK4), info);
}

HRESULT ControlObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                     DISPID* dispids) {
    // The parameter is reserved in IDispatch and must be IID_NULL; Invoke makes the same check.
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    return com::GetIdsOfNames(control_->dispatchTable(), names, count, dispids);
}

HRESULT ControlObject::Invoke(DISPID dispid, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    // A sink may release the host's last reference from inside an event of this call.
    AddRef();
    const HRESULT status =
        com::Invoke(*control_, dispid, flags, params, result, exception, argumentError);
    // This may destroy the object, so only the local `status` is used afterwards.
    Release();
    return status;
}

HRESULT ControlObject::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (!points) return E_POINTER;
    *points = new (std::nothrow) ConnectionPointEnumerator(events_.get());
    return *points ? S_OK : E_OUTOFMEMORY;
}

HRESULT ControlObject::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    // The events interface is the only one with a connection point. For any other the caller gets
    // the null stored above.
    if (!IsEqualIID(iid, ToGuid(kIidDXVekK4Events))) return CONNECT_E_NOCONNECTION;
    *point = events_.get();
    events_->AddRef();
    return S_OK;
}

HRESULT ControlObject::GetClassInfo(ITypeInfo** info) {
    // Asks for the class itself, which lists its interfaces, whereas GetTypeInfo describes the
    // dispatch interface.
    return TypeInfoOf(ToGuid(kClsidXVekK4), info);
}

HRESULT ControlObject::GetGUID(DWORD kind, GUID* guid) {
    if (!guid) return E_POINTER;
    // The one kind answered is the default event interface, which lets a host find and connect its
    // sink without searching the type information.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *guid = ToGuid(kIidDXVekK4Events);
    return S_OK;
}

}  // namespace xvekk4::com
