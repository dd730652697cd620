// The INI parser and editor over bytes: the Windows reading rules, in-place edits that
// keep every other byte, and the integer reading of GetPrivateProfileInt.
#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/profile/IniText.h"

namespace {

using namespace std::string_view_literals;
using platform::profile::FindIniValue;
using platform::profile::ParseIniInt;
using platform::profile::SetIniValue;

// An expected nullopt means that the key is absent, which differs from an empty value. Texts with
// a NUL byte need the sv suffix in the table, since a view made from a plain literal ends at the
// first NUL.
struct ReadCase {
    const char* name;
    std::string_view text;
    std::string_view section;
    std::string_view key;
    std::optional<std::string_view> expected;
};

// Some rows turn on one detail. In ByteOrderMarkOnlyAtStart the mark stands before the second
// header, so that line is no header and A still belongs to X. In LoneCrEndsNoLine the text is a
// single line, and A=1 is dropped as text after the header.
const ReadCase kReadCases[] = {
    {"CrLf", "[Main]\r\nCamera Type=RM-K4\r\n", "Main", "Camera Type", "RM-K4"},
    {"Lf", "[Main]\nA=1\nB=2\n", "Main", "B", "2"},
    {"LastLineWithoutLineEnd", "[Main]\nA=1", "Main", "A", "1"},
    {"CaseOfNames", "[SHUTTER]\r\nblack LEVEL=150\r\n", "shutter", "Black Level", "150"},
    {"CaseOfValueKept", "[S]\nA=Normal\n", "S", "A", "Normal"},
    {"BlanksTrimmed", "  [ Main ]  \n\t A \t=  two words \t\r\n", "Main", "A", "two words"},
    {"DoubledCrTrimmed", "[S]\r\nA=1\r\r\n", "S", "A", "1"},
    {"QuotesRemoved", "[S]\nA=\"  x  \"\n", "S", "A", "  x  "},
    {"OnlyOnePairOfQuotes", "[S]\nA=\"\"x\"\"\n", "S", "A", "\"x\""},
    {"LoneQuoteKept", "[S]\nA=\"\n", "S", "A", "\""},
    {"OpenQuoteKept", "[S]\nA=\"abc\n", "S", "A", "\"abc"},
    {"EqualsInValue", "[S]\nA=b=c\n", "S", "A", "b=c"},
    {"EmptyValueIsPresent", "[S]\nA=\nB=2\n", "S", "A", ""},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[Main]\r\nA=1\r\n", "Main", "A", "1"},
    {"ByteOrderMarkOnlyAtStart", "[X]\n\xEF\xBB\xBF[Main]\nA=1\n", "Main", "A", std::nullopt},
    {"FirstSectionWins", "[S]\nA=1\n[T]\nA=5\n[S]\nA=2\nB=3\n", "S", "A", "1"},
    {"LaterSectionOfSameNameIgnored", "[S]\nA=1\n[s]\nB=3\n", "S", "B", std::nullopt},
    {"FirstKeyWins", "[S]\na=1\nA=2\n", "S", "A", "1"},
    {"LoneBracketIgnored", "[S]\n[\nA=1\n", "S", "A", "1"},
    {"UnclosedHeaderIsNoKeyLine", "[S]\n[A=1\n", "S", "[A", std::nullopt},
    {"TextAfterHeaderIgnored", "[S] ; note\nA=1\n", "S", "A", "1"},
    {"CommentIgnored", "[S]\n;A=1\n  ; A=3\nA=2\n", "S", "A", "2"},
    {"LineWithoutEqualsIgnored", "[S]\njunk line\nA=1\n", "S", "A", "1"},
    {"KeyBeforeFirstSectionBelongsToNone", "A=1\n[S]\nB=2\n", "S", "A", std::nullopt},
    {"KeyOfOtherSection", "[S]\nA=1\n[T]\nB=2\n", "S", "B", std::nullopt},
    {"LoneCrEndsNoLine", "[S]\rA=1\n", "S", "A", std::nullopt},
    {"NulByteIsData", "[S]\nA=x\0y\nB=2\n"sv, "S", "A", "x\0y"sv},
    {"AfterNulByte", "[S]\nA=x\0y\nB=2\n"sv, "S", "B", "2"},
    {"BinaryGarbageAround", "\x01\xff\x80[\n\xfe=\x02\n[S]\n\x7f\x90\nA=ok\n\xff", "S", "A", "ok"},
    {"MissingSection", "[S]\nA=1\n", "T", "A", std::nullopt},
    {"EmptyText", "", "S", "A", std::nullopt},
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failure would print
// the struct as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, FindsTheValue) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(FindIniValue(c.text, c.section, c.key), c.expected);
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, testing::ValuesIn(kReadCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct WriteCase {
    const char* name;
    std::string_view text;
    std::string_view section;
    std::string_view key;
    std::string_view value;
    std::string_view expected;
};

// The rows fix where an edit goes and which line end it uses. A replaced line is written anew with
// the caller's spelling of the key and keeps its own line end. A new key goes after the last key
// line of the first matching section, or after its header, and ends in CR LF even in an LF file. A
// last line without an end gets one first: "[S]\nA=1" plus B=2 gives "[S]\nA=1\r\nB=2\r\n".
const WriteCase kWriteCases[] = {
    {"ReplaceKeepsCrLf", "[Main]\r\nA=1\r\nB=2\r\n", "main", "a", "9", "[Main]\r\na=9\r\nB=2\r\n"},
    {"ReplaceKeepsLf", "[S]\nA=1\nB=2\n", "S", "A", "9", "[S]\nA=9\nB=2\n"},
    {"ReplaceLastLineWithoutLineEnd", "[S]\nA=1", "S", "A", "9", "[S]\nA=9"},
    {"ReplaceWholeLine", "; top\r\n[S]\r\n  A = \"1\"  \r\n; c\r\n", "S", "A", "9",
     "; top\r\n[S]\r\nA=9\r\n; c\r\n"},
    {"ReplaceFirstOfDuplicateKeys", "[S]\nA=1\nA=2\n", "S", "A", "9", "[S]\nA=9\nA=2\n"},
    {"NewKeyAfterLastKeyLine", "[S]\r\nA=1\r\n; note\r\n\r\n[T]\r\nX=1\r\n", "S", "B", "2",
     "[S]\r\nA=1\r\nB=2\r\n; note\r\n\r\n[T]\r\nX=1\r\n"},
    {"NewKeyInLfFile", "[S]\nA=1\n[T]\n", "S", "B", "2", "[S]\nA=1\nB=2\r\n[T]\n"},
    {"NewKeyAfterHeaderOfEmptySection", "[S]\r\n; only a comment\r\n[T]\r\n", "S", "B", "2",
     "[S]\r\nB=2\r\n; only a comment\r\n[T]\r\n"},
    {"NewKeyAfterLastLineWithoutLineEnd", "[S]\nA=1", "S", "B", "2", "[S]\nA=1\r\nB=2\r\n"},
    {"NewKeyAfterHeaderWithoutLineEnd", "[S]", "S", "B", "2", "[S]\r\nB=2\r\n"},
    {"NewKeyInFirstOfDuplicateSections", "[S]\nA=1\n[S]\nB=1\n", "S", "B", "2",
     "[S]\nA=1\nB=2\r\n[S]\nB=1\n"},
    {"NewSectionAtEnd", "[S]\r\nA=1\r\n", "T", "B", "2", "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
    {"NewSectionAfterLineEnd", "[S]\r\nA=1", "T", "B", "2", "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
    {"NewSectionInEmptyText", "", "Main", "Camera Type", "RM-K4",
     "[Main]\r\nCamera Type=RM-K4\r\n"},
    {"NewSectionAfterByteOrderMarkOnly", "\xEF\xBB\xBF", "T", "B", "2",
     "\xEF\xBB\xBF[T]\r\nB=2\r\n"},
    {"ByteOrderMarkKept", "\xEF\xBB\xBF[S]\r\nA=1\r\n", "S", "A", "9",
     "\xEF\xBB\xBF[S]\r\nA=9\r\n"},
    {"GarbageKept", "\x01\xff\r\n[S]\n\x80junk\nA=1\n\xfe", "S", "A", "22",
     "\x01\xff\r\n[S]\n\x80junk\nA=22\n\xfe"},
    {"EmptyValue", "[S]\nA=1\n", "S", "A", "", "[S]\nA=\n"},
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class IniWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, EditsOnlyTheKeyAndReadsItBack) {
    const WriteCase& c = GetParam();
    const std::string result = SetIniValue(c.text, c.section, c.key, c.value);
    EXPECT_EQ(result, c.expected);
    // Holds only for values the reader returns unchanged, so a new row with outer blanks or a pair
    // of quotes in its value would fail here.
    EXPECT_EQ(FindIniValue(result, c.section, c.key), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, testing::ValuesIn(kWriteCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Blanks may stand before the number but not between sign and digits, so "- 5" gives 0, and "0x5"
// stops at the x. The values next to INT_MAX and INT_MIN pin the limits, and the 20-digit ones
// exceed 64 bits too, so a wider accumulator that wraps would fail.
TEST(IniIntTest, ReadsTheLeadingDecimalNumberAndSaturates) {
    const struct {
        std::string_view text;
        int expected;
    } cases[] = {
        {"150", 150},
        {"-20", -20},
        {"+7", 7},
        {"007", 7},
        {"  42", 42},
        {"5abc", 5},
        {"0x5", 0},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIniInt(c.text), c.expected);
    }
}

TEST(IniFieldTest, RefusesCrAndLfOnly) {
    EXPECT_TRUE(platform::profile::IsWritableIniField("Camera Type"));
    // A semicolon, brackets, an equals sign or a quote may make a field read back differently, but
    // none of them ends a line, which is all this check guards.
    EXPECT_TRUE(platform::profile::IsWritableIniField("\t;[]=\"\0"sv));
    EXPECT_FALSE(platform::profile::IsWritableIniField("a\rb"));
    EXPECT_FALSE(platform::profile::IsWritableIniField("a\nb"));
}

}  // namespace
