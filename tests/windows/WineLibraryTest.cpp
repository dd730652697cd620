// VekK4Comm.dll under wine on the Linux k4sim cameras of wine-sandbox: every export's
// result codes, the bytes on the wire (through the wire trace on a camera that echoes
// each line it received), the drain before each exchange and the spacing of sets.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "VekK4Comm.h"

namespace {

using Clock = std::chrono::steady_clock;

// The COM port that wine-sandbox set up under `variable`, or none outside it.
std::optional<int> SandboxPort(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::atoi(value);
}

#define K4_SANDBOX_PORT(name, variable)                                              \
    const std::optional<int> name##Port = SandboxPort(variable);                     \
    if (!name##Port) GTEST_SKIP() << variable << " is not set: not in wine-sandbox"; \
    const int name = *name##Port

// The trace file of this process; VekK4Comm reads VEKK4_TRACE at its first exchange.
const std::filesystem::path& TracePath() {
    static const std::filesystem::path path = [] {
        std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("k4trace-" + std::to_string(GetCurrentProcessId()) + ".txt");
        std::filesystem::remove(file);
        _putenv_s("VEKK4_TRACE", file.string().c_str());
        return file;
    }();
    return path;
}

struct TraceEntry {
    double ms;
    std::string direction;  // "send" or "recv"
    std::string bytes;      // as the trace escapes them: "SU=100\r\n"
};

std::vector<TraceEntry> ReadTrace(int port) {
    std::vector<TraceEntry> entries;
    std::ifstream in(TracePath());
    std::string line;
    const std::string com = "COM" + std::to_string(port);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TraceEntry entry;
        std::string name;
        fields >> entry.ms >> name >> entry.direction;
        if (name != com) continue;
        std::getline(fields >> std::ws, entry.bytes);
        entries.push_back(entry);
    }
    return entries;
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class WineLibrary : public testing::Test {
protected:
    static void SetUpTestSuite() { TracePath(); }
};

TEST_F(WineLibrary, EveryExportGivesItsResultCodes) {
    K4_SANDBOX_PORT(plain, "K4_WINE_COM_PLAIN");
    K4_SANDBOX_PORT(faults, "K4_WINE_COM_FAULTS");
    K4_SANDBOX_PORT(noDevice, "K4_WINE_COM_NO_DEVICE");
    K4_SANDBOX_PORT(notSerial, "K4_WINE_COM_NOT_SERIAL");
    int value = 0;
    char text[VEKK4_USER_ID_TEXT_SIZE] = "untouched";

    EXPECT_EQ(VekK4InitComm(0), VEKK4_INVALID_ARGUMENT);
    EXPECT_EQ(VekK4InitComm(256), VEKK4_INVALID_ARGUMENT);
    EXPECT_EQ(VekK4InitComm(noDevice), VEKK4_CANNOT_OPEN);
    EXPECT_EQ(VekK4InitComm(notSerial), VEKK4_CANNOT_OPEN) << "no line settings to apply";
    EXPECT_EQ(VekK4ExitComm(notSerial), VEKK4_NOT_CONNECTED) << "closed again";
    EXPECT_EQ(VekK4ExitComm(noDevice), VEKK4_NOT_CONNECTED);
    EXPECT_EQ(VekK4GetCameraData(plain, VEKK4_CMD_SHUTTER_SPEED, &value), VEKK4_NOT_CONNECTED);
    EXPECT_EQ(VekK4GetCameraID(plain, text), VEKK4_NOT_CONNECTED);
    EXPECT_STREQ(text, "untouched");

    ASSERT_EQ(VekK4InitComm(plain), VEKK4_OK);
    EXPECT_EQ(VekK4InitComm(plain), VEKK4_NOT_CONNECTED) << "already open";
    EXPECT_EQ(VekK4GetCameraData(plain, VEKK4_CMD_CAMERA_ID, &value), VEKK4_INVALID_ARGUMENT);
    EXPECT_EQ(VekK4SendCameraData(plain, VEKK4_CMD_FIRMWARE_VERSION, 1), VEKK4_INVALID_ARGUMENT);
    EXPECT_EQ(VekK4SetUserID(plain, "bad\r\nline"), VEKK4_INVALID_ARGUMENT);
    EXPECT_EQ(VekK4SendCameraData(plain, VEKK4_CMD_BLACK_LEVEL, 42), VEKK4_OK);
    EXPECT_EQ(VekK4GetCameraData(plain, VEKK4_CMD_BLACK_LEVEL, &value), VEKK4_OK);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(VekK4GetModelName(plain, text), VEKK4_OK);
    EXPECT_STREQ(text, "RM-K4");
    EXPECT_EQ(VekK4GetCameraID(plain, text), VEKK4_OK);
    EXPECT_STREQ(text, "K4-0000001");
    EXPECT_EQ(VekK4ExitComm(plain), VEKK4_OK);
    EXPECT_EQ(VekK4ExitComm(plain), VEKK4_NOT_CONNECTED);

    ASSERT_EQ(VekK4InitComm(faults), VEKK4_OK);
    value = 7;
    EXPECT_EQ(VekK4SendCameraData(faults, VEKK4_CMD_BLACK_LEVEL, 5), VEKK4_NOT_ACKNOWLEDGED);
    EXPECT_EQ(VekK4GetCameraData(faults, VEKK4_CMD_SHUTTER_SPEED, &value), VEKK4_MALFORMED_REPLY);
    const Clock::time_point silent = Clock::now();
    EXPECT_EQ(VekK4GetCameraData(faults, VEKK4_CMD_MANUAL_GAIN_LEVEL, &value), VEKK4_NO_REPLY);
    // The 1000 ms deadline, after the drain; a read may overrun it by one read time-out.
    EXPECT_GE(MsSince(silent), 1000.0);
    EXPECT_LT(MsSince(silent), 2500.0);
    EXPECT_EQ(value, 7) << "untouched after a failure";
    EXPECT_EQ(VekK4ExitComm(faults), VEKK4_OK);
}

// The echoing camera sends back each line as it received it, so the trace's received
// lines are the bytes the library put on the wire.
TEST_F(WineLibrary, PutsTheProtocolsLinesOnTheWireByteForByte) {
    K4_SANDBOX_PORT(echo, "K4_WINE_COM_ECHO");
    ASSERT_EQ(VekK4InitComm(echo), VEKK4_OK);
    int value = 0;
    char text[VEKK4_USER_ID_TEXT_SIZE] = {};
    EXPECT_EQ(VekK4SendCameraData(echo, VEKK4_CMD_BLACK_LEVEL, 100), VEKK4_OK);
    EXPECT_EQ(VekK4GetCameraData(echo, VEKK4_CMD_SHUTTER_SPEED, &value), VEKK4_OK);
    EXPECT_EQ(VekK4SetUserID(echo, "Line 7"), VEKK4_OK);
    EXPECT_EQ(VekK4GetUserID(echo, text), VEKK4_OK);
    EXPECT_STREQ(text, "Line 7");
    EXPECT_EQ(VekK4ExitComm(echo), VEKK4_OK);

    // Each line sent comes back as the next line received.
    const std::vector<TraceEntry> trace = ReadTrace(echo);
    std::vector<std::string> sent;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].direction != "send") continue;
        sent.push_back(trace[i].bytes);
        ASSERT_LT(i + 1, trace.size());
        EXPECT_EQ(trace[i + 1].direction, "recv");
        EXPECT_EQ(trace[i + 1].bytes, trace[i].bytes) << "the camera's copy of the line";
    }
    const std::vector<std::string> expected = {"SC?\\r\\n", "SU=100\\r\\n", "SH?\\r\\n",
                                               "UD=Line 7\\r\\n", "UD?\\r\\n"};
    EXPECT_EQ(sent, expected);
}

