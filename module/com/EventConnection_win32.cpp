/*
 * Relays the control's events to the sinks a host has advised, as calls on their IDispatch. Advise
 * wraps the host's interface in a Sink, connects it to the control and stores it under the cookie
 * the control returned, which the host gets too. The control then calls OnEvent or OnError on that
 * Sink until Unadvise or DisconnectAll disconnects it; a connected Sink is destroyed only after
 * that. What a handler's Invoke returns is dropped, and only the cancel flag of OnError travels
 * back to the control.
 */
#include "module/com/EventConnection_win32.h"

#include <olectl.h>

#include <array>
#include <new>

#include "module/com/VariantBridge_win32.h"

namespace xvekk4::com {

// One advised sink, connected to the control with the stock events.
class EventConnectionPoint::Sink final : public automation::EventSink {
public:
    // Takes over a reference the caller already holds, hence no AddRef; the destructor gives it
    // back.
    explicit Sink(IDispatch* dispatch) : dispatch_(dispatch) {}
    ~Sink() override { dispatch_->Release(); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void OnEvent(automation::DispId dispid) override {
        // The host may unadvise this sink from inside its handler: nothing of this
        // object is used once the call has begun.
        IDispatch* dispatch = dispatch_;
        // An Unadvise from the handler destroys this Sink along with its reference; this extra one
        // keeps the host's object alive until Invoke returns.
        dispatch->AddRef();
        DISPPARAMS none{};
        static_cast<void>(dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                           &none, nullptr, nullptr, nullptr));
        dispatch->Release();
    }

    // Error(short Number, BSTR* Description, SCODE Scode, BSTR Source, BSTR HelpFile,
    //       long HelpContext, VARIANT_BOOL* CancelDisplay)
    void OnError(const automation::ErrorEvent& error, bool& cancelDisplay) override {
        IDispatch* dispatch = dispatch_;
        dispatch->AddRef();
        BSTR description = ToBstr(error.description);
        VARIANT_BOOL cancel = cancelDisplay ? VARIANT_TRUE : VARIANT_FALSE;
        std::array<VARIANT, 7> arguments{};  // in reverse order, as DISPPARAMS has them
        for (VARIANT& argument : arguments)
            VariantInit(&argument);
        // The last element is the first parameter: Number sits at index 6, CancelDisplay at index
        // 0.
        V_VT(&arguments[6]) = VT_I2;
        V_I2(&arguments[6]) = static_cast<SHORT>(error.number);
        V_VT(&arguments[5]) = VT_BYREF | VT_BSTR;
        // The handler may put another string in `description`; whatever it holds after the call is
        // freed below.
        V_BSTRREF(&arguments[5]) = &description;
        V_VT(&arguments[4]) = VT_I4;
        V_I4(&arguments[4]) = static_cast<LONG>(error.status);
        V_VT(&arguments[3]) = VT_BSTR;
        V_BSTR(&arguments[3]) = ToBstr(error.source);
        V_VT(&arguments[2]) = VT_BSTR;
        V_BSTR(&arguments[2]) = ToBstr(error.helpFile);
        V_VT(&arguments[1]) = VT_I4;
        V_I4(&arguments[1]) = static_cast<LONG>(error.helpContext);
        V_VT(&arguments[0]) = VT_BYREF | VT_BOOL;
        V_BOOLREF(&arguments[0]) = &cancel;
        DISPPARAMS params{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
        static_cast<void>(dispatch->Invoke(DISPID_ERROREVENT, IID_NULL, LOCALE_USER_DEFAULT,
                                           DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
        dispatch->Release();
        // Only Source and HelpFile own strings inside their VARIANT; the VT_BYREF arguments point
        // at locals of this method.
        for (std::size_t i : {2u, 3u})
            VariantClear(&arguments[i]);
        SysFreeString(description);
        // The flag went in with the caller's value, so a handler that leaves it alone changes
        // nothing.
        cancelDisplay = cancel != VARIANT_FALSE;
    }

private:
    IDispatch* dispatch_;
};

EventConnectionPoint::EventConnectionPoint(IConnectionPointContainer& container,
                                           automation::ControlBase& control, const IID& events,
                                           DWORD ownerThread)
    : container_(container), control_(control), events_(events), ownerThread_(ownerThread) {}

// Uses control_, so the control must outlive the connection point.
EventConnectionPoint::~EventConnectionPoint() {
    DisconnectAll();
}

void EventConnectionPoint::DisconnectAll() noexcept {
    for (const auto& [cookie, sink] : sinks_)
        control_.Disconnect(cookie);
    sinks_.clear();
}

HRESULT EventConnectionPoint::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG EventConnectionPoint::AddRef() {
    // The count is the container's: a host that holds only the connection point still keeps the
    // whole object alive.
    return container_.AddRef();
}

ULONG EventConnectionPoint::Release() {
    return container_.Release();
}

HRESULT EventConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = events_;
    return S_OK;
}

HRESULT EventConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container) return E_POINTER;
    *container = &container_;
    container_.AddRef();
    return S_OK;
}

HRESULT EventConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    // A sink answers the event interface; a script host's sink may answer IDispatch alone.
    IDispatch* dispatch = nullptr;
    // Whichever query succeeds leaves one reference in `dispatch`, which the Sink then owns.
    if (FAILED(sink->QueryInterface(events_, reinterpret_cast<void**>(&dispatch))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return CONNECT_E_CANNOTCONNECT;
    std::unique_ptr<Sink> connection;
    try {
        connection = std::make_unique<Sink>(dispatch);
    } catch (const std::bad_alloc&) {
        dispatch->Release();  // the sink would have owned it
        return E_OUTOFMEMORY;
    }
    // A connection whose sink cannot be kept is taken back: the control must never call
    // a sink that is gone.
    automation::ConnectionCookie connected = 0;
    try {
        // The control is given the Sink's address; moving the unique_ptr into the map does not
        // move the Sink itself.
        connected = control_.Connect(*connection, automation::StockEvents::kIncluded);
        sinks_.emplace(connected, std::move(connection));
    } catch (const std::bad_alloc&) {
        // Zero means Connect itself threw, so there is nothing to take back; otherwise the map
        // could not store the sink.
        if (connected != 0) control_.Disconnect(connected);
        return E_OUTOFMEMORY;
    }
    *cookie = connected;
    return S_OK;
}

HRESULT EventConnectionPoint::Unadvise(DWORD cookie) {
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    const auto found = sinks_.find(cookie);
    if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
    // Disconnect comes before erase, which destroys the Sink and releases the host's interface.
    control_.Disconnect(cookie);
    sinks_.erase(found);
    return S_OK;
}

HRESULT EventConnectionPoint::EnumConnections(IEnumConnections** connections) {
    if (connections) *connections = nullptr;
    return E_NOTIMPL;
}

}  // namespace xvekk4::com
