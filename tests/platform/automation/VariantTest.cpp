/*
 * Pins down how Variant converts between its types and how status codes are shown as text. Tables
 * of ConversionCase rows feed one parameterized body, which compares either the converted value
 * and its type, or the status of the AutomationError that was thrown. Plain tests beside it cover
 * the types picked by the constructors, the wording of a conversion error and the status helpers.
 * Each row carries its own input and outcome, so rows can be added or reordered freely.
 */
#include "platform/automation/Variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>

#include "platform/automation/AutomationError.h"

namespace automation {
namespace {

using I2 = std::int16_t;
using I4 = std::int32_t;

// `status` is read only when `expected` is empty. Success rows leave it out, but a failure row has
// to give it, or the test would demand an error that carries kSOk.
struct ConversionCase {
    Variant from;
    VarType target;
    std::optional<Variant> expected;  // none: the conversion fails with `status`
    HResult status = kSOk;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConversionCase.
void PrintTo(const ConversionCase& c, std::ostream* out) {
    *out << c.from << " -> " << VarTypeName(c.target);
}

class ChangeTypeTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ChangeTypeTest, ConvertsAsAutomationDoes) {
    const ConversionCase& c = GetParam();
    if (c.expected) {
        const Variant result = c.from.ChangeType(c.target);
        EXPECT_EQ(result, *c.expected);
        // Tied to the target and not to the row: a row listing I4{100} for kI2 by mistake would
        // pass the line above if the conversion returned an I4, but it fails here.
        EXPECT_EQ(result.type(), c.target);
    } else {
        try {
            const Variant result = c.from.ChangeType(c.target);
            ADD_FAILURE() << "converted to " << result;
        } catch (const AutomationError& error) {
            EXPECT_EQ(error.status(), c.status) << error.what();
            EXPECT_FALSE(error.source());
        }
    }
}

// Both ends of the 16-bit range are probed: 32767 and -32768 convert, and one step beyond either
// is an overflow, not a clamped value.
INSTANTIATE_TEST_SUITE_P(
    Integers, ChangeTypeTest,
    testing::Values(ConversionCase{I4{100}, VarType::kI2, I2{100}},
                    ConversionCase{I4{32767}, VarType::kI2, I2{32767}},
                    ConversionCase{I4{-32768}, VarType::kI2, I2{-32768}},
                    ConversionCase{I4{32768}, VarType::kI2, std::nullopt, kDispEOverflow},
                    ConversionCase{I4{-32769}, VarType::kI2, std::nullopt, kDispEOverflow},
                    // 65636 - 65536 = 100: the value must not wrap to a valid level.
                    ConversionCase{I4{65636}, VarType::kI2, std::nullopt, kDispEOverflow},
                    ConversionCase{I2{-5}, VarType::kI4, I4{-5}}));

// True turns into -1, not 1, while on the way back every nonzero number tried counts as true. Text
// may be a boolean's name or a number judged by the same rule, so "3" gives true.
INSTANTIATE_TEST_SUITE_P(
    Booleans, ChangeTypeTest,
    testing::Values(
        ConversionCase{true, VarType::kI2, I2{-1}}, ConversionCase{false, VarType::kI4, I4{0}},
        ConversionCase{I2{7}, VarType::kBool, true}, ConversionCase{I4{-1}, VarType::kBool, true},
        ConversionCase{I2{0}, VarType::kBool, false}, ConversionCase{"TRUE", VarType::kBool, true},
        ConversionCase{" false ", VarType::kBool, false},
        ConversionCase{"0", VarType::kBool, false}, ConversionCase{"3", VarType::kBool, true},
        ConversionCase{"yes", VarType::kBool, std::nullopt, kDispETypeMismatch},
        // A boolean's name is no number.
        ConversionCase{"True", VarType::kI2, std::nullopt, kDispETypeMismatch}));

// Well-formed digits that are too large overflow, even 99999999999999999999, which exceeds 64
// bits; malformed text is a type mismatch. Blank text is a mismatch too and does not count as 0,
// unlike an empty Variant.
INSTANTIATE_TEST_SUITE_P(
    TextToNumber, ChangeTypeTest,
    testing::Values(
        ConversionCase{"100", VarType::kI2, I2{100}}, ConversionCase{" -5 ", VarType::kI2, I2{-5}},
        ConversionCase{"\t42\t", VarType::kI4, I4{42}}, ConversionCase{"+7", VarType::kI2, I2{7}},
        ConversionCase{"65636", VarType::kI2, std::nullopt, kDispEOverflow},
        ConversionCase{"2147483648", VarType::kI4, std::nullopt, kDispEOverflow},
        ConversionCase{"99999999999999999999", VarType::kI4, std::nullopt, kDispEOverflow},
        ConversionCase{"abc", VarType::kI2, std::nullopt, kDispETypeMismatch},
        ConversionCase{"", VarType::kI2, std::nullopt, kDispETypeMismatch},
        ConversionCase{"  ", VarType::kI4, std::nullopt, kDispETypeMismatch},
        ConversionCase{"12abc", VarType::kI2, std::nullopt, kDispETypeMismatch},
        ConversionCase{"1.5", VarType::kI2, std::nullopt, kDispETypeMismatch},
        ConversionCase{"- 5", VarType::kI2, std::nullopt, kDispETypeMismatch},
        ConversionCase{"+-5", VarType::kI2, std::nullopt, kDispETypeMismatch}));

INSTANTIATE_TEST_SUITE_P(ToTextAndEmpty, ChangeTypeTest,
                         testing::Values(ConversionCase{true, VarType::kBstr, "True"},
                                         ConversionCase{false, VarType::kBstr, "False"},
                                         ConversionCase{I2{-12}, VarType::kBstr, "-12"},
                                         ConversionCase{I4{70000}, VarType::kBstr, "70000"},
                                         ConversionCase{Variant(), VarType::kI2, I2{0}},
                                         ConversionCase{Variant(), VarType::kBool, false},
                                         ConversionCase{Variant(), VarType::kBstr, ""},
                                         ConversionCase{"x", VarType::kEmpty, Variant()}));

TEST(VariantTest, ConstructorsPickTheTypeOfTheCppValue) {
    EXPECT_EQ(Variant(I2{5}).type(), VarType::kI2);
    EXPECT_EQ(Variant(5).type(), VarType::kI4);
    EXPECT_EQ(Variant(true).type(), VarType::kBool);
    // A string literal converts to bool more readily than to a class such as std::string, so this
    // guards against text silently becoming kBool.
    EXPECT_EQ(Variant("1/60").type(), VarType::kBstr);
    EXPECT_EQ(Variant().type(), VarType::kEmpty);
    EXPECT_NE(Variant(I2{5}), Variant(5)) << "equality includes the type";
}

TEST(VariantTest, ConversionErrorNamesValueAndTarget) {
    try {
        static_cast<void>(Variant("abc").ToI2());
        FAIL() << "no error";
    } catch (const AutomationError& error) {
        EXPECT_STREQ(error.what(), "Type mismatch: VT_BSTR \"abc\" is not a VT_I2");
    }
}

TEST(StatusTest, HostsPrintStatusesByNameAndInHex) {
    EXPECT_EQ(FormatStatus(kCtlEInvalidPropertyValue), "0x800A017C");
    EXPECT_EQ(FormatStatus(kSOk), "0x00000000");
    EXPECT_EQ(StatusName(kDispEOverflow), "DISP_E_OVERFLOW");
    EXPECT_EQ(StatusName(0x80001234), "");
    // The code is the low 16 bits: 0x800A017C gives 0x017C, which is 380.
    EXPECT_EQ(StatusCode(kCtlEInvalidPropertyValue), 380);
    EXPECT_TRUE(Failed(kDispEException));
    EXPECT_FALSE(Failed(kSOk));
}

}  // namespace
}  // namespace automation
