#include "module/com/DispatchBridge_win32.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "module/com/VariantBridge_win32.h"
#include "platform/automation/AutomationError.h"

namespace xvekk4::com {
namespace {

using automation::Argument;
using automation::AutomationError;
using automation::InvokeKind;
using automation::MemberDescription;
using automation::MemberKind;
using automation::ParamDescription;
using automation::Variant;

// The call that `flags` asks of `member`. Script hosts set DISPATCH_METHOD and
// DISPATCH_PROPERTYGET together for a read or a call whose result they keep.
std::optional<InvokeKind> KindOf(const MemberDescription& member, WORD flags) {
    if (member.kind == MemberKind::kMethod) {
        if (flags & DISPATCH_METHOD) return InvokeKind::kMethod;
        return std::nullopt;
    }
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return InvokeKind::kPropertyPut;
    if (flags & DISPATCH_PROPERTYGET) return InvokeKind::kPropertyGet;
    return std::nullopt;
}

bool IsMissing(const VARIANT& value) noexcept {
    return V_VT(&value) == VT_ERROR && V_ERROR(&value) == DISP_E_PARAMNOTFOUND;
}

// The named arguments a kind allows: a put has exactly its value, the others none.
HRESULT CheckNamedArguments(InvokeKind kind, const DISPPARAMS& params) {
    if (kind != InvokeKind::kPropertyPut) return params.cNamedArgs == 0 ? S_OK : DISP_E_NONAMEDARGS;
    if (params.cNamedArgs == 0) return DISP_E_PARAMNOTFOUND;
    if (params.cNamedArgs != 1 || !params.rgdispidNamedArgs ||
        params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_NONAMEDARGS;
    return S_OK;
}

HRESULT FillException(EXCEPINFO* exception, HRESULT status, const std::string& description,
                      const std::string& source) {
    if (exception) {
        *exception = EXCEPINFO{};
        exception->scode = status;
        exception->bstrDescription = ToBstr(description);
        exception->bstrSource = ToBstr(source);
    }
    return DISP_E_EXCEPTION;
}

// The arguments of one call in the binding's order, with the caller's out-parameters
// behind them: the binding writes into `outs`, and only a successful call writes them
// back to the caller.
class CallArguments {
public:
    // The parameters of the call (a put's value is its one in-parameter).
    CallArguments(const DISPPARAMS& params, std::vector<ParamDescription> declared)
        : params_(params), declared_(std::move(declared)) {
        outs_.reserve(declared_.size());
    }

    // Converts every argument; on failure the status and, in `argumentError`, the
    // position of the argument in rgvarg.
    HRESULT Convert(UINT* argumentError) {
        if (params_.cArgs != declared_.size()) return DISP_E_BADPARAMCOUNT;
        for (std::size_t i = 0; i < declared_.size(); ++i) {
            const UINT position = static_cast<UINT>(declared_.size() - 1 - i);
            const VARIANT& argument = params_.rgvarg[position];
            const HRESULT status = Add(argument, declared_[i]);
            if (FAILED(status)) {
                if (argumentError) *argumentError = position;
                return status;
            }
        }
        return S_OK;
    }

    const std::vector<Argument>& arguments() const { return arguments_; }

    // The out-parameters that the call changed, to the caller's variables.
    HRESULT WriteBack() const {
        for (const Out& out : outs_) {
            if (out.value == out.initial) continue;
            const HRESULT status = WriteOutParameter(out.value, *out.argument);
            if (FAILED(status)) return status;
        }
        return S_OK;
    }

private:
    struct Out {
        const VARIANT* argument;
        Variant initial;
        Variant value;
    };

    HRESULT Add(const VARIANT& argument, const ParamDescription& param) {
        if (IsMissing(argument)) {
            arguments_.push_back(Argument::Missing());
            return S_OK;
        }
        try {
            if (!param.isOut) {
                arguments_.push_back(ToBindingValue(argument, param.type));
                return S_OK;
            }
            if (!IsOutParameterOf(argument, param.type)) return DISP_E_TYPEMISMATCH;
            const Variant initial = ToBindingValue(argument);
            // Stable addresses: the reserve above holds every out-parameter.
            outs_.push_back({&argument, initial, initial});
            arguments_.push_back(Argument::ByRef(outs_.back().value));
            return S_OK;
        } catch (const AutomationError& error) {
            return static_cast<HRESULT>(error.status());
        }
    }

    const DISPPARAMS& params_;
    std::vector<ParamDescription> declared_;
    std::vector<Out> outs_;
    std::vector<Argument> arguments_;
};

std::vector<ParamDescription> DeclaredParameters(const MemberDescription& member, InvokeKind kind) {
    if (kind == InvokeKind::kPropertyPut)
        return {ParamDescription{.name = "value", .type = member.type}};
    if (kind == InvokeKind::kPropertyGet) return {};
    return {member.params.begin(), member.params.end()};
}

}  // namespace

HRESULT GetIdsOfNames(const automation::DispatchTable& table, LPOLESTR* names, UINT count,
                      DISPID* dispids) {
    if (!names || !dispids || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i)
        dispids[i] = DISPID_UNKNOWN;
    const MemberDescription* member = nullptr;
    try {
        member = table.FindByName(FromOleText(names[0]));
    } catch (const AutomationError&) {
        // A name with characters beyond the control's 8-bit text names nothing.
    }
    if (!member) return DISP_E_UNKNOWNNAME;
    dispids[0] = member->dispid;
    // Named arguments are not supported.
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT Invoke(automation::ControlBase& control, DISPID dispid, WORD flags, DISPPARAMS* params,
               VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
    if (!params || (params->cArgs > 0 && !params->rgvarg)) return E_INVALIDARG;
    const MemberDescription* member = control.dispatchTable().Find(dispid);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    const std::optional<InvokeKind> kind = KindOf(*member, flags);
    if (!kind) return DISP_E_MEMBERNOTFOUND;
    if (const HRESULT named = CheckNamedArguments(*kind, *params); FAILED(named)) return named;
    try {
        CallArguments arguments(*params, DeclaredParameters(*member, *kind));
        if (const HRESULT converted = arguments.Convert(argumentError); FAILED(converted))
            return converted;
        const Variant value = control.Invoke(dispid, *kind, arguments.arguments());
        if (const HRESULT written = arguments.WriteBack(); FAILED(written)) return written;
        return result ? ToVariant(value, result) : S_OK;
    } catch (const AutomationError& error) {
        const auto status = static_cast<HRESULT>(error.status());
        // The binding's own errors have no source and go back as they are.
        if (!error.source()) return status;
        return FillException(exception, status, error.description(), *error.source());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        return FillException(exception, DISP_E_EXCEPTION, error.what(),
                             std::string(control.moduleName()));
    }
}

}  // namespace xvekk4::com
