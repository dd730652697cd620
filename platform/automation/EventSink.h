// The receiving side of a control's events: a sink connected to the control gets each
// event of the control's event interface by DISPID and, when it asked for them at
// connection, the stock Error event.
#pragma once

#include <cstdint>
#include <string>

#include "platform/automation/Status.h"

namespace automation {

// The arguments of the stock Error event (DISPID kDispidErrorEvent).
struct ErrorEvent {
    std::uint16_t number = 0;  // the low 16 bits of status: 380 for 0x800A017C
    std::string description;
    HResult status = kSOk;
    std::string source;    // the module's name
    std::string helpFile;  // empty: the control names no help file
    std::uint32_t helpContext = 0;
};

class EventSink {
public:
    virtual ~EventSink() = default;

    // An event of the control's event interface. Events carry no arguments: the sink
    // reads what changed through the control, from inside this call if it likes.
    virtual void OnEvent(DispId dispid) = 0;

    // The stock Error event. Setting `cancelDisplay` keeps the control from showing
    // the description in a message box; later sinks see the flag as it stands.
    virtual void OnError(const ErrorEvent& error, bool& cancelDisplay) {
        static_cast<void>(error);
        static_cast<void>(cancelDisplay);
    }
};

// Whether a sink receives the stock Error event besides the events of the control's
// event interface. Hosts that bind only the event interface do not see it.
enum class StockEvents : std::uint8_t { kExcluded, kIncluded };

// Identifies a connection for Disconnect; never 0.
using ConnectionCookie = std::uint32_t;

}  // namespace automation
