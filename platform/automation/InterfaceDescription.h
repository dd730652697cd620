// The data description of a dispatch interface: its members with DISPIDs, names,
// kinds, types and help strings. A control writes each of its interfaces once as
// constexpr data; the runtime dispatch table and the printable description are both
// made from it, and hosts walk it (members, params) to print it in their own format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/automation/Guid.h"
#include "platform/automation/Status.h"
#include "platform/automation/Variant.h"
#include "platform/text/TextKind.h"

namespace automation {

enum class MemberKind : std::uint8_t { kProperty, kMethod };

// "property" or "method".
std::string_view MemberKindName(MemberKind kind) noexcept;

struct ParamDescription {
    std::string_view name = {};
    VarType type = VarType::kEmpty;
    bool isOut = false;  // by reference: the method fills it, the caller may leave it out
    // What a VT_BSTR parameter's bytes are: a camera text or a file name.
    platform::text::TextKind text = platform::text::TextKind::kCameraText;
};

struct MemberDescription {
    DispId dispid = 0;
    std::string_view name = {};
    MemberKind kind = MemberKind::kMethod;
    // The property's type, or the method's result type (VT_EMPTY: no result).
    VarType type = VarType::kEmpty;
    std::span<const ParamDescription> params = {};  // methods only
    std::string_view helpString = {};
};

struct InterfaceDescription {
    std::string_view name = {};
    Guid uuid = {};  // the interface ID; none for an interface that is never registered
    std::string_view helpString = {};
    std::span<const MemberDescription> members = {};
    bool hidden = false;  // not shown to users by object browsers
};

// Names of the interface match without regard to ASCII case, as automation's name
// lookup does.
constexpr bool NamesEqual(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

struct DescriptionProblem {
    std::string_view what;
    std::size_t memberIndex;  // members.size() for a problem of the interface itself
};

// The first inconsistency of a description, if any: a missing name, a DISPID or a
// name (in any case) used twice, a property without a type or with parameters, a
// parameter without a name or type. Usable in a static_assert.
constexpr std::optional<DescriptionProblem> FindDescriptionProblem(
    const InterfaceDescription& description) {
    const auto members = description.members;
    if (description.name.empty())
        return DescriptionProblem{"interface without name", members.size()};
    for (std::size_t i = 0; i < members.size(); ++i) {
        const MemberDescription& member = members[i];
        if (member.name.empty()) return DescriptionProblem{"member without name", i};
        for (std::size_t j = 0; j < i; ++j) {
            if (members[j].dispid == member.dispid)
                return DescriptionProblem{"DISPID used twice", i};
            if (NamesEqual(members[j].name, member.name)) {
                return DescriptionProblem{"name used twice", i};
            }
        }
        if (member.kind == MemberKind::kProperty) {
            if (member.type == VarType::kEmpty)
                return DescriptionProblem{"property without type", i};
            if (!member.params.empty()) return DescriptionProblem{"property with parameters", i};
        }
        for (const ParamDescription& param : member.params) {
            if (param.name.empty()) return DescriptionProblem{"parameter without name", i};
            if (param.type == VarType::kEmpty)
                return DescriptionProblem{"parameter without type", i};
        }
    }
    return std::nullopt;
}

// The interface in the notation of an object description language (uuid only when
// the interface has one), for example:
//   [ uuid(...), hidden, helpstring("Dispatch interface for XVekK4 Control") ]
//   dispinterface _DXVekK4 {
//       properties:
//           [id(1)] short ComPort;
//       methods:
//           [id(29)] short GetMinMaxComPortId([out] short* pMin, [out] short* pMax);
//   };
void PrintInterface(std::ostream& out, const InterfaceDescription& description);
// A help string or other text as a quoted literal of the notation.
void PrintQuoted(std::ostream& out, std::string_view text);
std::string DescribeInterface(const InterfaceDescription& description);

}  // namespace automation
