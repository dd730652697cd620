// The base of an automation control (the part that the platform's control class gives
// an ActiveX control): its dispatch interface with the bound handlers, the connection
// point of its event interface, the stock Error event with its message box, automation
// errors with the module's name as source, the modified flag, predefined values for
// property browsing and the version of its persisted state.
//
// A control derives from it and hands over its handlers while it is constructed; the
// handlers keep a reference to the control and run only after construction:
//
//   CXVekCamCtrl::CXVekCamCtrl(automation::PromptService& prompts)
//       : ControlBase(XVekK4ControlDescription(), Bindings(*this), prompts) {}
//   std::vector<automation::Binding> CXVekCamCtrl::Bindings(CXVekCamCtrl& self) {  // static
//       return {automation::Binding::Property(1, self, &CXVekCamCtrl::GetComPort,
//                                             &CXVekCamCtrl::SetComPort), ...};
//   }
//
// Single-threaded, and re-entrant: a sink may call Invoke from inside an event, and
// handlers may fire events.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Argument.h"
#include "platform/automation/Binding.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/DispatchTable.h"
#include "platform/automation/Dispatcher.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/Guid.h"
#include "platform/automation/InterfaceDescription.h"
#include "platform/automation/PromptService.h"
#include "platform/automation/Status.h"
#include "platform/automation/TypeLibrary.h"
#include "platform/automation/Variant.h"

namespace automation {

// The texts that a VT_BSTR property offers to a property browser; the cookie of a text
// is its index, and the value of a cookie is its text.
struct PredefinedStrings {
    DispId dispid = 0;
    std::span<const std::string_view> texts = {};
};

struct PredefinedString {
    std::uint32_t cookie;
    std::string text;
    friend bool operator==(const PredefinedString&, const PredefinedString&) = default;
};

// The version stamp of the control's persisted state.
struct PersistedVersion {
    std::uint16_t major = 1;
    std::uint16_t minor = 0;
    // As the platform stores it: major in the high word, minor in the low word.
    constexpr std::uint32_t Packed() const noexcept {
        return (static_cast<std::uint32_t>(major) << 16) | minor;
    }
    friend bool operator==(const PersistedVersion&, const PersistedVersion&) = default;
};

// What a control is, written once as constexpr data by the control.
struct ControlDescription {
    std::string_view moduleName = {};  // source of the control's errors, caption of its error box
    InterfaceDescription dispatchInterface = {};
    InterfaceDescription eventInterface = {};  // its members: methods without parameters or result
    std::span<const PredefinedStrings> predefinedStrings = {};
    PersistedVersion persistedVersion = {};
    // The type library that describes the control's class; none for a control that has
    // no registered library.
    const TypeLibraryDescription* typeLibrary = nullptr;
    // The class IDs of the property pages that a container's property frame shows.
    std::span<const Guid> propertyPages = {};
};

class ControlBase {
public:
    // Binds the dispatch interface to `bindings` (see Dispatcher for what is checked)
    // and checks the event interface and the predefined strings (each for a described
    // VT_BSTR property, at most once); failures throw std::logic_error. `prompts` shows
    // the stock Error event's message box and must outlive the control.
    ControlBase(const ControlDescription& description, std::vector<Binding> bindings,
                PromptService& prompts);
    virtual ~ControlBase() = default;
    ControlBase(const ControlBase&) = delete;
    ControlBase& operator=(const ControlBase&) = delete;

    std::string_view moduleName() const noexcept { return description_.moduleName; }
    const DispatchTable& dispatchTable() const noexcept { return dispatcher_.table(); }
    const DispatchTable& eventTable() const noexcept { return eventTable_; }

    // Calls a property or method of the dispatch interface; see Dispatcher::Invoke.
    // Exceptions other than AutomationError that escape a handler reach the caller as
    // DISP_E_EXCEPTION with the module's name as source.
    Variant Invoke(DispId dispid, InvokeKind kind, const std::vector<Argument>& args = {}) {
        return dispatcher_.Invoke(dispid, kind, args);
    }
    Variant Invoke(std::string_view name, InvokeKind kind, const std::vector<Argument>& args = {}) {
        return dispatcher_.Invoke(name, kind, args);
    }
    DispId GetIdOfName(std::string_view name) const { return dispatchTable().GetIdOfName(name); }

    // Connects a sink to the event interface and, with StockEvents::kIncluded, to the
    // stock Error event. See ConnectionPoint for firing.
    ConnectionCookie Connect(EventSink& sink, StockEvents stockEvents = StockEvents::kExcluded) {
        return events_.Connect(sink, stockEvents);
    }
    bool Disconnect(ConnectionCookie cookie) noexcept { return events_.Disconnect(cookie); }

    // The container's dirty flag.
    bool IsModified() const noexcept { return modified_; }

    // The predefined texts of a property with their cookies; empty for a property that
    // offers none.
    std::vector<PredefinedString> GetPredefinedStrings(DispId dispid) const;
    // The value of a cookie (its text, as VT_BSTR); none for an unknown property or
    // cookie.
    std::optional<Variant> GetPredefinedValue(DispId dispid, std::uint32_t cookie) const;

    PersistedVersion persistedVersion() const noexcept { return description_.persistedVersion; }

    // The library that describes the control's class and interfaces, if it has one.
    const TypeLibraryDescription* typeLibrary() const noexcept { return description_.typeLibrary; }
    std::span<const Guid> propertyPages() const noexcept { return description_.propertyPages; }

protected:
    // Fires an event of the event interface to every connected sink, synchronously and
    // in connection order; what sinks throw is dropped. An event that the event
    // interface does not describe is a programming error: std::logic_error, nothing is
    // fired.
    void FireEvent(DispId dispid);

    // Fires the stock Error event (number = low 16 bits of status, the description,
    // status, the module's name as source, no help file, help context 0, cancel-display
    // false at start) to the sinks that asked for stock events. Unless one of them sets
    // cancel-display, the description is shown in a message box captioned with the
    // module's name.
    void FireError(HResult status, std::string_view description);

    // Throws AutomationError with the module's name as source.
    [[noreturn]] void ThrowError(HResult status, const std::string& description) const;

    void SetModifiedFlag(bool modified = true) noexcept { modified_ = modified; }

    PromptService& prompts() const noexcept { return prompts_; }

private:
    const PredefinedStrings* FindPredefinedStrings(DispId dispid) const noexcept;
    void RequireValidPredefinedStrings() const;

    ControlDescription description_;
    Dispatcher dispatcher_;
    DispatchTable eventTable_;
    ConnectionPoint events_;
    PromptService& prompts_;
    bool modified_ = false;
};

}  // namespace automation
