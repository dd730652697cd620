// The CALL text taken apart without a control: forms, literals, and the column of
// every refusal.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/k4ctl/CallSyntax.h"

namespace {

using k4ctl::ArgumentText;
using k4ctl::CallForm;
using k4ctl::ParseCall;
using k4ctl::UsageError;

// Columns count from 1 and point at the argument's first character. For quoted text that is the
// opening quote, so in Combine("a,b)", ...) the first argument is at 9, although its value starts
// at 10.
ArgumentText In(std::string value, std::size_t column, bool quoted = false) {
    return {.isOut = false, .value = std::move(value), .quoted = quoted, .column = column};
}
// No value at all, which differs from `_:""`, where the value is present and empty.
ArgumentText Out(std::size_t column) {
    return {.isOut = true, .value = std::nullopt, .quoted = false, .column = column};
}
// The column is that of the "_", not of the initial value behind the colon: in
// GetColorName(1,_:Blue) it is 16, while Blue starts at 18. `quoted` speaks of the initial value.
ArgumentText OutWith(std::string value, std::size_t column, bool quoted = false) {
    return {.isOut = true, .value = std::move(value), .quoted = quoted, .column = column};
}

struct CallCase {
    std::string text;
    CallForm form;
    std::string name;
    // Empty for the forms that put nothing, but also for "Color=", so only `form` tells a put of
    // empty text from no put.
    std::string putValue;
    std::vector<ArgumentText> arguments;
};

TEST(CallSyntax, TakesEachFormApart) {
    const CallCase cases[] = {
        {"Level", CallForm::kName, "Level", "", {}},
        {"  Level\t", CallForm::kName, "Level", "", {}},
        // The value is everything after the first "=", blanks and "=" included.
        {"Color= a=b ", CallForm::kPut, "Color", " a=b ", {}},
        {"Color=", CallForm::kPut, "Color", "", {}},
        {"GetRange()", CallForm::kCall, "GetRange", "", {}},
        {"GetRange( )", CallForm::kCall, "GetRange", "", {}},
        {"GetRange(_, _)", CallForm::kCall, "GetRange", "", {Out(10), Out(13)}},
        {"GetColorName(1,_:Blue)",
         CallForm::kCall,
         "GetColorName",
         "",
         {In("1", 14), OutWith("Blue", 16)}},
        // Raw text keeps its inner blanks and loses the outer ones.
        {"Combine( -5 , true ,  a b  )",
         CallForm::kCall,
         "Combine",
         "",
         {In("-5", 10), In("true", 15), In("a b", 23)}},
        // Quoted text holds "," and ")" and the two escapes; a quoted "_" is text.
        {R"c(Combine("a,b)", "x\"y\\z", "_"))c",
         CallForm::kCall,
         "Combine",
         "",
         {In("a,b)", 9, true), In(R"(x"y\z)", 17, true), In("_", 28, true)}},
        {R"(F(_:"", _:" 7"))",
         CallForm::kCall,
         "F",
         "",
         {OutWith("", 3, true), OutWith(" 7", 9, true)}},
    };
    // Rows compare the arguments whole, so a wrong column or quoted flag fails a row even when the
    // text was split correctly.
    for (const CallCase& expected : cases) {
        SCOPED_TRACE(expected.text);
        const k4ctl::CallText call = ParseCall(expected.text);
        EXPECT_EQ(call.form, expected.form);
        EXPECT_EQ(call.name, expected.name);
        EXPECT_EQ(call.putValue, expected.putValue);
        EXPECT_EQ(call.arguments, expected.arguments);
    }
}

struct RefusalCase {
    std::string text;
    // Empty when the text is blank and there is no place to point at. Otherwise it counts from 1
    // and may lie one past the end: "Level(" has 6 characters and is refused at 7, where an
    // argument or ")" was expected.
    std::optional<std::size_t> column;
};

// The column is where reading could not go on, after any blanks: "Level 5" is refused at the 5,
// not at the blank in column 6, and "Level(1,)" at the ")" that stands where an argument should.
TEST(CallSyntax, RefusesWhatIsNoCallAtTheFaultyColumn) {
    const RefusalCase cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1Level", 1},
        {"=5", 1},
        {"Level 5", 7},
        {"Level(", 7},
        {"Level(1", 8},
        {"Level(1,)", 9},
        {"Level(,1)", 7},
        {"Level(1) x", 10},
        {R"(F("abc))", 3},   // unterminated quote, at its
                             // start
        {R"(F("a\n"))", 5},  // only \" and \\ are escapes
        {R"(F(a"b"))", 4},   // a quote inside raw text
        {"F(_:)", 5},
        {"F(\"a\" b)", 7},
    };
    for (const RefusalCase& refusal : cases) {
        SCOPED_TRACE(refusal.text);
        // Caught by hand because the column has to be read from the exception. The failure for
        // accepted text is non-fatal, so the remaining rows still run.
        try {
            static_cast<void>(ParseCall(refusal.text));
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.column(), refusal.column) << error.what();
        }
    }
}

}  // namespace
