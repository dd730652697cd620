// A dispatch interface with its handlers: Invoke by DISPID (or by name) checks the
// arguments against the description, converts them to the declared types, calls the
// bound handler and hands back the result and the out-parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Argument.h"
#include "platform/automation/Binding.h"
#include "platform/automation/DispatchTable.h"
#include "platform/automation/InterfaceDescription.h"
#include "platform/automation/Status.h"
#include "platform/automation/Variant.h"

namespace automation {

class Dispatcher {
public:
    // Binds every member of `description` to its handler. Throws std::logic_error when
    // the description is inconsistent, when a binding names a DISPID that the
    // description lacks, binds a member twice or with another kind or other types than
    // described, or when a described member is left without a binding.
    // `errorSource` becomes the source of the AutomationError into which any other
    // exception escaping a handler is turned.
    Dispatcher(const InterfaceDescription& description, std::vector<Binding> bindings,
               std::optional<std::string> errorSource = std::nullopt);

    const DispatchTable& table() const noexcept { return table_; }

    // Calls a member. `args` are in the order of the description's parameters; a put
    // takes the new value as its one argument, a get none. Errors (AutomationError):
    // - DISP_E_MEMBERNOTFOUND: no member with this DISPID, or not of this kind;
    // - DISP_E_BADPARAMCOUNT: another number of arguments;
    // - DISP_E_PARAMNOTFOUND: an in-parameter missing;
    // - DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW: an argument (or the initial value of an
    //   out-parameter) that does not convert to its declared type; an out-parameter
    //   given by value rather than by reference;
    // - an AutomationError of the handler, unchanged;
    // - DISP_E_EXCEPTION with the text of any other exception of the handler.
    // Out-parameters that the handler set are written to the caller's Variants, in
    // their declared type, only when the handler returns normally; the others stay as
    // they were. The result has the member's type (empty for none and for a put).
    // Re-entrant: a handler may call Invoke again.
    Variant Invoke(DispId dispid, InvokeKind kind, const std::vector<Argument>& args = {}) const;
    // The same by name (any case); DISP_E_UNKNOWNNAME for a name the interface lacks.
    Variant Invoke(std::string_view name, InvokeKind kind,
                   const std::vector<Argument>& args = {}) const;

private:
    DispatchTable table_;
    std::vector<Binding> bindings_;  // in the order of table_.members()
    std::optional<std::string> errorSource_;
};

}  // namespace automation