TEST_F(WineLibrary, DrainsBeforeEachExchangeAndSpacesSets) {
    K4_SANDBOX_PORT(plain, "K4_WINE_COM_PLAIN");
    ASSERT_EQ(VekK4InitComm(plain), VEKK4_OK);
    int value = 0;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(VekK4GetCameraData(plain, VEKK4_CMD_GAMMA, &value), VEKK4_OK);
        // The drain: an empty one-byte read returns after 1 ms + 100 ms.
        EXPECT_GE(MsSince(start), 101.0);
    }
    for (int level = 10; level < 14; ++level) {
        EXPECT_EQ(VekK4SendCameraData(plain, VEKK4_CMD_BLACK_LEVEL, level), VEKK4_OK);
    }
    EXPECT_EQ(VekK4ExitComm(plain), VEKK4_OK);

    // From each "COMPLETE" to the next set line: at least 100 ms, counted in ticks that
    // may lag the wall clock (16 ms steps under wine); the drain in between lasts 101 ms.
    std::optional<double> lastComplete;
    int spacings = 0;
    for (const TraceEntry& entry : ReadTrace(plain)) {
        if (entry.direction == "recv" && entry.bytes == "COMPLETE\\r\\n") lastComplete = entry.ms;
        if (entry.direction == "send" && entry.bytes.starts_with("SU=") && lastComplete) {
            EXPECT_GE(entry.ms - *lastComplete, 100.0) << entry.bytes;
            ++spacings;
        }
    }
    EXPECT_GE(spacings, 3);
}

}  // namespace
