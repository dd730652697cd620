/*
 * Joins an interface description to its handlers and runs calls through them. Construction sorts
 * the bindings into the order of the described members and refuses gaps, duplicates and differing
 * signatures, so that one index later serves both lists. A call then finds the member, picks the
 * handler for its kind, converts the arguments into slots, runs the handler and copies written
 * out-parameters back. A failure at any step throws before the caller's variables are touched.
 */
#include "platform/automation/Dispatcher.h"

#include <algorithm>
#include <exception>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/automation/AutomationError.h"

namespace automation {
namespace {

std::string MemberLabel(const MemberDescription& member) {
    return std::string(member.name) + " (DISPID " + std::to_string(member.dispid) + ")";
}

// Builds text for error messages in the form type(first, out second). The separator starts empty,
// so no comma precedes the first parameter.
std::string SignatureText(VarType type, std::span<const ParamSignature> params) {
    std::string text(VarTypeName(type));
    text += '(';
    const char* separator = "";
    for (const ParamSignature& param : params) {
        text += separator;
        text += param.isOut ? "out " : "";
        text += VarTypeName(param.type);
        separator = ", ";
    }
    return text + ')';
}

// Reduces the described parameters to type and direction, the two things a binding can be compared
// on. Parameter names play no part in the match.
std::vector<ParamSignature> SignatureOf(const MemberDescription& member) {
    std::vector<ParamSignature> params;
    for (const ParamDescription& param : member.params)
        params.push_back({param.type, param.isOut});
    return params;
}

void RequireMatchingSignature(const MemberDescription& member, const Binding& binding) {
    if (binding.kind() != member.kind) {
        throw std::logic_error("binding of " + MemberLabel(member) + " as a " +
                               std::string(MemberKindName(binding.kind())) + ", described as a " +
                               std::string(MemberKindName(member.kind)));
    }
    const std::vector<ParamSignature> described = SignatureOf(member);
    // The four-iterator form of std::equal also compares the lengths, so a binding with one
    // parameter too few or too many fails here instead of being read past its end.
    const bool paramsMatch = std::equal(described.begin(), described.end(),
                                        binding.params().begin(), binding.params().end());
    if (binding.type() != member.type || !paramsMatch) {
        throw std::logic_error("binding of " + MemberLabel(member) + " with the types " +
                               SignatureText(binding.type(), binding.params()) + ", described as " +
                               SignatureText(member.type, described));
    }
}

// What the caller is told an argument is: "argument 2 (pMax) of GetRange".
std::string ArgumentLabel(const MemberDescription& member, InvokeKind kind, std::size_t index,
                          const ParamDescription& param) {
    // A put's one parameter borrows the member's name, so the general form would read "argument 1
    // (ComPort) of ComPort". This gives "value of ComPort" instead.
    if (kind == InvokeKind::kPropertyPut) return "value of " + std::string(member.name);
    return "argument " + std::to_string(index + 1) + " (" + std::string(param.name) + ") of " +
           std::string(member.name);
}

// Turns one caller argument into the slot that the handler works on. A missing argument is
// accepted only for an out-parameter, which then gets a default slot. The label goes into each
// error, so that the caller learns which argument failed.
detail::ParamSlot ConvertArgument(const Argument& arg, const ParamDescription& param,
                                  const std::string& label) {
    if (arg.IsMissing()) {
        if (!param.isOut)
            throw AutomationError(kDispEParamNotFound, "Parameter not found: " + label);
        return detail::ParamSlot{};
    }
    // Without a reference there is no variable to write the result to, so the call is refused
    // before the handler runs.
    if (param.isOut && !arg.IsByRef()) {
        throw AutomationError(kDispETypeMismatch,
                              "Type mismatch: the out-parameter " + label + " needs a reference");
    }
    try {
        // An out-parameter's current value is converted too. A variable holding something that
        // does not convert to the declared type therefore fails the call, even if the handler
        // would only overwrite it.
        return detail::ParamSlot{arg.value().ChangeType(param.type), true, false};
    } catch (const AutomationError& error) {
        // Keeps the status of the failed conversion and adds the label, because the conversion
        // itself does not know which argument it was given.
        throw AutomationError(error.status(), error.description() + " (" + label + ")");
    }
}

// The parameters that a call of `kind` takes: none for a get, the new value for a put.
std::span<const ParamDescription> ParamsOfCall(const MemberDescription& member, InvokeKind kind,
                                               const ParamDescription& putValue) {
    switch (kind) {
        case InvokeKind::kPropertyGet:
            return {};
        case InvokeKind::kPropertyPut:
            // The span views the caller's `putValue` without copying it, so that object must live
            // as long as the returned span is used.
            return std::span(&putValue, 1);
        case InvokeKind::kMethod:
            return member.params;
    }
    // Reached only when `kind` holds a value outside the enumerators.
    return {};
}

std::string_view KindVerb(InvokeKind kind) {
    switch (kind) {
        case InvokeKind::kPropertyGet:
            return "read";
        case InvokeKind::kPropertyPut:
            return "set";
        case InvokeKind::kMethod:
            return "called";
    }
    return "used";
}

std::vector<detail::ParamSlot> ConvertArguments(const MemberDescription& member, InvokeKind kind,
                                                std::span<const ParamDescription> params,
                                                const std::vector<Argument>& args) {
    // The loop below indexes `args` by the parameter count, so the sizes must agree first. An
    // optional argument is therefore passed as a missing one and not left off.
    if (args.size() != params.size()) {
        throw AutomationError(kDispEBadParamCount,
                              "Invalid number of parameters: " + std::string(member.name) +
                                  " takes " + std::to_string(params.size()) + ", got " +
                                  std::to_string(args.size()));
    }
    std::vector<detail::ParamSlot> slots;
    slots.reserve(params.size());
    // Arguments are converted from left to right, so when several are bad the error names the
    // first.
    for (std::size_t i = 0; i < params.size(); ++i) {
        slots.push_back(
            ConvertArgument(args[i], params[i], ArgumentLabel(member, kind, i, params[i])));
    }
    return slots;
}

// Any exception but an AutomationError becomes DISP_E_EXCEPTION, so that nothing
// unexpected reaches a host.
Variant CallHandler(const Binding::Handler& handler, std::span<detail::ParamSlot> slots,
                    const MemberDescription& member,
                    const std::optional<std::string>& errorSource) {
    try {
        return handler(slots);
    } catch (const AutomationError&) {
        // This clause has to come first. Further down, the handler's own error would be caught by
        // a broader clause and lose its status to DISP_E_EXCEPTION.
        throw;
    } catch (const std::exception& error) {
        throw AutomationError(kDispEException, error.what(), errorSource);
    } catch (...) {
        throw AutomationError(kDispEException, "Unknown exception in " + std::string(member.name),
                              errorSource);
    }
}

}  // namespace

std::string_view InvokeKindName(InvokeKind kind) noexcept {
    switch (kind) {
        case InvokeKind::kPropertyGet:
            return "property get";
        case InvokeKind::kPropertyPut:
            return "property put";
        case InvokeKind::kMethod:
            return "method";
    }
    return "?";
}

Dispatcher::Dispatcher(const InterfaceDescription& description, std::vector<Binding> bindings,
                       std::optional<std::string> errorSource)
    : table_(description), errorSource_(std::move(errorSource)) {
    const auto members = table_.members();
    // One empty place per described member makes both duplicates and gaps visible. If the members
    // have DISPIDs 5 and 7 and the bindings arrive as 7, 5, they land in places 1 and 0.
    std::vector<std::optional<Binding>> byMember(members.size());
    for (Binding& binding : bindings) {
        const auto index = table_.IndexOf(binding.dispid());
        if (!index) {
            throw std::logic_error("binding of DISPID " + std::to_string(binding.dispid()) +
                                   ", which " + std::string(description.name) +
                                   " does not describe");
        }
        if (byMember[*index]) throw std::logic_error(MemberLabel(members[*index]) + " bound twice");
        RequireMatchingSignature(members[*index], binding);
        // The move comes last because the checks above still read the binding.
        byMember[*index] = std::move(binding);
    }
    // Every place must be filled by now. The result runs parallel to the members, which is what
    // lets Invoke use a member's index on `bindings_`.
    bindings_.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!byMember[i]) {
            throw std::logic_error(MemberLabel(members[i]) + " of " +
                                   std::string(description.name) + " has no binding");
        }
        bindings_.push_back(std::move(*byMember[i]));
    }
}

