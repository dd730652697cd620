// The exchanges in virtual time: drain, deadlines, echoes, spacing and bounds.
#include "comm/Exchange.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/comm/FakeLink.h"

namespace vekk4 {
namespace {

using k4test::FakeLink;

// Answers every written line with `reply`, `delayMs` later.
FakeLink::Responder Reply(std::string reply, std::uint32_t delayMs = 5) {
    return [reply = std::move(reply), delayMs](FakeLink& link, const std::string&) {
        link.Arrive(reply, delayMs);
    };
}

TEST(DrainInput, LastsOneReadTimeoutAndDiscardsWhatArrivesMeanwhile) {
    FakeLink link;
    link.Arrive("SH=9\r\n", 90);  // a byte 90 ms into the drain is still drained
    link.OnWrite(Reply("SH=5\r\n"));
    const std::uint32_t start = link.NowMs();
    std::string value;
    ASSERT_EQ(QueryValue(link, "SH?\r\n", value), VEKK4_OK);
    EXPECT_EQ(value, "5");
    ASSERT_EQ(link.writes().size(), 1u);
    EXPECT_EQ(link.writes()[0].bytes, "SH?\r\n");
    EXPECT_GE(link.writes()[0].atMs - start, 90u + 101u);
}

TEST(DrainInput, StopsAfterItsBoundOnAChatteringLine) {
    FakeLink link;
    link.Arrive(std::string(200, 'x'), 0, 50);  // a byte every 50 ms for 10 s
    const std::uint32_t start = link.NowMs();
    DrainInput(link);
    const std::uint32_t elapsed = link.NowMs() - start;
    EXPECT_GE(elapsed, kDrainLimitMs);
    EXPECT_LT(elapsed, kDrainLimitMs + 60);
}

TEST(ReadReplyLine, DeadlineHoldsAgainstATrickleThatNeverEndsALine) {
    FakeLink link;
    link.Arrive(std::string(60, 'x'), 0, 50);
    const std::uint32_t start = link.NowMs();
    std::string line;
    EXPECT_EQ(ReadReplyLine(link, line), ReplyStatus::kTimeout);
    const std::uint32_t elapsed = link.NowMs() - start;
    EXPECT_GE(elapsed, kReplyTimeoutMs);
    EXPECT_LE(elapsed, kReplyTimeoutMs + 101) << "the deadline must not restart per byte";
}

TEST(ReadReplyLine, EchoRestartsTheDeadlineButEchoesCannotHangTheCaller) {
    {
        SCOPED_TRACE("echo at 900 ms, answer 900 ms after it: answered");
        FakeLink link;
        link.Arrive("SC?\r\n", 900);
        link.Arrive("SC=1\r\n", 1800);
        std::string line;
        EXPECT_EQ(ReadReplyLine(link, line), ReplyStatus::kLine);
        EXPECT_EQ(line, "SC=1\r\n");
    }
    {
        SCOPED_TRACE("the same answer without the echo: too late");
        FakeLink link;
        link.Arrive("SC=1\r\n", 1800);
        std::string line;
        EXPECT_EQ(ReadReplyLine(link, line), ReplyStatus::kTimeout);
    }
    {
        SCOPED_TRACE("an echo every 500 ms for ever: -7 after the echo bound");
        FakeLink link;
        for (std::uint32_t at = 100; at < 10000; at += 500)
            link.Arrive("SC?\r\n", at);
        const std::uint32_t start = link.NowMs();
        std::string line;
        EXPECT_EQ(ReadReplyLine(link, line), ReplyStatus::kTimeout);
        EXPECT_GE(link.NowMs() - start, kEchoSkipLimitMs);
        EXPECT_LE(link.NowMs() - start, kEchoSkipLimitMs + 101);
    }
}

TEST(QueryValue, ResultCodes) {
    struct Case {
        const char* name;
        std::string reply;
        int code;
        std::string value;
    } cases[] = {
        {"answer", "SH=5\r\n", VEKK4_OK, "5"},
        {"echo then answer", "SH?\r\nSH=7\r\n", VEKK4_OK, "7"},
        {"another mnemonic", "TR=1\r\n", VEKK4_OK, "1"},
        {"no equals", "ERROR\r\n", VEKK4_MALFORMED_REPLY, ""},
        {"overlong line", std::string(120, 'x') + "\r\n", VEKK4_MALFORMED_REPLY, ""},
        {"silence", "", VEKK4_NO_REPLY, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLink link;
        link.OnWrite(Reply(c.reply));
        std::string value = "untouched";
        EXPECT_EQ(QueryValue(link, "SH?\r\n", value), c.code);
        EXPECT_EQ(value, c.code == VEKK4_OK ? c.value : "untouched");
    }
    FakeLink link;
    link.FailWrites(true);
    std::string value;
    EXPECT_EQ(QueryValue(link, "SH?\r\n", value), VEKK4_NOT_ACKNOWLEDGED);
}

TEST(SendSetCommand, ResultCodesAndTheCompleteTick) {
    struct Case {
        const char* name;
        std::string reply;
        int code;
    } cases[] = {
        {"complete", "COMPLETE\r\n", VEKK4_OK},
        {"echo then complete", "SH=5\r\nCOMPLETE\r\n", VEKK4_OK},
        {"refused", "ERROR\r\n", VEKK4_NOT_ACKNOWLEDGED},
        {"echo then refused", "SH=5\r\nERROR\r\n", VEKK4_NOT_ACKNOWLEDGED},
        {"echo then silence", "SH=5\r\n", VEKK4_NO_REPLY},
        {"silence", "", VEKK4_NO_REPLY},
        {"overlong line", std::string(120, 'C') + "\r\n", VEKK4_NOT_ACKNOWLEDGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLink link;
        link.OnWrite(Reply(c.reply));
        std::uint32_t lastComplete = 0;
        EXPECT_EQ(SendSetCommand(link, lastComplete, "SH=5\r\n"), c.code);
        EXPECT_EQ(lastComplete != 0, c.code == VEKK4_OK);
        if (c.code == VEKK4_OK) {
            EXPECT_EQ(lastComplete, link.NowMs());
        }
    }
    FakeLink link;
    link.FailWrites(true);
    std::uint32_t lastComplete = 0;
    EXPECT_EQ(SendSetCommand(link, lastComplete, "SH=5\r\n"), VEKK4_NOT_ACKNOWLEDGED);
}

TEST(SendSetCommand, SpacesSetsAfterTheLastCompleteEvenWithoutTheDrain) {
    FakeLink link;
    link.SetInstantEmptyReads(true);  // no drain time hides the spacing wait
    link.OnWrite(Reply("COMPLETE\r\n", 1));
    std::uint32_t lastComplete = 0;
    ASSERT_EQ(SendSetCommand(link, lastComplete, "SH=1\r\n"), VEKK4_OK);
    const std::uint32_t firstComplete = lastComplete;
    ASSERT_EQ(SendSetCommand(link, lastComplete, "SH=2\r\n"), VEKK4_OK);
    ASSERT_EQ(link.writes().size(), 2u);
    // The camera's spacing, written out: the constant may not drift from it.
    EXPECT_GE(link.writes()[1].atMs - firstComplete, 100u);
    EXPECT_LE(link.writes()[1].atMs - firstComplete, 100u + 2);

    // A query neither waits for the spacing nor moves it.
    std::string value;
    link.OnWrite(Reply("SH=2\r\n", 1));
    const std::uint32_t beforeQuery = link.NowMs();
    ASSERT_EQ(QueryValue(link, "SH?\r\n", value), VEKK4_OK);
    EXPECT_EQ(link.writes()[2].atMs, beforeQuery);
    EXPECT_EQ(lastComplete, link.writes()[1].atMs + 1);
}

TEST(SendSetCommand, FailedSetDoesNotMoveTheSpacing) {
    FakeLink link;
    link.SetInstantEmptyReads(true);
    std::uint32_t lastComplete = 0;
    link.OnWrite(Reply("COMPLETE\r\n", 1));
    ASSERT_EQ(SendSetCommand(link, lastComplete, "SH=1\r\n"), VEKK4_OK);
    const std::uint32_t completed = lastComplete;
    link.OnWrite(Reply("ERROR\r\n", 1));
    ASSERT_EQ(SendSetCommand(link, lastComplete, "SH=2\r\n"), VEKK4_NOT_ACKNOWLEDGED);
    EXPECT_EQ(lastComplete, completed);
}

TEST(QueryValue, LateReplyToThePreviousCommandIsDrainedNotTakenAsTheAnswer) {
    FakeLink link;
    int queries = 0;
    link.OnWrite([&](FakeLink& l, const std::string&) {
        // The first answer comes after the deadline, during the next drain.
        if (queries++ == 0) {
            l.Arrive("SH=1\r\n", 1100);
        } else {
            l.Arrive("SH=2\r\n", 5);
        }
    });
    std::string value;
    EXPECT_EQ(QueryValue(link, "SH?\r\n", value), VEKK4_NO_REPLY);
    EXPECT_EQ(QueryValue(link, "SH?\r\n", value), VEKK4_OK);
    EXPECT_EQ(value, "2");
}

}  // namespace
}  // namespace vekk4
