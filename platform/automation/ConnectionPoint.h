// The event sinks connected to a control, and synchronous firing to them.
#pragma once

#include <vector>

#include "platform/automation/EventSink.h"
#include "platform/automation/Status.h"

namespace automation {

class ConnectionPoint {
public:
    // Connects `sink`, which must stay alive until it is disconnected. Sinks are called
    // in the order of connection.
    ConnectionCookie Connect(EventSink& sink, StockEvents stockEvents);
    // False when the cookie names no connection (never issued, or disconnected).
    bool Disconnect(ConnectionCookie cookie) noexcept;
    bool IsConnected(ConnectionCookie cookie) const noexcept;
    std::size_t size() const noexcept { return connections_.size(); }

    // Calls OnEvent of every connected sink, one after the other, before returning.
    // Works on a copy of the list, so sinks may connect and disconnect from inside
    // their handler: a sink connected during a firing gets the next event, a sink
    // disconnected during a firing is not called any more. Whatever a sink throws is
    // caught and dropped, so it never unwinds through the code that fired.
    void Fire(DispId dispid);

    // Calls OnError of every sink connected with StockEvents::kIncluded, in the same
    // way; returns the cancel-display flag as the sinks left it (false when none).
    bool FireError(const ErrorEvent& error);

private:
    struct Connection {
        ConnectionCookie cookie;
        EventSink* sink;
        StockEvents stockEvents;
    };

    template <class Call>
    void CallEach(bool stockEventsOnly, Call call);

    std::vector<Connection> connections_;
    ConnectionCookie nextCookie_ = 1;
};

}  // namespace automation
