// CALLs matched to the toy control's interface: literals typed as a script host types
// them (the binding converts and judges the values), out-parameters present, missing
// or with an initial value, and the refusals that make a usage error.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/k4ctl/CallResolution.h"
#include "platform/automation/ScriptedPrompts.h"
#include "tests/platform/automation/ToyControl.h"

namespace {

using automation::Variant;
using automation::VarType;
using k4ctl::CallKind;
using k4ctl::LiteralValue;
using k4ctl::ResolvedArgument;
using Mode = ResolvedArgument::Mode;

struct LiteralCase {
    std::string literal;
    bool quoted;
    VarType declared;
    Variant expected;
};

TEST(LiteralValue, TextForTextElseVtI4ForDecimalsVtBoolForTrueFalseAndVtBstrForTheRest) {
    constexpr VarType kI2 = VarType::kI2;
    const LiteralCase cases[] = {
        {"5", false, kI2, std::int32_t{5}},
        {"-7", false, kI2, std::int32_t{-7}},
        {"65636", false, kI2, std::int32_t{65636}},  // beyond VT_I2: the binding answers overflow
        {"2147483647", false, kI2, std::int32_t{2147483647}},
        {"-2147483648", false, kI2, std::int32_t{-2147483647 - 1}},
        {"2147483648", false, kI2, "2147483648"},  // beyond VT_I4: text, still overflow later
        {"true", false, VarType::kBool, true},
        {"FALSE", false, kI2, false},
        {"abc", false, kI2, "abc"},
        {"", false, kI2, ""},
        {" 5", false, kI2, " 5"},  // a put's value is not trimmed
        {"5x", false, kI2, "5x"},
        {"+5", false, kI2, "+5"},
        {"5", true, kI2, "5"},  // quoted text stays text
        {"true", true, VarType::kBool, "true"},
        // Text reaches a text parameter byte for byte, whatever it looks like.
        {"007", false, VarType::kBstr, "007"},
        {"-0", false, VarType::kBstr, "-0"},
        {"TRUE", false, VarType::kBstr, "TRUE"},
    };
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(c.literal + (c.quoted ? " (quoted)" : ""));
        EXPECT_EQ(LiteralValue(c.literal, c.quoted, c.declared), c.expected);
    }
}

class CallResolution : public ::testing::Test {
protected:
    k4ctl::ResolvedCall Resolve(const std::string& text) const {
        return k4ctl::ParseAndResolve(text, control_.dispatchTable());
    }

    automation::ScriptedPrompts prompts_;
    toy::ToyControl control_{prompts_};
};

ResolvedArgument InValue(Variant value) {
    return {Mode::kIn, std::move(value)};
}
ResolvedArgument OutValue(Variant value) {
    return {Mode::kOut, std::move(value)};
}
const ResolvedArgument kMissing{Mode::kMissing, {}};

struct ResolutionCase {
    std::string text;
    CallKind kind;
    automation::DispId dispid;
    std::vector<ResolvedArgument> arguments;
};

TEST_F(CallResolution, MatchesNamesInAnyCaseAndTypesEveryArgument) {
    const ResolutionCase cases[] = {
        {"level", CallKind::kGet, toy::dispid::kLevel, {}},
        {"LEVEL=300", CallKind::kPut, toy::dispid::kLevel, {InValue(std::int32_t{300})}},
        {"Color=Green", CallKind::kPut, toy::dispid::kColor, {InValue("Green")}},
        {"Level=abc", CallKind::kPut, toy::dispid::kLevel, {InValue("abc")}},
        // A bare name presents every out-parameter, starting as 0 or the empty text of
        // its type; "()" leaves them all missing, a short list those after it.
        {"GetRange",
         CallKind::kMethod,
         toy::dispid::kGetRange,
         {OutValue(std::int16_t{0}), OutValue(std::int16_t{0})}},
        {"GetRange()", CallKind::kMethod, toy::dispid::kGetRange, {kMissing, kMissing}},
        {"GetRange(_)",
         CallKind::kMethod,
         toy::dispid::kGetRange,
         {OutValue(std::int16_t{0}), kMissing}},
        {"GetColorName(1, _)",
         CallKind::kMethod,
         toy::dispid::kGetColorName,
         {InValue(std::int32_t{1}), OutValue("")}},
        {"GetColorName(x, _:keep)",
         CallKind::kMethod,
         toy::dispid::kGetColorName,
         {InValue("x"), OutValue("keep")}},
        // An initial value starts in the parameter's own type.
        {"GetColorName(1, _:007)",
         CallKind::kMethod,
         toy::dispid::kGetColorName,
         {InValue(std::int32_t{1}), OutValue("007")}},
        {"GetRange(_:5, _:true)",
         CallKind::kMethod,
         toy::dispid::kGetRange,
         {OutValue(std::int16_t{5}), OutValue(std::int16_t{-1})}},
        {"Color=007", CallKind::kPut, toy::dispid::kColor, {InValue("007")}},
        {R"(Combine(5, true, "7"))",
         CallKind::kMethod,
         toy::dispid::kCombine,
         {InValue(std::int32_t{5}), InValue(true), InValue("7")}},
        {"AboutBox", CallKind::kMethod, toy::dispid::kAboutBox, {}},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.text);
        const k4ctl::ResolvedCall call = Resolve(c.text);
        EXPECT_EQ(call.text, c.text);
        EXPECT_EQ(call.kind, c.kind);
        EXPECT_EQ(call.member->dispid, c.dispid);
        EXPECT_EQ(call.arguments, c.arguments);
    }
}

TEST_F(CallResolution, RefusesUnknownNamesWrongFormsAndWrongCounts) {
    const std::string refused[] = {
        "Nope",  // unknown name
        "Nope=1",
        "Level(1)",      // a property called
        "GetRange=1",    // a method put
        "GetColorName",  // an in-parameter left off
        "GetColorName()",
        "Combine(1, true)",
        "GetRange(_, _, _)",  // too many
        "AboutBox(1)",
        "GetColorName(_, _)",  // "_" for an in-parameter
        "GetRange(1, _)",      // a plain literal for an out-parameter
        "GetRange(_:99999)",   // an initial value its type cannot hold
        "GetRange(_:abc)",
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(static_cast<void>(Resolve(text)), k4ctl::UsageError);
    }
}

}  // namespace
