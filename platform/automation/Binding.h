// Typed handlers for the members of a dispatch interface. A control binds each DISPID
// once, with a lambda or a member function whose C++ signature spells the member's
// types (std::int16_t for VT_I2, std::int32_t for VT_I4, bool for VT_BOOL, std::string
// for VT_BSTR, OutParam<T> for an out-parameter, void for no result):
//
//   Binding::Property(kComPort, ctrl, &Ctrl::GetComPort, &Ctrl::SetComPort)
//   Binding::Method(kGetMinMaxBlackLevel,
//                   [&ctrl](OutParam<std::int16_t>& min, OutParam<std::int16_t>& max)
//                       -> std::int16_t { ... })
//
// The Dispatcher compares these signatures with the interface description when it is
// built, so a handler cannot disagree with the description about a type.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/automation/Argument.h"
#include "platform/automation/InterfaceDescription.h"
#include "platform/automation/Status.h"
#include "platform/automation/Variant.h"

namespace automation {

namespace detail {

// One parameter of a call in progress, already converted to its declared type.
struct ParamSlot {
    Variant value;         // empty for a missing out-parameter
    bool present = false;  // false only for a missing out-parameter
    bool written = false;  // the handler set an out-parameter
};

template <class T>
const T& ValueOf(const Variant& value) {
    if (const T* typed = value.GetIf<T>()) return *typed;
    throw std::logic_error("handler called with a value of another type");
}

}  // namespace detail

// An out-parameter as a handler sees it. Missing when the caller left it out: then
// Value and Set throw std::logic_error, so a handler tests IsPresent first. What Set
// stores reaches the caller's Variant when the handler returns normally.
template <class T>
class OutParam {
public:
    explicit OutParam(detail::ParamSlot& slot) noexcept : slot_(&slot) {}

    bool IsPresent() const noexcept { return slot_->present; }

    // The caller's value converted to T, or the last value set.
    T Value() const {
        RequirePresent();
        return detail::ValueOf<T>(slot_->value);
    }

    void Set(T value) {
        RequirePresent();
        slot_->value = Variant(std::move(value));
        slot_->written = true;
    }

private:
    void RequirePresent() const {
        if (!slot_->present) throw std::logic_error("out-parameter is missing");
    }

