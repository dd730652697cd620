// Invoke through a dispatch interface: argument checks and conversion, out-parameters,
// errors of handlers, and the checks of the bindings against the description.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/automation/Dispatcher.h"
#include "platform/automation/ScriptedPrompts.h"
#include "tests/platform/automation/TestHelpers.h"
#include "tests/platform/automation/ToyControl.h"

namespace toy {
namespace {

using automation::Argument;
using automation::AutomationError;
using automation::Binding;
using automation::HResult;
using automation::InvokeKind;
using automation::OutParam;
using automation::Variant;
using I2 = std::int16_t;
using I4 = std::int32_t;

// Gtest builds a new fixture for each test, so level, the modified flag and the recorded prompts
// start afresh per test but carry over between the cases of one loop.
class ToyDispatchTest : public testing::Test {
protected:
    Variant Get(DispId id) { return control.Invoke(id, InvokeKind::kPropertyGet); }
    void Put(DispId id, Argument value) { control.Invoke(id, InvokeKind::kPropertyPut, {value}); }
    Variant Call(DispId id, const std::vector<Argument>& args = {}) {
        return control.Invoke(id, InvokeKind::kMethod, args);
    }

    // Declared before the control, whose constructor takes it by reference: members are built in
    // declaration order and destroyed in reverse, so the recorder outlives its user.
    automation::ScriptedPrompts prompts;
    ToyControl control{prompts};
};

// Each put goes through the binding's conversion to the declared type, then the setter; the get
// that follows reads the stored member back. Text may carry blanks around the number, so " 100 "
// is stored as 100.
TEST_F(ToyDispatchTest, PutConvertsToThePropertyTypeAndGetReturnsIt) {
    struct Case {
        DispId property;
        Variant put;
        Variant expected;
    };
    // Count gets -70000 because that value needs more than 16 bits: it would not survive a detour
    // through VT_I2. Enabled is fed once from a number and once from text, and Color takes one of
    // the names that SetColor accepts.
    const Case cases[] = {
        {dispid::kLevel, " 100 ", I2{100}}, {dispid::kLevel, I4{7}, I2{7}},
        {dispid::kCount, I2{5}, I4{5}},     {dispid::kCount, "-70000", I4{-70000}},
        {dispid::kEnabled, I2{1}, true},    {dispid::kEnabled, "false", false},
        {dispid::kColor, "Green", "Green"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DISPID " << c.property << " = " << c.put);
        Put(c.property, c.put);
        EXPECT_EQ(Get(c.property), c.expected);
    }
    // The same property addressed by name, in two spellings that both differ in case from the
    // described "Level"; both must lead to the same member for the 9 to come back.
    control.Invoke("LEVEL", InvokeKind::kPropertyPut, {"9"});
    EXPECT_EQ(control.Invoke("level", InvokeKind::kPropertyGet), Variant(I2{9}));
}

// All cases run on one control, so a put that slipped through would also show in the checks of the
// cases after it.
TEST_F(ToyDispatchTest, RejectedPutChangesNothing) {
    struct Case {
        Variant put;
        HResult status;
        bool fromControl;  // raised by the control's setter, not by the binding
    };
    // The cases fail at two stages. 65636 is 65536 + 100: cut to 16 bits it would become 100,
    // which SetLevel accepts, so the conversion itself has to refuse it. 256 and -1 fit VT_I2,
    // pass the conversion and are refused by the range check in SetLevel.
    const Case cases[] = {
        {I4{65636}, automation::kDispEOverflow, false},
        {"65636", automation::kDispEOverflow, false},
        {"abc", automation::kDispETypeMismatch, false},
        {I4{256}, automation::kCtlEInvalidPropertyValue, true},
        {I2{-1}, automation::kCtlEInvalidPropertyValue, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Level = " << c.put);
        const auto error = ErrorOf([&] { Put(dispid::kLevel, c.put); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), c.status) << error->what();
        // The source tells the two stages apart: an error raised inside the control carries the
        // module name, one raised by the binding carries none.
        EXPECT_EQ(error->source(),
                  c.fromControl ? std::optional<std::string>(kModuleName) : std::nullopt);
        EXPECT_EQ(control.level, 0) << "65636 must not wrap to 100";
        EXPECT_FALSE(control.IsModified());
    }
    // The upper bound is still accepted and sets the flag, which shows that the flag stayed false
    // above because of the rejections and not because it never changes.
    Put(dispid::kLevel, I2{255});
    EXPECT_TRUE(control.IsModified());
}

// Each case has one defect in the member, the kind of call, the number of arguments or one
// argument. The error must name the member or parameter at fault, so the caller can find it.
TEST_F(ToyDispatchTest, MalformedCallsFailBeforeTheHandlerRuns) {
    // These variants are declared ahead of the cases because the by-reference arguments refer to
    // them. The checks after the loop read them again to see that no failed call wrote to them.
    Variant text("kept");
    Variant notANumber("abc");
    Variant number(I2{3});
    struct Case {
        const char* what;
        DispId dispid;
        InvokeKind kind;
        std::vector<Argument> args;
        HResult status;
        const char* mentioned;  // in the description
    };
    // An out-parameter is converted on the way in as well: its initial value has to fit the
    // declared type, so "abc" for pMin fails although GetRange would only overwrite it. 40000 for
    // Index exceeds 32767, the largest VT_I2. A missing argument is refused for an in-parameter
    // and for the value of a put.
    const Case cases[] = {
        {"unknown DISPID", 99, InvokeKind::kMethod, {}, automation::kDispEMemberNotFound, "99"},
        {"property called",
         dispid::kLevel,
         InvokeKind::kMethod,
         {},
         automation::kDispEMemberNotFound,
         "Level"},
        {"method read",
         dispid::kGetRange,
         InvokeKind::kPropertyGet,
         {},
         automation::kDispEMemberNotFound,
         "GetRange"},
        {"method set",
         dispid::kAboutBox,
         InvokeKind::kPropertyPut,
         {I2{1}},
         automation::kDispEMemberNotFound,
         "AboutBox"},
        {"get with argument",
         dispid::kLevel,
         InvokeKind::kPropertyGet,
         {I2{1}},
         automation::kDispEBadParamCount,
         "Level"},
        {"put without value",
         dispid::kLevel,
         InvokeKind::kPropertyPut,
         {},
         automation::kDispEBadParamCount,
         "Level"},
        {"too few",
         dispid::kCombine,
         InvokeKind::kMethod,
         {I4{1}, true},
         automation::kDispEBadParamCount,
         "Combine"},
        {"too many",
         dispid::kAboutBox,
         InvokeKind::kMethod,
         {I4{1}},
         automation::kDispEBadParamCount,
         "AboutBox"},
        {"in-parameter missing",
         dispid::kCombine,
         InvokeKind::kMethod,
         {I4{1}, Argument::Missing(), "x"},
         automation::kDispEParamNotFound,
         "Negate"},
        {"put value missing",
         dispid::kLevel,
         InvokeKind::kPropertyPut,
         {Argument::Missing()},
         automation::kDispEParamNotFound,
         "Level"},
        {"out-parameter by value",
         dispid::kGetRange,
         InvokeKind::kMethod,
         {I2{0}, I2{0}},
         automation::kDispETypeMismatch,
         "pMin"},
        {"text for a number",
         dispid::kCombine,
         InvokeKind::kMethod,
         {"abc", true, "x"},
         automation::kDispETypeMismatch,
         "Base"},
        {"by-reference text for a number",
         dispid::kCombine,
         InvokeKind::kMethod,
         {Argument::ByRef(notANumber), true, "x"},
         automation::kDispETypeMismatch,
         "Base"},
        {"out of VT_I2",
         dispid::kGetColorName,
         InvokeKind::kMethod,
         {I4{40000}, Argument::ByRef(text)},
         automation::kDispEOverflow,
         "Index"},
        {"out-parameter's initial value",
         dispid::kGetRange,
         InvokeKind::kMethod,
         {Argument::ByRef(notANumber), Argument::ByRef(number)},
         automation::kDispETypeMismatch,
         "pMin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto error = ErrorOf([&] { control.Invoke(c.dispid, c.kind, c.args); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), c.status) << error->what();
        // A substring is enough here, so the wording of a message can change as long as it still
        // names the culprit.
        EXPECT_NE(error->description().find(c.mentioned), std::string::npos) << error->what();
        EXPECT_FALSE(error->source()) << "an error of the binding has no source";
    }
    // Traces that a handler would have left. AboutBox counts its calls, so the surplus argument
    // must stop it first. GetColorName reports a bad index through a prompt: 40000 cut to 16 bits
    // would be -25536 and end there.
    EXPECT_EQ(control.aboutBoxCalls, 0);
    EXPECT_TRUE(prompts.prompts().empty());
    EXPECT_EQ(text, Variant("kept"));
    EXPECT_EQ(notANumber, Variant("abc"));
}

// Only case is ignored. The whole name has to match: the prefix "Lev" finds nothing, and the blank
// in "Level " is not trimmed, unlike the blanks around a number in an argument.
TEST_F(ToyDispatchTest, NamesResolveWithoutRegardToCase) {
    EXPECT_EQ(control.GetIdOfName("getrange"), dispid::kGetRange);
    EXPECT_EQ(control.GetIdOfName("LEVEL"), dispid::kLevel);
    for (const char* unknown : {"Lev", "Level ", "NoSuch", ""}) {
        SCOPED_TRACE(unknown);
        const auto error = ErrorOf([&] { control.Invoke(unknown, InvokeKind::kPropertyGet); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), automation::kDispEUnknownName);
    }
}

// The two start in different states: min holds a VT_I4, which is converted for the handler, and
// max is empty, which is accepted as well. Both come back as VT_I2, whatever they held before.
TEST_F(ToyDispatchTest, OutParametersReceiveValuesInTheirDeclaredType) {
    Variant min(I4{7});
    Variant max;
    const Variant result = Call(dispid::kGetRange, {Argument::ByRef(min), Argument::ByRef(max)});
    EXPECT_EQ(result, Variant(I2{0}));
    EXPECT_EQ(min, Variant(I2{0}));
    EXPECT_EQ(max, Variant(I2{255}));
}

// Unlike a missing in-parameter, this does not fail in the binding. GetRange runs, finds pMin
// absent with IsPresent(), reports it with FireError and returns -1 as an ordinary result. No sink
// is connected to cancel the display, so the message reaches the prompts.
TEST_F(ToyDispatchTest, MissingOutParameterIsVisibleToTheHandler) {
    Variant max(I2{9});
    const Variant result = Call(dispid::kGetRange, {Argument::Missing(), Argument::ByRef(max)});
    EXPECT_EQ(result, Variant(I2{-1}));
    // GetRange tests both parameters before it sets either, so max keeps its 9 even though it was
    // passed properly.
    EXPECT_EQ(max, Variant(I2{9})) << "nothing is written when one is missing";
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text, "Invalid input parameter (NULL)");
}

// Writing back depends on the handler having called Set. Index 5 lies outside the three colors, so
// GetColorName returns -1 without setting the name, and the variant keeps even its type: the
// number 4 does not turn into the text "4". Index 1 then sets "Green" over the same variant.
TEST_F(ToyDispatchTest, OutParameterThatTheHandlerLeavesKeepsTheCallersValue) {
    for (const Variant& initial : {Variant(), Variant("old"), Variant(I2{4})}) {
        SCOPED_TRACE(testing::Message() << "initial " << initial);
        Variant name = initial;
        EXPECT_EQ(Call(dispid::kGetColorName, {I2{5}, Argument::ByRef(name)}), Variant(I2{-1}));
        EXPECT_EQ(name, initial);
        EXPECT_EQ(Call(dispid::kGetColorName, {I2{1}, Argument::ByRef(name)}), Variant(I2{0}));
        EXPECT_EQ(name, Variant("Green"));
    }
}

// Base is converted to VT_I4 for the handler while the caller's variant stays VT_I2. The text "1"
// converts to true for Negate, so 5 becomes -5 and the suffix makes it "-5 units".
TEST_F(ToyDispatchTest, ByReferenceInParameterIsReadAndLeftAlone) {
    Variant base(I2{5});
    const Variant result = Call(dispid::kCombine, {Argument::ByRef(base), "1", " units"});
    EXPECT_EQ(result, Variant("-5 units"));
    EXPECT_EQ(base, Variant(I2{5}));
    // AboutBox is described without a result type, and such a call yields an empty variant.
    EXPECT_TRUE(Call(dispid::kAboutBox).IsEmpty());
    EXPECT_EQ(control.aboutBoxCalls, 1);
}

TEST_F(ToyDispatchTest, HandlerErrorsReachTheCallerAsAutomationErrors) {
    struct Case {
        FailMode mode;
        HResult status;
        const char* description;
    };
    // An AutomationError keeps its own status. Other exceptions are mapped to the general
    // exception status: what() supplies the description if there is one, while the thrown int has
    // no text, so the description names the member instead.
    const Case cases[] = {
        {kAutomationError, automation::kCtlEDeviceIoError, "Unknown Command"},
        {kStdException, automation::kDispEException, "disk full"},
        {kOtherException, automation::kDispEException, "Unknown exception in Fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Variant detail("before");
        const auto error = ErrorOf([&] {
            Call(dispid::kFail, {I2{c.mode}, Argument::ByRef(detail)});
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), c.status);
        EXPECT_EQ(error->description(), c.description);
        EXPECT_EQ(error->source(), std::optional<std::string>(kModuleName));
        // Fail sets the parameter to "half done" before it throws, so "before" survives only if
        // values are written back after a handler has returned normally.
        EXPECT_EQ(detail, Variant("before")) << "a failed call hands out no out-parameter";
    }
}

// Two members are enough to show each way a binding can disagree with its description.
constexpr automation::ParamDescription kReadParams[] = {{"pValue", automation::VarType::kI2, true}};
// Value has the signature VT_I2() and Read has VT_I2(out VT_I2). The cases below alter one of
// these at a time, and the expected error texts use this notation.
constexpr automation::MemberDescription kMiniMembers[] = {
    {.dispid = 1,
     .name = "Value",
     .kind = automation::MemberKind::kProperty,
     .type = automation::VarType::kI2},
    {.dispid = 2, .name = "Read", .type = automation::VarType::kI2, .params = kReadParams},
};
constexpr automation::InterfaceDescription kMini{.name = "_DMini", .members = kMiniMembers};

// The check runs in the constructor of Dispatcher, so a mismatch shows when the object is built
// and not at the first call that happens to use the member. It covers missing, surplus and
// repeated bindings, the kind of member, and the result and parameter types.
TEST(BindingTest, BindingsMustMatchTheDescriptionExactly) {
    const Binding value = Binding::Property(
        1, [] { return I2{0}; }, [](I2) {});
    const Binding read = Binding::Method(2, [](OutParam<I2>&) { return I2{0}; });
    struct Case {
        const char* what;
        std::vector<Binding> bindings;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {"every member bound", {value, read}, ""},
        {"member left unbound", {value}, "Read (DISPID 2) of _DMini has no binding"},
        {"undescribed DISPID",
         {value, read, Binding::Method(3, [] {})},
         "DISPID 3, which _DMini does not describe"},
        {"bound twice", {value, read, read}, "bound twice"},
        {"property of another type",
         {Binding::Property(
              1, [] { return I4{0}; }, [](I4) {}),
          read},
         "types VT_I4()"},
        {"method bound as property",
         {value, Binding::Property(
                     2, [] { return I2{0}; }, [](I2) {})},
         "as a property"},
        {"in-parameter for an out-parameter",
         {value, Binding::Method(2, [](I2) { return I2{0}; })},
         "VT_I2(VT_I2)"},
        {"other result type",
         {value, Binding::Method(2, [](OutParam<I2>&) { return true; })},
         "VT_BOOL(out VT_I2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string_view(c.error).empty()) {
            EXPECT_NO_THROW(automation::Dispatcher(kMini, c.bindings));
            continue;
        }
        try {
            automation::Dispatcher dispatcher(kMini, c.bindings);
            // Reached only if the constructor returned. ADD_FAILURE records the failure without
            // throwing, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

// The handler both reads and writes its out-parameter: " 41 " arrives as the number 41, Set stores
// 42, and the Value() in the return statement already sees the new value.
TEST(BindingTest, OutParameterStartsWithTheCallersValueInItsDeclaredType) {
    const automation::Dispatcher dispatcher(kMini,
                                            {Binding::Property(
                                                 1, [] { return I2{0}; }, [](I2) {}),
                                             Binding::Method(2, [](OutParam<I2>& counter) {
                                                 // The sum has type int after promotion, so it is
                                                 // cast back to the 16-bit type that Set takes.
                                                 counter.Set(static_cast<I2>(counter.Value() + 1));
                                                 return counter.Value();
                                             })});
    Variant counter(" 41 ");
    EXPECT_EQ(dispatcher.Invoke(2, InvokeKind::kMethod, {Argument::ByRef(counter)}),
              Variant(I2{42}));
    EXPECT_EQ(counter, Variant(I2{42}));

    // Reading a missing one is the handler's fault, and reaches the caller as such.
    const auto error =
        ErrorOf([&] { dispatcher.Invoke(2, InvokeKind::kMethod, {Argument::Missing()}); });
    ASSERT_TRUE(error);
    // The handler is entered, as with GetRange, but calls Value() without asking IsPresent()
    // first. That throws, and the failure arrives like any other exception of a handler.
    EXPECT_EQ(error->status(), automation::kDispEException);
    EXPECT_EQ(error->description(), "out-parameter is missing");
}

}  // namespace
}  // namespace toy
