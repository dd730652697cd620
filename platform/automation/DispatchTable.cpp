/*
 * Checks an interface description once, at construction, and then finds its members by scanning
 * them in order. The two index searches do the work, and the other lookups turn their position
 * into a pointer or a DISPID. Nothing is cached or changed after construction, so a position stays
 * valid for as long as the table does.
 */
#include "platform/automation/DispatchTable.h"

#include <stdexcept>
#include <string>

#include "platform/automation/AutomationError.h"

namespace automation {
namespace {

void RequireConsistent(const InterfaceDescription& description) {
    const auto problem = FindDescriptionProblem(description);
    if (!problem) return;
    std::string message =
        "interface " + std::string(description.name) + ": " + std::string(problem->what);
    // The problem's index may lie outside the members. The message then names just the interface,
    // as reading the member would run past the array.
    if (problem->memberIndex < description.members.size()) {
        const MemberDescription& member = description.members[problem->memberIndex];
        message += " (member " + std::to_string(problem->memberIndex) + ", " +
                   std::string(member.name) + ", DISPID " + std::to_string(member.dispid) + ")";
    }
    throw std::logic_error(message);
}

}  // namespace

DispatchTable::DispatchTable(const InterfaceDescription& description) : description_(description) {
    RequireConsistent(description_);
}

std::optional<std::size_t> DispatchTable::IndexOf(DispId dispid) const noexcept {
    for (std::size_t i = 0; i < members().size(); ++i) {
        if (members()[i].dispid == dispid) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> DispatchTable::IndexOfName(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < members().size(); ++i) {
        if (NamesEqual(members()[i].name, name)) return i;
    }
    return std::nullopt;
}

// The pointer leads into the description's own array and not into the table, so it stays good as
// long as that array lives. Null means that no member has this DISPID.
const MemberDescription* DispatchTable::Find(DispId dispid) const noexcept {
    const auto index = IndexOf(dispid);
    return index ? &members()[*index] : nullptr;
}

const MemberDescription* DispatchTable::FindByName(std::string_view name) const noexcept {
    const auto index = IndexOfName(name);
    return index ? &members()[*index] : nullptr;
}

DispId DispatchTable::GetIdOfName(std::string_view name) const {
    if (const MemberDescription* member = FindByName(name)) return member->dispid;
    throw AutomationError(kDispEUnknownName, "Unknown name: " + std::string(name) +
                                                 " is not a member of " +
                                                 std::string(description_.name));
}

}  // namespace automation
