// The wire trace: what VEKK4_TRACE records of an exchange, and the entry format.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/WireTrace.h"
#include "tests/comm/LibraryFixture.h"
#include "tests/support/FileHelpers.h"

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

// Runs `trace` in a child with its standard error going to `errors`, as InChild does.
std::string TracingInChild(const std::filesystem::path& errors,
                           const std::function<std::string()>& trace) {
    return InChild([&]() -> std::string {
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0 || dup2(file, STDERR_FILENO) < 0) return "no standard error";
        alarm(10);  // an open that waits for a FIFO's reader would never return
        return trace();
    });
}

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WireTraceFile, OnlyARegularFileIsTracedInto) {
    const TempDir directory;
    const std::filesystem::path fifo = directory.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& target : {fifo, std::filesystem::path("/dev/full")}) {
        SCOPED_TRACE(target);
        const std::filesystem::path errors = directory.path() / "errors";
        EXPECT_EQ(TracingInChild(errors,
                                 [&]() -> std::string {
                                     const int fd = vekk4::WireTrace::OpenFile(target.c_str());
                                     return fd < 0 ? "" : "opened";
                                 }),
                  "");
        EXPECT_EQ(Slurp(errors), "VekK4Comm: no wire trace: cannot append to \"" + target.string() +
                                     "\": not a regular file\n");
    }
}

// At the file-size limit the trace keeps whole entries, says once that it stops, and
// neither the signal of the limit nor a cut entry reaches the host.
TEST(WireTraceFile, AnEntryThatCannotBeWrittenWholeEndsTheTraceWithOneNotice) {
    const TempDir directory;
    const std::filesystem::path file = directory.path() / "wire.trace";
    const std::filesystem::path errors = directory.path() / "errors";
    constexpr std::uint64_t kMicros = 1'234'005;
    const std::string entry = vekk4::WireTrace::FormatEntry(kMicros, 1, "recv", "SH=0\r\n") + '\n';
    // Room for nine entries and a part of the tenth; standard error, a file too, has the
    // same limit and room for the notice.
    const rlim_t room = 10 * entry.size() - 1;
    const std::string failure = TracingInChild(errors, [&]() -> std::string {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
        const int fd = vekk4::WireTrace::OpenFile(file.c_str());
        if (fd < 0) return "not opened";
        vekk4::WireTrace trace(fd, file.string());
        for (int i = 0; i < 12; ++i)
            trace.Received(1, "SH=0\r\n", kMicros);
        return "";
    });
    EXPECT_EQ(failure, "");
    std::string whole;
    for (int i = 0; i < 9; ++i)
        whole += entry;
    EXPECT_EQ(Slurp(file), whole);
    EXPECT_EQ(Slurp(errors), "VekK4Comm: cannot write the trace file " + file.string() +
                                 ": File too large; the trace stops here\n");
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
