/*
 * Describes a small control in constant tables and binds each described member to code that
 * carries it out. A call comes in through the base class, passes the binding for its id and ends
 * in a handler or lambda that works on the control's public fields. Handlers report trouble in two
 * ways: ThrowError ends the call with an error, while FireError raises the stock Error event and
 * lets the handler return -1. The tables and the list in Bindings have to agree in ids, kinds and
 * types, so a change to one needs the same change in the other.
 */
#include "tests/platform/automation/ToyControl.h"

#include <stdexcept>

namespace toy {
namespace {

using automation::Binding;
using automation::MemberDescription;
using automation::MemberKind;
using automation::ParamDescription;
using automation::VarType;

// The third field marks an out-parameter; the handler takes an OutParam of the matching type at
// the same position.
constexpr ParamDescription kRangeParams[] = {
    {"pMin", VarType::kI2, true},
    {"pMax", VarType::kI2, true},
};
constexpr ParamDescription kColorNameParams[] = {
    {"Index", VarType::kI2},
    {"pName", VarType::kBstr, true},
};
// These names appear in the errors for bad arguments, and the tests look for them there.
constexpr ParamDescription kCombineParams[] = {
    {"Base", VarType::kI4},
    {"Negate", VarType::kBool},
    {"Suffix", VarType::kBstr},
};
constexpr ParamDescription kFailParams[] = {
    {"Mode", VarType::kI2},
    {"pDetail", VarType::kBstr, true},
};
constexpr ParamDescription kNotifyParams[] = {{"EventId", VarType::kI4}};

// Entries without a kind are methods, and those without a type return nothing, as with Fail,
// Notify and AboutBox.
constexpr MemberDescription kToyMembers[] = {
    {.dispid = dispid::kLevel,
     .name = "Level",
     .kind = MemberKind::kProperty,
     .type = VarType::kI2,
     .helpString = "Level 0..255"},
    {.dispid = dispid::kCount,
     .name = "Count",
     .kind = MemberKind::kProperty,
     .type = VarType::kI4},
    {.dispid = dispid::kEnabled,
     .name = "Enabled",
     .kind = MemberKind::kProperty,
     .type = VarType::kBool},
    {.dispid = dispid::kColor,
     .name = "Color",
     .kind = MemberKind::kProperty,
     .type = VarType::kBstr},
    {.dispid = dispid::kGetRange,
     .name = "GetRange",
     .type = VarType::kI2,
     .params = kRangeParams,
     .helpString = "Range of Level"},
    {.dispid = dispid::kGetColorName,
     .name = "GetColorName",
     .type = VarType::kI2,
     .params = kColorNameParams},
    {.dispid = dispid::kCombine,
     .name = "Combine",
     .type = VarType::kBstr,
     .params = kCombineParams},
    {.dispid = dispid::kFail, .name = "Fail", .params = kFailParams},
    {.dispid = dispid::kNotify, .name = "Notify", .params = kNotifyParams},
    {.dispid = dispid::kAboutBox, .name = "AboutBox"},
};

// An event has to be listed here before FireEvent accepts its id.
constexpr MemberDescription kToyEvents[] = {
    {.dispid = event::kLevelChanged, .name = "LevelChanged"},
    {.dispid = event::kColorChanged, .name = "ColorChanged"},
    {.dispid = event::kPinged, .name = "Pinged"},
};

constexpr automation::InterfaceDescription kToyDispatch{.name = "_DToy",
                                                        .helpString = "Dispatch interface for Toy",
                                                        .members = kToyMembers,
                                                        .hidden = true};
constexpr automation::InterfaceDescription kToyEventInterface{
    .name = "_DToyEvents", .helpString = "Event interface for Toy", .members = kToyEvents};

// Checked at compile time, so a faulty table stops the build instead of failing in a test.
static_assert(!automation::FindDescriptionProblem(kToyDispatch));
static_assert(!automation::FindDescriptionProblem(kToyEventInterface));

// SetColor compares with the same kColors, so the offered strings and the accepted ones cannot
// drift apart.
constexpr automation::PredefinedStrings kPredefined[] = {{dispid::kColor, kColors}};

}  // namespace

const automation::ControlDescription kToyControl{
    .moduleName = kModuleName,
    .dispatchInterface = kToyDispatch,
    .eventInterface = kToyEventInterface,
    .predefinedStrings = kPredefined,
    .persistedVersion = {1, 0},
};

// Bindings runs before the base class and the fields of this object are constructed. It may
// therefore only keep the reference and form callables, and must not read or write a member.
ToyControl::ToyControl(automation::PromptService& prompts,
                       const automation::ControlDescription& description)
    : ControlBase(description, Bindings(*this), prompts) {}

// The callables refer to self and run later, during Invoke. Their C++ signatures supply the types
// that are compared with the table: std::int16_t stands for VT_I2, std::int32_t for VT_I4, bool
// for VT_BOOL and std::string for VT_BSTR.
std::vector<Binding> ToyControl::Bindings(ToyControl& self) {
    return {
        Binding::Property(dispid::kLevel, self, &ToyControl::GetLevel, &ToyControl::SetLevel),
        Binding::Property(
            dispid::kCount, [&self] { return self.count; },
            [&self](std::int32_t value) { self.count = value; }),
        Binding::Property(
            dispid::kEnabled, [&self] { return self.enabled; },
            [&self](bool value) { self.enabled = value; }),
        Binding::Property(
            dispid::kColor, [&self] { return self.color; },
            [&self](const std::string& value) { self.SetColor(value); }),
        Binding::Method(dispid::kGetRange, self, &ToyControl::GetRange),
        Binding::Method(dispid::kGetColorName, self, &ToyControl::GetColorName),
        Binding::Method(dispid::kCombine,
                        [](std::int32_t base, bool negate, const std::string& suffix) {
                            return std::to_string(negate ? -base : base) + suffix;
                        }),
        Binding::Method(dispid::kFail, self, &ToyControl::Fail),
        Binding::Method(dispid::kNotify,
                        [&self](std::int32_t eventId) { self.FireEvent(eventId); }),
        Binding::Method(dispid::kAboutBox, [&self] { ++self.aboutBoxCalls; }),
    };
}

// The order matters: a rejected value leaves before anything changes, the new level is stored
// before the event so that a sink reading it back sees it, and the modified flag comes last.
// Putting the current value again still fires the event.
void ToyControl::SetLevel(std::int16_t value) {
    if (value < 0 || value > 255) {
        ThrowError(automation::kCtlEInvalidPropertyValue, "Invalid input parameter");
    }
    level = value;
    FireEvent(event::kLevelChanged);
    SetModifiedFlag();
}

// The match is exact, including case: "Green" is accepted and "green" is not. The color and the
// flag change only on a match.
void ToyControl::SetColor(const std::string& value) {
    for (std::string_view known : kColors) {
        if (value == known) {
            color = value;
            FireEvent(event::kColorChanged);
            SetModifiedFlag();
            return;
        }
    }
    ThrowError(automation::kCtlEInvalidPropertyValue, "Invalid input parameter");
}

std::int16_t ToyControl::GetRange(I2Out& min, I2Out& max) {
    // Both are tested before either is written, so the caller never gets half a range.
    if (!min.IsPresent() || !max.IsPresent()) {
        FireError(automation::kCtlEInvalidPropertyValue, "Invalid input parameter (NULL)");
        return -1;
    }
    min.Set(0);
    max.Set(255);
    return 0;
}

std::int16_t ToyControl::GetColorName(std::int16_t index, TextOut& name) {
    if (!name.IsPresent()) {
        FireError(automation::kCtlEInvalidPropertyValue, "Invalid input parameter (NULL)");
        return -1;
    }
    // Guards the array access below: with three colors the valid indexes are 0 to 2. The name was
    // tested first, so a call with both faults reports the missing parameter.
    if (index < 0 || index >= static_cast<std::int16_t>(std::size(kColors))) {
        FireError(automation::kCtlEInvalidPropertyValue, "Invalid input parameter");
        return -1;
    }
    name.Set(std::string(kColors[index]));
    return 0;
}

void ToyControl::Fail(std::int16_t mode, TextOut& detail) {
    // Written before failing: a failed call must not hand it out.
    if (detail.IsPresent()) detail.Set("half done");
    // No case needs a break, since each one leaves by throwing. Any mode other than 0 and 1 takes
    // the default, whose int is not a std::exception and brings no text.
    switch (mode) {
        case kAutomationError:
            ThrowError(automation::kCtlEDeviceIoError, "Unknown Command");
        case kStdException:
            throw std::runtime_error("disk full");
        default:
            throw 42;
    }
}

}  // namespace toy
