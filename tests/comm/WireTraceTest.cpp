// The wire trace: what VEKK4_TRACE records of an exchange, and the entry format.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/WireTrace.h"
#include "tests/comm/LibraryFixture.h"

namespace k4test {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What follows the timestamp: "COM1 send SH?\r\n".
std::string WithoutTime(const std::string& entry) {
    return entry.substr(entry.find(' ') + 1);
}

TEST(WireTraceFormat, EntriesStayOnOneLineWhateverTheBytes) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"SH?\r\n", "1234.005 COM7 send SH?\\r\\n"},
        {std::string("\x07\0A\\", 4), "1234.005 COM7 send \\x07\\x00A\\\\"},
        {"\xff\n", "1234.005 COM7 send \\xFF\\n"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.expected);
        EXPECT_EQ(vekk4::WireTrace::FormatEntry(1'234'005, 7, "send", testCase.bytes),
                  testCase.expected);
    }
}

// The variable is read at the library's first exchange, once per process: this is
// the only test of its program that exchanges.
TEST_F(LibraryTest, TraceRecordsEverySentLineAndEveryReceivedByte) {
    const auto traceFile = env_.root() / "wire.trace";
    ASSERT_EQ(setenv("VEKK4_TRACE", traceFile.c_str(), 1), 0);
    camera_->InjectFault("SH?", Fault::NoiseBefore("\x07?"));
    ASSERT_EQ(VekK4InitComm(1), 0);
    int value = -1;
    EXPECT_EQ(VekK4GetCameraData(1, VEKK4_CMD_SHUTTER_SPEED, &value), 0);
    EXPECT_EQ(VekK4SendCameraData(1, VEKK4_CMD_BLACK_LEVEL, 100), 0);

    std::vector<std::string> entries;
    for (const std::string& line : Lines(traceFile))
        entries.push_back(WithoutTime(line));
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "COM1 send SC?\\r\\n",
                           "COM1 recv SC=0\\r\\n",
                           "COM1 send SH?\\r\\n",
                           "COM1 recv \\x07?SH=0\\r\\n",
                           "COM1 send SU=100\\r\\n",
                           "COM1 recv COMPLETE\\r\\n",
                       }));
    // Timestamps are monotonic milliseconds with three decimals.
    const auto lines = Lines(traceFile);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find('.'), std::string::npos);
    EXPECT_LE(std::stod(lines.front()), std::stod(lines.back()));
}

}  // namespace
}  // namespace k4test
