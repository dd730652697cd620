// The interface description: its printed form, its consistency checks, and what a
// control derives from it (predefined strings, persisted version).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/automation/DispatchTable.h"
#include "platform/automation/ScriptedPrompts.h"
#include "tests/platform/automation/ToyControl.h"

namespace toy {
namespace {

using automation::InterfaceDescription;
using automation::MemberDescription;
using automation::MemberKind;
using automation::ParamDescription;
using automation::VarType;

// The whole text is compared, so indentation, the order of members and the final line feed all
// count. A [out] parameter is printed with a star after its type, and a negative DISPID keeps its
// sign.
TEST(DescriptionTest, PrintsTheInterfacesInDescriptionLanguage) {
    EXPECT_EQ(automation::DescribeInterface(kToyControl.dispatchInterface),
              R"([ hidden, helpstring("Dispatch interface for Toy") ]
dispinterface _DToy {
    properties:
        [id(1), helpstring("Level 0..255")] short Level;
        [id(2)] long Count;
        [id(3)] VARIANT_BOOL Enabled;
        [id(4)] BSTR Color;
    methods:
        [id(10), helpstring("Range of Level")] short GetRange([out] short* pMin, [out] short* pMax);
        [id(11)] short GetColorName(short Index, [out] BSTR* pName);
        [id(12)] BSTR Combine(long Base, VARIANT_BOOL Negate, BSTR Suffix);
        [id(13)] void Fail(short Mode, [out] BSTR* pDetail);
        [id(14)] void Notify(long EventId);
        [id(-552)] void AboutBox();
};
)");
    // An interface without properties still prints the "properties:" heading, with nothing beneath
    // it.
    EXPECT_EQ(automation::DescribeInterface(kToyControl.eventInterface),
              R"([ helpstring("Event interface for Toy") ]
dispinterface _DToyEvents {
    properties:
    methods:
        [id(1)] void LevelChanged();
        [id(2)] void ColorChanged();
        [id(3)] void Pinged();
};
)");
}

constexpr ParamDescription kUnnamedParam[] = {{"", VarType::kI2}};
// The clash is found at the second entry, which the message calls member 1 because members are
// counted from zero.
constexpr MemberDescription kSameDispid[] = {{.dispid = 1, .name = "A"},
                                             {.dispid = 1, .name = "B"}};
// Names are compared without regard to case, so these two count as the same name even though their
// DISPIDs differ.
constexpr MemberDescription kSameNameInOtherCase[] = {{.dispid = 1, .name = "Level"},
                                                      {.dispid = 2, .name = "LEVEL"}};
// Only the type is left out. A method may do without one, as kSameDispid's members do, but a
// property may not.
constexpr MemberDescription kUntypedProperty[] = {
    {.dispid = 1, .name = "Level", .kind = MemberKind::kProperty}};
constexpr MemberDescription kUnnamedParameter[] = {
    {.dispid = 1, .name = "Set", .params = kUnnamedParam}};

TEST(DescriptionTest, InconsistentDescriptionsAreRefused) {
    struct Case {
        InterfaceDescription description;
        const char* problem;
    };
    // The first row checks the full message with index, name and DISPID; the others check only the
    // part that states the problem.
    const Case cases[] = {
        {{.name = "_DBad", .members = kSameDispid}, "DISPID used twice (member 1, B, DISPID 1)"},
        {{.name = "_DBad", .members = kSameNameInOtherCase}, "name used twice"},
        {{.name = "_DBad", .members = kUntypedProperty}, "property without type"},
        {{.name = "_DBad", .members = kUnnamedParameter}, "parameter without name"},
        {{.name = "", .members = {}}, "interface without name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        try {
            // The constructor does the checking, so reaching the next line means that a bad
            // description was accepted. An exception other than logic_error is not caught here and
            // fails the test as well.
            automation::DispatchTable table(c.description);
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
        }
    }
}

constexpr MemberDescription kEventWithParam[] = {
    {.dispid = 1, .name = "Changed", .params = kUnnamedParam}};
constexpr std::string_view kLevelTexts[] = {"low", "high"};
// Level is a short, and predefined strings are refused for a property that is not text.
constexpr automation::PredefinedStrings kStringsForANumber[] = {{dispid::kLevel, kLevelTexts}};
// Color is a text property, so here only the repeated entry is at fault.
constexpr automation::PredefinedStrings kStringsTwice[] = {{dispid::kColor, kColors},
                                                           {dispid::kColor, kColors}};

TEST(DescriptionTest, ControlRefusesEventsWithParametersAndMisplacedPredefinedStrings) {
    automation::ScriptedPrompts prompts;
    // Each case copies the working description and replaces a single field, so the copies leave
    // kToyControl intact for the other tests.
    automation::ControlDescription eventWithParam = kToyControl;
    eventWithParam.eventInterface = {.name = "_DBadEvents", .members = kEventWithParam};
    automation::ControlDescription stringsForANumber = kToyControl;
    stringsForANumber.predefinedStrings = kStringsForANumber;
    automation::ControlDescription stringsTwice = kToyControl;
    stringsTwice.predefinedStrings = kStringsTwice;
    for (const auto* description : {&eventWithParam, &stringsForANumber, &stringsTwice}) {
        // The description is checked while the control is constructed, so no control with a bad
        // one ever exists.
        EXPECT_THROW(ToyControl(prompts, *description), std::logic_error);
    }
}

TEST(DescriptionTest, PredefinedStringsOfferCookiesWhoseValueIsTheText) {
    automation::ScriptedPrompts prompts;
    ToyControl control(prompts);
    // A cookie is the zero-based position of its text in the list, so cookie 1 gives "Green"
    // below.
    const std::vector<automation::PredefinedString> expected = {
        {0, "Red"}, {1, "Green"}, {2, "Blue"}};
    EXPECT_EQ(control.GetPredefinedStrings(dispid::kColor), expected);
    EXPECT_EQ(control.GetPredefinedValue(dispid::kColor, 1), automation::Variant("Green"));
    // Three texts have cookies 0 to 2, so 3 is the first one past the end and gives an empty
    // result, not an error.
    EXPECT_FALSE(control.GetPredefinedValue(dispid::kColor, 3));
    // A property without predefined strings gives an empty list, and even cookie 0 has no value.
    EXPECT_TRUE(control.GetPredefinedStrings(dispid::kLevel).empty());
    EXPECT_FALSE(control.GetPredefinedValue(dispid::kLevel, 0));
}

TEST(DescriptionTest, PersistedVersionIsOnePointZero) {
    automation::ScriptedPrompts prompts;
    ToyControl control(prompts);
    EXPECT_EQ(control.persistedVersion(), (automation::PersistedVersion{1, 0}));
    // The major number fills the upper 16 bits and the minor number the lower: 1 shifted left by
    // 16, plus 0, is 0x00010000.
    EXPECT_EQ(control.persistedVersion().Packed(), 0x00010000u);
}

}  // namespace
}  // namespace toy
