// The simulated camera on its pseudo-terminal, seen from a raw host: the bytes it
// answers, echoes and faults, the log of what the host sent, hang-up, and the state
// file across a restart.
#include "sim/SimulatedCamera.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <poll.h>
#include <termios.h>

#include <gtest/gtest.h>

#include "sim/StateFile.h"
#include "tests/sim/RawClient.h"
#include "tests/support/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"

namespace k4sim {
namespace {

using namespace std::chrono_literals;
using k4simtest::Clock;
using k4simtest::RawClient;

// Runs a simulated camera and a raw host against each other in one process and compares the exact
// bytes that come back. Start builds a fresh pair, Exchange sends a line and collects the answer
// plus any surplus, and the tests then look at the camera's log or model from the inside. Calling
// Start again with the same state file acts as a power cycle. Start has to come before camera() or
// client(), which dereference optionals that are empty until then.
class CameraOnPty : public ::testing::Test {
protected:
    void Start(SimulatorOptions options = {}) {
        // The host closes first and the old camera is destroyed before its successor is built, so
        // after a restart the new camera reads a state file that nobody else is using.
        client_.reset();
        camera_.reset();
        camera_.emplace(std::move(options));
        client_.emplace(camera_->DevicePath());
    }

    SimulatedCamera& camera() { return *camera_; }
    RawClient& client() { return *client_; }

    // Sends `line` and returns what comes back: `expectedSize` bytes, and whatever
    // follows them within a short while (which a test then sees as a surplus).
    std::string Exchange(const std::string& line, std::size_t expectedSize) {
        client().Write(line);
        // Returns as soon as the expected bytes are in, so a correct reply costs little more than
        // the 60 ms below, while a short one waits the full second. With an expected size of 0
        // this read returns at once and the 60 ms alone check for silence.
        std::string reply = client().Read(expectedSize, 1000ms);
        return reply + client().ReadFor(60ms);
    }

    void ExpectExchange(const std::string& line, const std::string& expected) {
        EXPECT_EQ(Exchange(line, expected.size()), expected) << "after " << line;
    }

    std::vector<std::string> ReceivedBytes() const { return k4test::ReceivedLineBytes(*camera_); }

    // Members are destroyed in reverse order: the host closes, then the camera goes, and the
    // environment outlives both.
    k4test::IsolatedEnvironment environment_;
    std::optional<SimulatedCamera> camera_;
    std::optional<RawClient> client_;
};

TEST_F(CameraOnPty, AnswersAndLogsEveryLineWithItsArrival) {
    Start();
    const auto before = Clock::now();
    ExpectExchange("SH=3\r\n", "COMPLETE\r\n");
    client().Write("S");  // a line may come in pieces
    client().Write("H?\r");
    // The three writes together make up SH? and its line end, which the log below must show as a
    // single line. Nothing is answered before the newline arrives.
    ExpectExchange("\n", "SH=3\r\n");
    // The length 5 is given because a string built from the bare literal would end at the NUL,
    // after the X.
    ExpectExchange(std::string("X\0Y\r\n", 5), "");  // no command: logged, not answered
    const auto after = Clock::now();

    const auto lines = camera().ReceivedLines();
    ASSERT_EQ(ReceivedBytes(),
              (std::vector<std::string>{"SH=3\r\n", "SH?\r\n", std::string("X\0Y\r\n", 5)}));
    // Arrivals must not run backwards and must lie between the two moments taken around the
    // exchanges.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_GE(lines[i].arrival, i == 0 ? before : lines[i - 1].arrival);
        EXPECT_LE(lines[i].arrival, after);
    }
    // Three lines are already logged, so a wait of 0 ms succeeds; a fourth never comes, so the
    // next call fails once its 50 ms are over.
    EXPECT_TRUE(camera().WaitForLines(3, 0ms));
    EXPECT_FALSE(camera().WaitForLines(4, 50ms));

