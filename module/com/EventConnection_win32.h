// The connection point of the control's event interface _DXVekK4Events: each sink
// that a host advises receives the events through its IDispatch::Invoke with the
// events' DISPIDs, and the stock Error event (DISPID_ERROREVENT) with its seven
// arguments, synchronously on the control's thread.
#pragma once

#include <windows.h>

#include <ocidl.h>

#include <map>
#include <memory>

#include "platform/automation/ControlBase.h"

namespace xvekk4::com {

class EventConnectionPoint final : public IConnectionPoint {
public:
    // `container` owns this object and keeps it alive: AddRef and Release are its.
    EventConnectionPoint(IConnectionPointContainer& container, automation::ControlBase& control,
                         const IID& events, DWORD ownerThread);
    ~EventConnectionPoint();
    EventConnectionPoint(const EventConnectionPoint&) = delete;
    EventConnectionPoint& operator=(const EventConnectionPoint&) = delete;

    // Disconnects every sink, releasing them; the control goes on without sinks.
    void DisconnectAll() noexcept;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IConnectionPoint
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE
    GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

private:
    class Sink;

    bool OnOwnerThread() const noexcept { return GetCurrentThreadId() == ownerThread_; }

    IConnectionPointContainer& container_;
    automation::ControlBase& control_;
    IID events_;
    DWORD ownerThread_;
    std::map<DWORD, std::unique_ptr<Sink>> sinks_;
};

}  // namespace xvekk4::com
