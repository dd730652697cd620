/*
 * Matches the parsed text of a CALL to a member of the dispatch interface and gives its arguments
 * the form in which they will be passed, without invoking anything. ResolveCall finds the member
 * by name and hands it to the property or the method branch; the method branch settles the written
 * arguments first and then the parameters left off the end. Mistakes in the form of a call become
 * a UsageError, with the column where there is text to point at. The functions share no state, so
 * CALLs can be resolved in any order.
 */
#include "hosts/k4ctl/CallResolution.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <system_error>

#include "platform/automation/AutomationError.h"

namespace k4ctl {
namespace {

using automation::MemberDescription;
using automation::MemberKind;
using automation::ParamDescription;
using automation::Variant;
using automation::VarType;
using Mode = ResolvedArgument::Mode;

// Only the literal is lowered, so `word` must be given in lower case: "TRUE" matches "true", while
// "trueish" does not. The cast is needed because tolower is undefined for negative char values.
bool IsWord(std::string_view literal, std::string_view word) {
    return std::ranges::equal(literal, word, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

std::optional<std::int32_t> DecimalI4(std::string_view literal) {
    std::int32_t value = 0;
    const char* const end = literal.data() + literal.size();
    const auto [stop, error] = std::from_chars(literal.data(), end, value);
    // The whole text must be consumed: "12x" stops early and is refused. "2147483648" is one
    // beyond the 32-bit range and gives an error, so LiteralValue passes it on as text.
    if (literal.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string ArgumentLabel(const MemberDescription& member, std::size_t index) {
    // The index counts from 0 and the message from 1. It must lie within the member's parameters.
    return "argument " + std::to_string(index + 1) + " (" + std::string(member.params[index].name) +
           ") of " + std::string(member.name);
}

ResolvedArgument InitialOut(VarType type) {
    return {Mode::kOut, Variant().ChangeType(type)};
}

// "_:literal": an out-parameter is passed by reference in its declared type, so the
// initial value must be one of that type.
ResolvedArgument InitialOut(const ParamDescription& param, const ArgumentText& argument,
                            const std::string& label) {
    try {
        // Converted here, unlike an in-value, so "_:abc" for a VT_I2 out-parameter is a usage
        // error, while a plain "abc" for a VT_I2 in-parameter goes on as text for the binding to
        // judge.
        return {Mode::kOut,
                LiteralValue(*argument.value, argument.quoted, param.type).ChangeType(param.type)};
    } catch (const automation::AutomationError&) {
        throw UsageError(label + ": the initial value \"" + *argument.value + "\" is not a " +
                             std::string(automation::VarTypeName(param.type)),
                         argument.column);
    }
}

ResolvedArgument ResolveArgument(const MemberDescription& member, std::size_t index,
                                 const ArgumentText& argument) {
    const ParamDescription& param = member.params[index];
    const std::string label = ArgumentLabel(member, index);
    // Checking the direction first lets the lines below rely on the argument and the parameter
    // agreeing about it.
    if (param.isOut != argument.isOut) {
        throw UsageError(param.isOut ? label + " is an out-parameter: write _ or _:value"
                                     : label + " is an in-parameter: \"_\" marks out-parameters",
                         argument.column);
    }
    // A bare "_" carries no literal. This test must precede the next two lines, which dereference
    // the value.
    if (!argument.value) return InitialOut(param.type);
    if (param.isOut) return InitialOut(param, argument, label);
    return {Mode::kIn, LiteralValue(*argument.value, argument.quoted, param.type)};
}

// The parameters that `Name` or `Name(...)` leaves off the end: out-parameters are
// missing, an in-parameter cannot be left off.
void ResolveLeftOff(const MemberDescription& member, std::size_t from,
                    std::vector<ResolvedArgument>& resolved, bool allPresent) {
    for (std::size_t i = from; i < member.params.size(); ++i) {
        const ParamDescription& param = member.params[i];
        if (!param.isOut) {
            // No column is given, because there is no argument in the text to point at.
            throw UsageError(ArgumentLabel(member, i) + " is missing: call " + Signature(member));
        }
        // A bare `Name` gets a variable with an initial value for each out-parameter. `Name(...)`
        // marks the ones left off as missing: GetValidShutterSpeed(5) gives 5 as kIn and
        // ShutterStr as kMissing.
        resolved.push_back(allPresent ? InitialOut(param.type)
                                      : ResolvedArgument{.mode = Mode::kMissing, .value = {}});
    }
}

std::vector<ResolvedArgument> ResolveArguments(const MemberDescription& member,
                                               const CallText& call) {
    std::vector<ResolvedArgument> resolved;
    if (call.form == CallForm::kName) {
        ResolveLeftOff(member, 0, resolved, true);
        return resolved;
    }
    const std::size_t paramCount = member.params.size();
    if (call.arguments.size() > paramCount) {
        throw UsageError(
            "too many arguments: " + std::to_string(paramCount) + " for " + Signature(member),
            call.arguments[paramCount].column);
    }
    // Goes from left to right, so the first wrong argument is the one reported. The count check
    // above keeps the parameter index in range.
    for (std::size_t i = 0; i < call.arguments.size(); ++i)
        resolved.push_back(ResolveArgument(member, i, call.arguments[i]));
    ResolveLeftOff(member, call.arguments.size(), resolved, false);
    return resolved;
}

ResolvedCall ResolveProperty(std::string_view text, const CallText& call,
                             const MemberDescription& member) {
    const std::string name(member.name);
    switch (call.form) {
        case CallForm::kName:
            return {std::string(text), CallKind::kGet, &member, {}};
        case CallForm::kPut:
            // The new value is typed by the property's own type and treated as unquoted. As with
            // in-parameters, a value that does not fit is left to the binding.
            return {std::string(text),
                    CallKind::kPut,
                    &member,
                    {{Mode::kIn, LiteralValue(call.putValue, false, member.type)}}};
        case CallForm::kCall:
            // Parentheses after a property name lead to the error below, even when they are empty.
            break;
    }
    throw UsageError(
        name + " is a property: read it as " + name + " or set it as " + name + "=value",
        call.nameColumn);
}

ResolvedCall ResolveMethod(std::string_view text, const CallText& call,
                           const MemberDescription& member) {
    if (call.form == CallForm::kPut) {
        throw UsageError(std::string(member.name) + " is a method: call it as " + Signature(member),
                         call.nameColumn);
    }
    // Both `Name` and `Name(...)` reach this point; ResolveArguments tells them apart.
    return {std::string(text), CallKind::kMethod, &member, ResolveArguments(member, call)};
}

}  // namespace

Variant LiteralValue(const std::string& literal, bool quoted, VarType declared) {
    // Must come first, so that text keeps its spelling: for a VT_BSTR parameter "007" stays "007"
    // and "true" does not become a Boolean.
    if (quoted || declared == VarType::kBstr) return Variant(literal);
    if (IsWord(literal, "true")) return Variant(true);
    if (IsWord(literal, "false")) return Variant(false);
    // The number is a VT_I4 whatever the declared type: 70000 for a VT_I2 parameter is still
    // passed as 70000, and the binding reports the overflow.
    if (const std::optional<std::int32_t> number = DecimalI4(literal)) return Variant(*number);
    return Variant(literal);
}

std::string_view CallKindName(CallKind kind) noexcept {
    switch (kind) {
        case CallKind::kGet:
            return "get";
        case CallKind::kPut:
            return "put";
        case CallKind::kMethod:
            return "method";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new kind is not handled.
    return "?";
}

automation::InvokeKind InvokeKindOf(CallKind kind) noexcept {
    switch (kind) {
        case CallKind::kGet:
            return automation::InvokeKind::kPropertyGet;
        case CallKind::kPut:
            return automation::InvokeKind::kPropertyPut;
        case CallKind::kMethod:
            break;
    }
    return automation::InvokeKind::kMethod;
}

ResolvedCall ResolveCall(std::string_view text, const CallText& call,
                         const automation::DispatchTable& table) {
    const MemberDescription* member = table.FindByName(call.name);
    if (!member) {
        throw UsageError("unknown name \"" + call.name + "\" (k4ctl --describe lists the members)",
                         call.nameColumn);
    }
    // The member's declared kind decides the branch, not the form of the text, so each branch can
    // explain how its member should be written.
    return member->kind == MemberKind::kProperty ? ResolveProperty(text, call, *member)
                                                 : ResolveMethod(text, call, *member);
}

ResolvedCall ParseAndResolve(std::string_view text, const automation::DispatchTable& table) {
    return ResolveCall(text, ParseCall(text), table);
}

std::string Signature(const MemberDescription& member) {
    std::string text(member.name);
    text += '(';
    // Empty before the first parameter and a comma afterwards, so a method without parameters
    // reads as "AboutBox()".
    const char* separator = "";
    for (const ParamDescription& param : member.params) {
        text += separator;
        text += param.name;
        text += param.isOut ? ": out " : ": ";
        text += automation::VarTypeName(param.type);
        separator = ", ";
    }
    return text + ')';
}

}  // namespace k4ctl
