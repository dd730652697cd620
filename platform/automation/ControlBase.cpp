/*
 * Checks a control's description while the control is constructed, then answers lookups and fires
 * events from it. Calls run through the dispatcher, and events run through the connection point
 * after a check against the event table. Construction ends with std::logic_error when the
 * description breaks a rule, so a finished control has one usable entry per property with
 * predefined strings. Errors go to the sinks first and to the message box last.
 */
#include "platform/automation/ControlBase.h"

#include <stdexcept>
#include <utility>

#include "platform/automation/AutomationError.h"

namespace automation {
namespace {

// A sink's OnEvent receives just the DISPID, so an event described with parameters or a result
// would have no way to pass them.
void RequireArgumentlessEvents(const InterfaceDescription& events) {
    for (const MemberDescription& event : events.members) {
        if (event.kind != MemberKind::kMethod || event.type != VarType::kEmpty ||
            !event.params.empty()) {
            throw std::logic_error("event " + std::string(event.name) + " of " +
                                   std::string(events.name) +
                                   " is not a method without parameters and result");
        }
    }
}

}  // namespace

ControlBase::ControlBase(const ControlDescription& description, std::vector<Binding> bindings,
                         PromptService& prompts)
    : description_(description),
      dispatcher_(description.dispatchInterface, std::move(bindings),
                  std::string(description.moduleName)),
      eventTable_(description.eventInterface),
      prompts_(prompts) {
    // Both checks run in the body because the predefined strings are looked up in the dispatcher's
    // table, which exists only once the member initializers are done.
    RequireArgumentlessEvents(description.eventInterface);
    RequireValidPredefinedStrings();
}

void ControlBase::RequireValidPredefinedStrings() const {
    for (const PredefinedStrings& entry : description_.predefinedStrings) {
        const MemberDescription* member = dispatchTable().Find(entry.dispid);
        if (!member || member->kind != MemberKind::kProperty || member->type != VarType::kBstr) {
            throw std::logic_error("predefined strings for DISPID " + std::to_string(entry.dispid) +
                                   ", which is no VT_BSTR property");
        }
        // The search returns the first entry with a DISPID. With entries for 1, 4 and 1, the third
        // finds the first, the addresses differ and the duplicate is reported.
        if (FindPredefinedStrings(entry.dispid) != &entry) {
            throw std::logic_error("predefined strings for " + std::string(member->name) +
                                   " given twice");
        }
    }
}

const PredefinedStrings* ControlBase::FindPredefinedStrings(DispId dispid) const noexcept {
    for (const PredefinedStrings& entry : description_.predefinedStrings) {
        if (entry.dispid == dispid) return &entry;
    }
    return nullptr;
}

std::vector<PredefinedString> ControlBase::GetPredefinedStrings(DispId dispid) const {
    std::vector<PredefinedString> strings;
    if (const PredefinedStrings* entry = FindPredefinedStrings(dispid)) {
        for (std::uint32_t cookie = 0; cookie < entry->texts.size(); ++cookie) {
            strings.push_back({cookie, std::string(entry->texts[cookie])});
        }
    }
    return strings;
}

std::optional<Variant> ControlBase::GetPredefinedValue(DispId dispid, std::uint32_t cookie) const {
    const PredefinedStrings* entry = FindPredefinedStrings(dispid);
    // With three texts the cookies 0 to 2 are valid, and 3 already gives no value.
    if (!entry || cookie >= entry->texts.size()) return std::nullopt;
    return Variant(entry->texts[cookie]);
}

void ControlBase::FireEvent(DispId dispid) {
    if (!eventTable_.Find(dispid)) {
        throw std::logic_error("event DISPID " + std::to_string(dispid) + " is not in " +
                               std::string(eventTable_.description().name));
    }
    events_.Fire(dispid);
}

void ControlBase::FireError(HResult status, std::string_view description) {
    // The event owns copies of its texts, so the message box below shows the same description even
    // if a sink changes the string that the caller passed.
    const ErrorEvent error{
        .number = StatusCode(status),
        .description = std::string(description),
        .status = status,
        .source = std::string(moduleName()),
        .helpFile = {},
        .helpContext = 0,
    };
    const bool cancelDisplay = events_.FireError(error);
    if (!cancelDisplay) prompts_.ShowMessage(error.description, error.source);
}

void ControlBase::ThrowError(HResult status, const std::string& description) const {
    throw AutomationError(status, description, std::string(moduleName()));
}

}  // namespace automation