    camera().ClearReceived();
    EXPECT_TRUE(camera().ReceivedLines().empty());
    ExpectExchange("SC?\r\n", "SC=0\r\n");
    EXPECT_EQ(ReceivedBytes(), std::vector<std::string>{"SC?\r\n"});
}

TEST_F(CameraOnPty, LeavesTheSlaveInTheKernelsCookedMode) {
    // No raw client first: the terminal keeps a host's settings after it closes.
    const SimulatedCamera camera;
    const RawClient cooked(camera.DevicePath(), /*raw=*/false);
    termios settings{};
    ASSERT_EQ(tcgetattr(cooked.fd(), &settings), 0);
    EXPECT_NE(settings.c_lflag & ICANON, 0u) << "the host must make the line raw itself";
    EXPECT_NE(settings.c_lflag & ECHO, 0u);
}

TEST_F(CameraOnPty, KeepsServingAHostThatClosesAndReopensThePort) {
    Start();
    ExpectExchange("SH=4\r\n", "COMPLETE\r\n");
    // Closing before reopening leaves a moment without any host on the terminal. Reading back the
    // 4 set earlier shows that the camera and its settings outlived it.
    client_.reset();
    client_.emplace(camera().DevicePath());
    ExpectExchange("SH?\r\n", "SH=4\r\n");
}

// One echo mode with what it should send back. The two flags are the expectation, kept apart from
// the mode so that the test does not derive one from the other.
struct EchoCase {
    const char* name;
    EchoMode mode;
    bool echoesQueries;
    bool echoesSets;
};

// GoogleTest finds this overload by argument type and prints the case by name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const EchoCase& c, std::ostream* out) {
    *out << c.name;
}

class EchoModes : public CameraOnPty, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(EchoModes, SendBackTheChosenLinesBeforeTheAnswer) {
    SimulatorOptions options;
    options.echo = GetParam().mode;
    Start(std::move(options));
    // The echo comes ahead of the answer in the same stream: with kQueries the host expects SH?,
    // then SH=0, which makes 5 + 6 = 11 bytes.
    ExpectExchange("SH?\r\n",
                   (GetParam().echoesQueries ? "SH?\r\n" : "") + std::string("SH=0\r\n"));
    ExpectExchange("SH=2\r\n",
                   (GetParam().echoesSets ? "SH=2\r\n" : "") + std::string("COMPLETE\r\n"));
    ExpectExchange("UD=x y\r\n",
                   (GetParam().echoesSets ? "UD=x y\r\n" : "") + std::string("COMPLETE\r\n"));
    EXPECT_EQ(Exchange("hello\r\n", 0), "") << "a line that is no command is not echoed";
}

