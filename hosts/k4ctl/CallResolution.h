// A CALL matched to the control's dispatch interface, with every argument in its
// declared type, so that nothing runs before all CALLs are known to be callable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/k4ctl/CallSyntax.h"
#include "platform/automation/Argument.h"
#include "platform/automation/DispatchTable.h"
#include "platform/automation/InterfaceDescription.h"
#include "platform/automation/Variant.h"

namespace k4ctl {

enum class CallKind : std::uint8_t { kGet, kPut, kMethod };

// "get", "put", "method".
std::string_view CallKindName(CallKind kind) noexcept;
automation::InvokeKind InvokeKindOf(CallKind kind) noexcept;

struct ResolvedArgument {
    enum class Mode : std::uint8_t { kIn, kOut, kMissing };
    Mode mode = Mode::kIn;
    // The in-value, or the out-parameter's initial value; empty when missing.
    automation::Variant value;
    friend bool operator==(const ResolvedArgument&, const ResolvedArgument&) = default;
};

struct ResolvedCall {
    std::string text;  // the CALL as given
    CallKind kind = CallKind::kGet;
    // Points into the control's interface description, which lives as long as the
    // module does.
    const automation::MemberDescription* member = nullptr;
    // A put: the new value. A method: one per declared parameter, in order.
    std::vector<ResolvedArgument> arguments;
};

// A literal as a script host passes it for a parameter or property of type `declared`:
// for VT_BSTR, and whenever quoted, the text as it stands; otherwise unquoted decimal
// integer text that fits as VT_I4, true or false (any case) as VT_BOOL, anything else
// as VT_BSTR. The binding converts it to the declared type, so a value out of range or
// text where a number belongs is the binding's automation error (DISP_E_OVERFLOW,
// DISP_E_TYPEMISMATCH), as every host gets it, never a usage error.
automation::Variant LiteralValue(const std::string& literal, bool quoted,
                                 automation::VarType declared);

// Matches the name without regard to case and takes the literals as LiteralValue does;
// "_" starts as 0 or the empty text of the declared type, "_:literal" as the literal in
// the declared type. Throws UsageError for an unknown name, a put on a method or a call
// of a property, an in-parameter left out or given as "_", an out-parameter given a
// plain literal or an initial value that its type cannot hold, or too many arguments.
ResolvedCall ResolveCall(std::string_view text, const CallText& call,
                         const automation::DispatchTable& table);

// ParseCall, then ResolveCall.
ResolvedCall ParseAndResolve(std::string_view text, const automation::DispatchTable& table);

// "GetValidShutterSpeed(ShutterIndex: VT_I2, ShutterStr: out VT_BSTR)", for messages.
std::string Signature(const automation::MemberDescription& member);

}  // namespace k4ctl
