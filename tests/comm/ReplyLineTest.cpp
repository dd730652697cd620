// The pure reply-line pieces: line assembly, value extraction, decimal parsing.
#include "comm/ReplyLine.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace vekk4 {
namespace {

// Checks how the bytes of a camera reply become one line, how the text after the first equals sign
// is cut out of it, and how that text becomes an int. Assemble drives a new assembler byte by byte
// and returns the last step, the line so far and the number of bytes used. The remaining tests
// hand literal lines straight to the free functions, so no port or camera is involved.
struct Assembled {
    ReplyLineAssembler::Step last = ReplyLineAssembler::Step::kNeedMore;
    std::string line;
    std::size_t consumed = 0;
};

// Feeds bytes until the assembler reports something other than "need more"
// (echo skips are passed over, as the reader does).
Assembled Assemble(const std::string& bytes) {
    ReplyLineAssembler assembler;
    Assembled result;
    for (const char c : bytes) {
        ++result.consumed;
        result.last = assembler.Push(static_cast<std::uint8_t>(c));
        // An echo skip does not end the loop: "SC?\r\nSC=1\r\n" runs past the skip at byte 5 and
        // stops at byte 11.
        if (result.last == ReplyLineAssembler::Step::kLineComplete ||
            result.last == ReplyLineAssembler::Step::kOverflow) {
            break;
        }
    }
    // Copied into an owned string because the assembler is destroyed on return.
    result.line = std::string(assembler.Line());
    return result;
}

TEST(ReplyLineAssembler, CompletesSkipsEchoesAndKeepsLoneLineEnds) {
    using Step = ReplyLineAssembler::Step;
    // The NUL row passes its length, 8, because a string built from the bare literal would end at
    // "ID=A".
    struct Case {
        const char* name;
        std::string input;
        Step step;
        std::string line;
    } cases[] = {
        {"plain answer", "SC=1\r\n", Step::kLineComplete, "SC=1\r\n"},
        {"query echo skipped", "SC?\r\nSC=1\r\n", Step::kLineComplete, "SC=1\r\n"},
        {"many echoes skipped", "SC?\r\nSC?\r\nSC?\r\nSC=2\r\n", Step::kLineComplete, "SC=2\r\n"},
        {"lone CR LF stays in front", "\r\nSC=1\r\n", Step::kLineComplete, "\r\nSC=1\r\n"},
        {"CR alone does not end", "SC=1\rX\r\n", Step::kLineComplete, "SC=1\rX\r\n"},
        {"LF alone does not end", "SC=1\nMORE\r\n", Step::kLineComplete, "SC=1\nMORE\r\n"},
        {"NUL is just a byte", std::string("ID=A\0B\r\n", 8), Step::kLineComplete,
         std::string("ID=A\0B\r\n", 8)},
        {"set echo is a line", "SH=5\r\n", Step::kLineComplete, "SH=5\r\n"},
        {"incomplete", "SC=1", Step::kNeedMore, "SC=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Assembled result = Assemble(c.input);
        EXPECT_EQ(result.last, c.step);
        EXPECT_EQ(result.line, c.line);
    }
}

TEST(ReplyLineAssembler, LineOf99BytesFitsAndThe100thByteOverflows) {
    const std::string fits = "SH=" + std::string(94, '7') + "\r\n";
    ASSERT_EQ(fits.size(), 99u);
    EXPECT_EQ(Assemble(fits).last, ReplyLineAssembler::Step::kLineComplete);

    // One digit more makes 3 + 95 + 2 = 100 bytes, so the LF that would complete the line is the
    // byte that does not fit.
    const std::string tooLong = "SH=" + std::string(95, '7') + "\r\n";
    const Assembled result = Assemble(tooLong);
    EXPECT_EQ(result.last, ReplyLineAssembler::Step::kOverflow);
    EXPECT_EQ(result.consumed, 100u);  // the read ends at the 100th byte
    EXPECT_EQ(result.line.size(), 99u);
}

TEST(ExtractQueryValue, TakesTextBetweenFirstEqualsAndNextCr) {
    // The CR is searched for after the "=", so the leading CR of "\r=5\n\r\n" does not end the
    // value.
    struct Case {
        std::string line;
        bool ok;
        std::string value;
    } cases[] = {
        {"SH=5\r\n", true, "5"},
        {"SH=\r\n", true, ""},
        {"SH=12abc\r\n", true, "12abc"},
        {"TR=1\r\n", true, "1"},  // the name before "=" is not checked
        {"A=B=C\r\n", true, "B=C"},
        {"\r\nSC=3\r\n", true, "3"},
        {"SH5\r\n", false, ""},
        {"\r=5\n\r\n", true, "5\n"},
        {std::string("ID=A\0B\r\n", 8), true, std::string("A\0B", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string_view value = "untouched";
        EXPECT_EQ(ExtractQueryValue(c.line, value), c.ok);
        // After a failure the content of value is not compared, so these cases promise nothing
        // about it.
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    std::string_view value;
    EXPECT_FALSE(ExtractQueryValue("SH=5", value)) << "no CR after the '='";
}

TEST(ReplyNumber, FollowsTheCLibraryRuleAndSaturates) {
    // Digits count up to the first other character, so "0x5" gives 0, and 2147483648, one above
    // INT_MAX, is clamped to INT_MAX. In the last row \000 is one NUL byte followed by the digit
    // 2.
    struct Case {
        std::string text;
        int value;
    } cases[] = {
        {"5", 5},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"  42", 42},
        {"\t-7", -7},
        {"+8", 8},
        {"-", 0},
        {"0x5", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
        {std::string("1\0002", 3), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplyNumber(c.text), c.value);
    }
}

TEST(SetReplies, AcknowledgementAndEchoRecognition) {
    EXPECT_TRUE(IsAcknowledgement("COMPLETE\r\n"));
    // The word may stand anywhere in the line, but it must be whole and in capitals.
    EXPECT_TRUE(IsAcknowledgement("xxCOMPLETEyy\r\n"));
    EXPECT_FALSE(IsAcknowledgement("COMPLET\r\n"));
    EXPECT_FALSE(IsAcknowledgement("complete\r\n"));
    EXPECT_TRUE(IsSetEcho("SH=5\r\n"));
    EXPECT_FALSE(IsSetEcho("COMPLETE\r\n"));
}

}  // namespace
}  // namespace vekk4