Variant Dispatcher::Invoke(DispId dispid, InvokeKind kind,
                           const std::vector<Argument>& args) const {
    const auto index = table_.IndexOf(dispid);
    if (!index) {
        throw AutomationError(kDispEMemberNotFound,
                              "Member not found: " + std::string(table_.description().name) +
                                  " has no DISPID " + std::to_string(dispid));
    }
    const MemberDescription& member = table_.members()[*index];
    const Binding::Handler* handler = bindings_[*index].HandlerFor(kind);
    // The member exists but has no handler for this kind of access, for example when a method is
    // read like a property. The caller gets the same status as for an unknown DISPID, with a
    // different text.
    if (!handler) {
        throw AutomationError(kDispEMemberNotFound,
                              "Member not found: " + std::string(member.name) + " is a " +
                                  std::string(MemberKindName(member.kind)) + " and cannot be " +
                                  std::string(KindVerb(kind)));
    }

    // Describes the new value of a put as an in-parameter of the member's type. It must stay in
    // scope to the end of the function, since `params` may point to it until the last loop.
    const ParamDescription putValue{member.name, member.type, false};
    const std::span<const ParamDescription> params = ParamsOfCall(member, kind, putValue);
    std::vector<detail::ParamSlot> slots = ConvertArguments(member, kind, params, args);
    Variant result = CallHandler(*handler, slots, member, errorSource_);
    // Runs only after a normal return, so a handler that throws leaves the caller's variables
    // alone. The same index fits `params`, `slots` and `args` because their sizes were checked to
    // be equal. Slots that the handler did not write are skipped.
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i].isOut && slots[i].written) *args[i].target() = std::move(slots[i].value);
    }
    return result;
}

Variant Dispatcher::Invoke(std::string_view name, InvokeKind kind,
                           const std::vector<Argument>& args) const {
    // Resolves the name to a DISPID and takes the normal path, so both forms share the same checks
    // and errors.
    return Invoke(table_.GetIdOfName(name), kind, args);
}

}  // namespace automation
