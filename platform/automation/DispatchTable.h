// The runtime view of an interface description: lookup of members by DISPID and by
// name (without regard to case, as automation's GetIDsOfNames).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/automation/InterfaceDescription.h"
#include "platform/automation/Status.h"

namespace automation {

class DispatchTable {
public:
    // Throws std::logic_error when the description is inconsistent (see
    // FindDescriptionProblem). The description's arrays must outlive the table, as
    // constexpr tables do.
    explicit DispatchTable(const InterfaceDescription& description);

    const InterfaceDescription& description() const noexcept { return description_; }
    std::span<const MemberDescription> members() const noexcept { return description_.members; }

    // Position of the member in members().
    std::optional<std::size_t> IndexOf(DispId dispid) const noexcept;
    std::optional<std::size_t> IndexOfName(std::string_view name) const noexcept;

    const MemberDescription* Find(DispId dispid) const noexcept;
    const MemberDescription* FindByName(std::string_view name) const noexcept;

    // The DISPID of a name; DISP_E_UNKNOWNNAME (AutomationError) when there is none.
    DispId GetIdOfName(std::string_view name) const;

private:
    InterfaceDescription description_;
};

}  // namespace automation
