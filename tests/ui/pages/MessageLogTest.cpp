// The command log: newest exchange on top, emptied past its limit when a line
// arrives, the failure line prepended regardless of the limit.
#include <gtest/gtest.h>

#include <string>

#include "ui/pages/communication/MessageLog.h"

namespace {

using ui::MessageLog;

// The log's limit as the operator knows it, written out so that a wrong constant fails.
constexpr std::size_t kLimitChars = 10000;
constexpr char kOfflineLine[] = "Operation failed. The Camera is offline ******\r\n";

TEST(MessageLogTest, NewestExchangeFirstWithItsOwnLinesUnchanged) {
    MessageLog log;
    log.Add("SH?\r\nSH=3\r\n");
    log.Add("  SU=100\r\nCOMPLETE\r\n");
    EXPECT_EQ(log.text(), "  SU=100\r\nCOMPLETE\r\nSH?\r\nSH=3\r\n");
    log.Clear();
    EXPECT_TRUE(log.empty());
}

TEST(MessageLogTest, EmptiedOnlyWhenLongerThanTheLimitAsALineArrives) {
    MessageLog log;
    log.Add(std::string(kLimitChars, 'x'));
    log.Add("a\r\n");  // exactly at the limit: kept
    EXPECT_EQ(log.text().size(), kLimitChars + 3);
    log.Add("b\r\n");  // beyond it: emptied first
    EXPECT_EQ(log.text(), "b\r\n");
}

TEST(MessageLogTest, FailureLineOnlyForOfflineAndWithoutTheLimit) {
    MessageLog log;
    for (const int status : {0, -1, -2, -4, -5, -7, -9, -11}) {
        EXPECT_FALSE(log.ReportFailure(status)) << status;
    }
    EXPECT_TRUE(log.empty());

    log.Add(std::string(kLimitChars + 1, 'x'));
    EXPECT_TRUE(log.ReportFailure(-6));
    EXPECT_EQ(log.text().size(), kLimitChars + 1 + std::string(kOfflineLine).size());
    EXPECT_EQ(log.text().substr(0, std::string(kOfflineLine).size()), kOfflineLine);
}

}  // namespace