    detail::ParamSlot* slot_;
};

struct ParamSignature {
    VarType type;
    bool isOut;
    friend bool operator==(const ParamSignature&, const ParamSignature&) = default;
};

namespace detail {

// An in-parameter handed to the handler as T or const T&.
template <class P>
struct HandlerParam {
    using Value = std::remove_cvref_t<P>;
    static constexpr ParamSignature kSignature{VarTypeOf<Value>::value, false};
    explicit HandlerParam(ParamSlot& slot) : value(ValueOf<Value>(slot.value)) {}
    const Value& get() const noexcept { return value; }
    const Value& value;
};

template <class T>
struct HandlerParam<OutParam<T>> {
    static constexpr ParamSignature kSignature{VarTypeOf<T>::value, true};
    explicit HandlerParam(ParamSlot& slot) noexcept : out(slot) {}
    OutParam<T>& get() noexcept { return out; }
    OutParam<T> out;
};

template <class T>
struct HandlerParam<OutParam<T>&> : HandlerParam<OutParam<T>> {
    using HandlerParam<OutParam<T>>::HandlerParam;
};

template <class MemberFunction>
struct MemberFunctionTraits;
template <class C, class R, class... P>
struct MemberFunctionTraits<R (C::*)(P...)> {
    using Function = std::function<R(P...)>;
};
template <class C, class R, class... P>
struct MemberFunctionTraits<R (C::*)(P...) const> {
    using Function = std::function<R(P...)>;
};

// A member function of `object` as a std::function with the member's own signature.
template <class Object, class MemberFunction>
typename MemberFunctionTraits<MemberFunction>::Function BindMember(Object& object,
                                                                   MemberFunction function) {
    return [&object, function](auto&&... args) -> decltype(auto) {
        return (object.*function)(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace detail

class Binding {
public:
    using Handler = std::function<Variant(std::span<detail::ParamSlot>)>;

    // A property: getter T(), setter void(T) or void(const T&).
    template <class Getter, class Setter>
    static Binding Property(DispId dispid, Getter getter, Setter setter) {
        return PropertyOf(dispid, std::function{std::move(getter)},
                          std::function{std::move(setter)});
    }
    template <class Object, class Getter, class Setter>
    requires(std::is_member_function_pointer_v<Getter>&&
                 std::is_member_function_pointer_v<Setter>) static Binding
        Property(DispId dispid, Object& object, Getter getter, Setter setter) {
        return PropertyOf(dispid, detail::BindMember(object, getter),
                          detail::BindMember(object, setter));
    }

    // A method: R(P...) with the parameters in the order of the description.
    template <class Function>
    static Binding Method(DispId dispid, Function function) {
        return MethodOf(dispid, std::function{std::move(function)});
    }
    template <class Object, class MemberFunction>
    requires std::is_member_function_pointer_v<MemberFunction>
    static Binding Method(DispId dispid, Object& object, MemberFunction function) {
        return MethodOf(dispid, detail::BindMember(object, function));
    }

    DispId dispid() const noexcept { return dispid_; }
    MemberKind kind() const noexcept { return kind_; }
    // The property's type or the method's result type.
    VarType type() const noexcept { return type_; }
    std::span<const ParamSignature> params() const noexcept { return params_; }

    // The handler of a call of `kind`, or null when the member has none of that kind.
    const Handler* HandlerFor(InvokeKind kind) const noexcept {
        switch (kind) {
            case InvokeKind::kPropertyGet:
                return getter_ ? &getter_ : nullptr;
            case InvokeKind::kPropertyPut:
                return setter_ ? &setter_ : nullptr;
            case InvokeKind::kMethod:
                return method_ ? &method_ : nullptr;
        }
        return nullptr;
    }

private:
    Binding(DispId dispid, MemberKind kind, VarType type, std::vector<ParamSignature> params)
        : dispid_(dispid), kind_(kind), type_(type), params_(std::move(params)) {}

    template <class T, class U>
    static Binding PropertyOf(DispId dispid, std::function<T()> getter,
                              std::function<void(U)> setter) {
        using Value = std::remove_cvref_t<T>;
        static_assert(std::is_same_v<Value, std::remove_cvref_t<U>>,
                      "the getter and the setter of a property take the same type");
        Binding binding(dispid, MemberKind::kProperty, VarTypeOf<Value>::value, {});
        binding.getter_ = MakeHandler(std::move(getter));
        binding.setter_ = MakeHandler(std::move(setter));
        return binding;
    }

    template <class R, class... P>
    static Binding MethodOf(DispId dispid, std::function<R(P...)> function) {
        Binding binding(dispid, MemberKind::kMethod, VarTypeOf<std::remove_cvref_t<R>>::value,
                        {detail::HandlerParam<P>::kSignature...});
        binding.method_ = MakeHandler(std::move(function));
        return binding;
    }

    // Unpacks the converted parameter slots into the typed parameters and wraps the result.
    template <class R, class... P>
    static Handler MakeHandler(std::function<R(P...)> function) {
        return
            [function = std::move(function)](std::span<detail::ParamSlot> paramSlots) -> Variant {
                return [&]<std::size_t... I>(std::index_sequence<I...>)->Variant {
                    if constexpr (std::is_void_v<R>) {
                        function(detail::HandlerParam<P>(paramSlots[I]).get()...);
                        return Variant();
                    } else {
                        return Variant(function(detail::HandlerParam<P>(paramSlots[I]).get()...));
                    }
                }
                (std::index_sequence_for<P...>{});
            };
    }

    DispId dispid_;
    MemberKind kind_;
    VarType type_;
    std::vector<ParamSignature> params_;
    Handler getter_;
    Handler setter_;
    Handler method_;
};

}  // namespace automation