INSTANTIATE_TEST_SUITE_P(AllModes, EchoModes,
                         ::testing::Values(EchoCase{"None", EchoMode::kNone, false, false},
                                           EchoCase{"Queries", EchoMode::kQueries, true, false},
                                           EchoCase{"Sets", EchoMode::kSets, false, true},
                                           EchoCase{"Both", EchoMode::kBoth, true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// A fault, the line that triggers it and the exact bytes expected. The strings are std::string,
// not char pointers, since one reply contains NUL bytes.
struct FaultCase {
    const char* name;
    Fault fault;
    std::string line;
    std::string expected;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class Faults : public CameraOnPty, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, ShapeTheBytesOnTheWire) {
    Start();
    // An empty match selects any line, and without a count the fault serves for one line. The
    // second exchange therefore gets the normal answer.
    camera().InjectFault("", GetParam().fault);
    ExpectExchange(GetParam().line, GetParam().expected);
    EXPECT_EQ(Exchange(GetParam().line, 6), "SH=0\r\n") << "the fault applied once";
}

// The overlong length leaves out the line end: SH=0 gives 4 characters and 116 fill characters
// bring it to 120, followed by CR LF. The NUL case passes its length, 3 + 2 + 2 = 7, because the
// literal would otherwise be cut at the first NUL. Repeated echoes appear although the camera runs
// here with its default options, under which it echoes nothing.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, Faults,
    ::testing::Values(
        FaultCase{"Silent", Fault::Silent(), "SH?\r\n", ""},
        FaultCase{"Refuse", Fault::Refuse(), "SH?\r\n", "ERROR\r\n"},
        FaultCase{"ReplyTrailingLetters", Fault::Reply("SH=12abc\r\n"), "SH?\r\n", "SH=12abc\r\n"},
        FaultCase{"ReplyOtherName", Fault::Reply("TR=1\r\n"), "SH?\r\n", "TR=1\r\n"},
        FaultCase{"ReplyNulBytes", Fault::Reply(std::string("SH=\0\0\r\n", 7)), "SH?\r\n",
                  std::string("SH=\0\0\r\n", 7)},
        FaultCase{"WithoutEquals", Fault::WithoutEquals(), "SH?\r\n", "SH0\r\n"},
        FaultCase{"Overlong", Fault::OverlongLine(120), "SH?\r\n",
                  "SH=0" + std::string(116, '#') + "\r\n"},
        FaultCase{"Noise", Fault::NoiseBefore("\x01\xfe~"), "SH?\r\n", "\x01\xfe~SH=0\r\n"},
        FaultCase{"LoneCrLf", Fault::LoneCrLfBefore(), "SH?\r\n", "\r\nSH=0\r\n"},
        FaultCase{"RepeatedEchoes", Fault::RepeatedEchoes(3), "SH?\r\n",
                  "SH?\r\nSH?\r\nSH?\r\nSH=0\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CameraOnPty, FaultsSelectTheirLinesAndCount) {
    Start();
    // The match SH= covers sets but not the query SH?. The two uses go to SH=1 and SH=2; the SU=1
    // sent between them is answered normally and uses up nothing.
    camera().InjectFault("SH=", Fault::Refuse(), 2);
    camera().InjectFault("SC?", Fault::Reply("SC=9\r\n"), FaultRule::kUntilCleared);
    ExpectExchange("SH?\r\n", "SH=0\r\n");
    ExpectExchange("SH=1\r\n", "ERROR\r\n");
    ExpectExchange("SU=1\r\n", "COMPLETE\r\n");
    ExpectExchange("SH=2\r\n", "ERROR\r\n");
    EXPECT_EQ(Exchange("SH=3\r\n", 10), "COMPLETE\r\n") << "used up after two";
    for (int i = 0; i < 3; ++i)
        ExpectExchange("SC?\r\n", "SC=9\r\n");
    camera().ClearFaults();
    ExpectExchange("SC?\r\n", "SC=0\r\n");
    EXPECT_THROW(camera().InjectFault("", Fault::Refuse(), 0), std::invalid_argument);
}

// A rule that lets lines through first counts them even when another rule acts.
TEST_F(CameraOnPty, ARuleCountsTheLinesItLetsThroughWhoeverActsOnThem) {
    Start();
    // Lets two lines pass, then refuses. The first SH? counts as one although the other rule
    // answers it, and the first GS? is the second, so the next GS? is refused. The last SH?
    // matches both rules and gets ERROR: of two rules ready to act, the one injected first wins
    // here.
    camera().InjectFault(FaultRule{"", Fault::Refuse(), FaultRule::kUntilCleared, 2});
    camera().InjectFault("SH?", Fault::WithoutEquals(), FaultRule::kUntilCleared);
    ExpectExchange("SH?\r\n", "SH0\r\n");
    ExpectExchange("GS?\r\n", "GS=0\r\n");
    ExpectExchange("GS?\r\n", "ERROR\r\n");
    ExpectExchange("SH?\r\n", "ERROR\r\n");
    EXPECT_THROW(camera().InjectFault(FaultRule{"", Fault::Refuse(), 1, -1}),
                 std::invalid_argument);
}

TEST(FaultSpec, ReadsEveryKindWithItsValueAndLines) {
    using Answer = Fault::Answer;
    // Backslashes are doubled so that the parser, not the compiler, sees the escapes. In the noise
    // case \x40 yields an @ that belongs to the bytes, while the plain @ after it starts the match
    // SH?.
    const struct {
        const char* spec;
        Answer answer;
        std::string match;
        std::string text;  // bytes, prefix, or "" as the kind has them
        int number;        // overlong length, echoes, late ms, lines let through
    } cases[] = {
        {"silent", Answer::kNone, "", "", 0},
        {"refuse@SU=", Answer::kRefusal, "SU=", "", 0},
        {"malformed@SH?", Answer::kWithoutEquals, "SH?", "", 0},
        {"reply:SH=1a\\r\\n", Answer::kExactBytes, "", "SH=1a\r\n", 0},
        {"overlong", Answer::kOverlong, "", "", 120},
        {"overlong:300", Answer::kOverlong, "", "", 300},
        {"noise:a\\t\\\\\\x40\\xfe@SH?", Answer::kNormal, "SH?", "a\t\\@\xfe", 0},
        {"echoes:3", Answer::kNormal, "", "", 3},
        {"late:1200", Answer::kNormal, "", "", 1200},
        {"hang-up-after:5", Answer::kHangUp, "", "", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        const FaultRule rule = k4sim::ParseFaultSpec(c.spec);
        EXPECT_EQ(rule.fault.answer, c.answer);
        EXPECT_EQ(rule.match, c.match);
        EXPECT_EQ(rule.fault.bytes + rule.fault.prefix, c.text);
        // Adds up the numeric fields, so a value that landed in a second field spoils the sum as
        // well. The echo count enters for normal answers alone: echoes:3 gives 0 + 3 + 0 + 0 = 3,
        // and hang-up-after:5 gets its 5 from rule.after.
        const int number = static_cast<int>(rule.fault.overlongLength) +
                           rule.fault.echoCount.value_or(0) * (c.answer == Answer::kNormal) +
                           static_cast<int>(rule.fault.lateBy.count()) + rule.after;
        EXPECT_EQ(number, c.number);
        // A parsed fault stays until cleared, except a hang-up, which is good for one use.
        EXPECT_EQ(rule.times, c.answer == Answer::kHangUp ? 1 : FaultRule::kUntilCleared);
    }
    // Refused are unknown kinds, a value that is missing, unwanted or not a number, an empty match
    // after @, an unknown escape, and \x with a single digit. The remaining cases carry numbers
    // out of range, such as 0 or 4001 for overlong and 101 for echoes.
    for (const char* bad :
         {"", "bogus", "late", "late:0", "late:x", "silent:1", "noise:\\q", "noise:\\x4", "refuse@",
          "overlong:0", "overlong:4001", "overlong:2147483647", "echoes:101", "late:60001",
          "hang-up-after:1000001"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(k4sim::ParseFaultSpec(bad), std::invalid_argument);
    }
}

TEST_F(CameraOnPty, ASetIsTakenOnlyWhenTheFaultLeavesTheAnswerToTheCamera) {
    // A reply of COMPLETE still does not store the value, because the fault supplied those bytes
    // itself. Noise and a missing equals sign merely alter what the camera answered after taking
    // the set.
    const struct {
        const char* name;
        Fault fault;
        bool taken;
    } cases[] = {
        {"silent", Fault::Silent(), false},
        {"refuse", Fault::Refuse(), false},
        {"reply", Fault::Reply("COMPLETE\r\n"), false},
        {"no equals", Fault::WithoutEquals(), true},
        {"noise", Fault::NoiseBefore("~~"), true},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts gamma back to 0 from inside, without a line on the wire, so that a 1 left by an
        // earlier case cannot pass for a set taken now.
        camera().UpdateModel([](CameraModel& model) { model.Current().Set(VEKK4_CMD_GAMMA, 0); });
        camera().InjectFault("GS=", c.fault);
        client().Write("GS=1\r\n");
        // Gives the camera time to handle the line and drains the reply, which would otherwise be
        // waiting when the next case reads.
        client().ReadFor(60ms);
        EXPECT_EQ(camera().Model().Current().Get(VEKK4_CMD_GAMMA), c.taken ? 1 : 0);
    }
}

// Waits up to a second for the terminal to report something. A hang-up shows as POLLHUP or as a
// read that ends or fails; a byte that can still be read counts as not hung up, and is consumed by
// the check.
bool HungUp(const RawClient& client) {
    pollfd entry{client.fd(), POLLIN, 0};
    if (poll(&entry, 1, 1000) != 1) return false;
    char byte = 0;
    return (entry.revents & POLLHUP) != 0 || read(client.fd(), &byte, 1) <= 0;
}

TEST_F(CameraOnPty, HangsUpOnRequestAndAsAFault) {
    Start();
    ExpectExchange("SH?\r\n", "SH=0\r\n");
    camera().HangUp();
    EXPECT_TRUE(HungUp(client()));
    camera().HangUp();  // a second time is harmless

    // The hung-up camera is replaced by a fresh one with an empty log, so the log at the end holds
    // just the two lines sent from here on.
    Start();
    camera().InjectFault("SH?", Fault::HangUp());
    ExpectExchange("SC?\r\n", "SC=0\r\n");
    client().Write("SH?\r\n");
    EXPECT_TRUE(HungUp(client()));
    // The line that sets off the hang-up is logged too.
    EXPECT_EQ(ReceivedBytes(), (std::vector<std::string>{"SC?\r\n", "SH?\r\n"}));
}

class StateFileAcrossRestarts : public CameraOnPty {
protected:
    SimulatorOptions WithStateFile() const {
        SimulatorOptions options;
        options.stateFile = stateFile_;
        return options;
    }
    // environment_ belongs to the base class and is already constructed when this initializer
    // runs.
    std::filesystem::path stateFile_ = environment_.root() / "camera.state";
};

TEST_F(StateFileAcrossRestarts, KeepsAreasPowerUpAreaAndUserId) {
    Start(WithStateFile());
    EXPECT_TRUE(std::filesystem::exists(stateFile_)) << "created at the start";
    ExpectExchange("SH=7\r\n", "COMPLETE\r\n");
    // Stores the current settings in area 1 while SU still has its initial 32; EA=1 then makes
    // that area the one loaded at power-up. The order matters: an SU=3 sent before this line would
    // survive the restart.
    ExpectExchange("SA=1\r\n", "COMPLETE\r\n");
    ExpectExchange("EA=1\r\n", "COMPLETE\r\n");
    ExpectExchange("UD=Line 7\r\n", "COMPLETE\r\n");
    ExpectExchange("SU=3\r\n", "COMPLETE\r\n");  // current only: lost at power-off

    Start(WithStateFile());
    ExpectExchange("SH?\r\n", "SH=7\r\n");
    ExpectExchange("SU?\r\n", "SU=32\r\n");
    ExpectExchange("EA?\r\n", "EA=1\r\n");
    // No LD was ever sent, so the 1 shows that the start itself loaded area 1.
    ExpectExchange("LD?\r\n", "LD=1\r\n");
    ExpectExchange("UD?\r\n", "UD=Line 7\r\n");
}

TEST_F(StateFileAcrossRestarts, RefusesAChangeThatCannotBeSaved) {
    // The directory has to exist while the camera starts, because the file is created then.
    // Removing it afterwards makes later saves fail.
    stateFile_ = environment_.root() / "gone" / "camera.state";
    std::filesystem::create_directories(stateFile_.parent_path());
    Start(WithStateFile());
    std::filesystem::remove_all(stateFile_.parent_path());

    // Changes the current settings alone, which needs no save and so still succeeds.
    ExpectExchange("SH=7\r\n", "COMPLETE\r\n");
    ExpectExchange("SA=1\r\n", "ERROR\r\n");
    ExpectExchange("UD=lost\r\n", "ERROR\r\n");
    EXPECT_EQ(camera().Model().Stored(), CameraModel().Stored()) << "nothing claimed as stored";
    // A change made from inside the process obeys the same rule: the failed save throws, and the
    // power-up area stays at 0.
    EXPECT_THROW(camera().UpdateModel([](CameraModel& model) { model.SetPowerUpArea(2); }),
                 StateFileError);
    EXPECT_EQ(camera().Model().PowerUpArea(), 0);
}

TEST_F(StateFileAcrossRestarts, LeavesAForeignFileAlone) {
    std::ofstream(stateFile_) << "my notes\n";
    EXPECT_THROW(SimulatedCamera camera(WithStateFile()), StateFileError);
    std::ifstream stream(stateFile_);
    std::string content;
    std::getline(stream, content);
    EXPECT_EQ(content, "my notes");
}

}  // namespace
}  // namespace k4sim
