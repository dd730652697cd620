/*
 * Keeps the connected sinks in a list keyed by cookie and calls them synchronously. Both firing
 * methods go through CallEach, which walks a copy of the list but checks each cookie against the
 * live one.
 */
#include "platform/automation/ConnectionPoint.h"

#include <algorithm>

namespace automation {

ConnectionCookie ConnectionPoint::Connect(EventSink& sink, StockEvents stockEvents) {
    // Cookies count up and are not handed out again after a disconnect, so an old one cannot match
    // a later connection. A sink connected twice gets two cookies and two calls.
    const ConnectionCookie cookie = nextCookie_++;
    connections_.push_back({cookie, &sink, stockEvents});
    return cookie;
}

bool ConnectionPoint::Disconnect(ConnectionCookie cookie) noexcept {
    const auto erased = std::erase_if(connections_, [cookie](const Connection& connection) {
        return connection.cookie == cookie;
    });
    return erased != 0;
}

bool ConnectionPoint::IsConnected(ConnectionCookie cookie) const noexcept {
    return std::any_of(
        connections_.begin(), connections_.end(),
        [cookie](const Connection& connection) { return connection.cookie == cookie; });
}

template <class Call>
void ConnectionPoint::CallEach(bool stockEventsOnly, Call call) {
    // A handler that connects or disconnects changes connections_, which would invalidate
    // iterators of a loop running over it directly.
    const std::vector<Connection> snapshot = connections_;
    for (const Connection& connection : snapshot) {
        if (stockEventsOnly && connection.stockEvents != StockEvents::kIncluded) continue;
        // A sink disconnected by an earlier handler may already be gone.
        if (!IsConnected(connection.cookie)) continue;
        try {
            call(*connection.sink);
        } catch (...) {
            // A host's handler failing is the host's affair; the operation that fired
            // must run to its end.
        }
    }
}

void ConnectionPoint::Fire(DispId dispid) {
    CallEach(false, [dispid](EventSink& sink) { sink.OnEvent(dispid); });
}

bool ConnectionPoint::FireError(const ErrorEvent& error) {
    // One flag is passed to the sinks in turn: each sees what the earlier ones left, and the last
    // write decides.
    bool cancelDisplay = false;
    CallEach(true, [&](EventSink& sink) { sink.OnError(error, cancelDisplay); });
    return cancelDisplay;
}

}  // namespace automation
