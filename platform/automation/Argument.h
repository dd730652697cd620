// What a host passes to Invoke: the kind of call and, per parameter, a value, a
// reference to a host-owned Variant (for out-parameters), or nothing.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/automation/Variant.h"

namespace automation {

enum class InvokeKind : std::uint8_t { kPropertyGet, kPropertyPut, kMethod };

// "property get", "property put", "method".
std::string_view InvokeKindName(InvokeKind kind) noexcept;

class Argument {
public:
    // A value passed by value.
    Argument(Variant value) noexcept : value_(std::move(value)) {}
    template <class T>
    requires(std::constructible_from<Variant, T> && !std::same_as<std::remove_cvref_t<T>, Variant>)
        Argument(T&& value)
        : value_(Variant(std::forward<T>(value))) {}

    // A by-reference argument: an in-parameter reads `target`; an out-parameter starts
    // with its value and receives what the method writes, in the declared type. The
    // host keeps `target` alive for the call.
    static Argument ByRef(Variant& target) noexcept { return Argument(&target); }
    static Argument ByRef(Variant&&) = delete;

    // An argument left out, which only an out-parameter tolerates.
    static Argument Missing() noexcept { return Argument(Mode::kMissing); }

    bool IsMissing() const noexcept { return mode_ == Mode::kMissing; }
    bool IsByRef() const noexcept { return mode_ == Mode::kByRef; }

    // The value passed, or the current value of the referenced Variant; empty when
    // missing.
    const Variant& value() const noexcept { return IsByRef() ? *target_ : value_; }
    // The referenced Variant of a by-reference argument, otherwise null.
    Variant* target() const noexcept { return target_; }

private:
    enum class Mode : std::uint8_t { kValue, kByRef, kMissing };

    explicit Argument(Variant* target) noexcept : target_(target), mode_(Mode::kByRef) {}
    explicit Argument(Mode mode) noexcept : mode_(mode) {}

    Variant value_;
    Variant* target_ = nullptr;
    Mode mode_ = Mode::kValue;
};

}  // namespace automation
