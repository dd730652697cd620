// Whole k4ctl runs on the toy control, as its reader sees them: the JSON lines with
// their fields in order, the plain lines, the exit status, the command line.
#include <array>
#include <cerrno>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/k4ctl/Program.h"
#include "tests/platform/automation/ToyControl.h"

namespace {

using k4ctl::ExitStatus;
using k4ctl::Options;

// What one run leaves behind, with standard output already cut into lines. `controlsCreated` is
// filled in by `RunToy` alone and stays 0 after a plain `RunWith`.
struct RunResult {
    std::vector<std::string> lines;  // standard output
    std::string err;
    ExitStatus exit = ExitStatus::kSuccess;
    int controlsCreated = 0;
};

// The line feed that ends the text adds no empty line, but blank lines inside it are kept:
// "a\n\nb\n" gives "a", "" and "b". An empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Runs k4ctl's `Run` inside the test process with string streams in place of the standard ones, so
// no child is needed. `input` is read only when the options ask for calls from standard input.
RunResult RunWith(const Options& options, const k4ctl::ControlFactory& factory,
                  const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    RunResult result;
    result.exit = k4ctl::Run(options, factory, in, out, err);
    result.lines = Lines(out.str());
    result.err = err.str();
    return result;
}

// Runs on the toy control with a factory that counts its calls. The counter is captured by
// reference and copied into the result only after the run has ended.
RunResult RunToy(const Options& options, const std::string& input = {}) {
    int created = 0;
    RunResult result = RunWith(
        options,
        [&created](automation::PromptService& prompts) {
            ++created;
            return std::make_unique<toy::ToyControl>(prompts);
        },
        input);
    result.controlsCreated = created;
    return result;
}

// Options for JSON output with the calls given on the command line. Tests of plain output or of
// `--describe` start from these and change single fields.
Options Json(std::vector<std::string> calls, bool keepGoing = false) {
    return {.json = true,
            .keepGoing = keepGoing,
            .describe = false,
            .fromStdin = false,
            .calls = std::move(calls)};
}

// The same for calls read from standard input, where `calls` stays empty.
Options JsonFromStdin(bool keepGoing = false) {
    return {
        .json = true, .keepGoing = keepGoing, .describe = false, .fromStdin = true, .calls = {}};
}

// One run with its exact output: `lines` must match in full and in order, including the closing
// summary line.
struct JsonCase {
    std::string what;
    Options options;
    std::string input;  // standard input, for "-"
    std::vector<std::string> lines;
    ExitStatus exit;
};

// One control per run; events and prompts come before the line of their call.
TEST(K4ctlRun, JsonLinesHaveTheirShapesAndTheExitStatusFollowsTheErrors) {
    // The value 65636 is 65536 + 100, so cutting it to 16 bits would quietly set a Level of 100,
    // which is within 0 to 255; the binding must report the overflow instead. By contrast 300 fits
    // VT_I2 and reaches the control, which refuses it. The `source` tells them apart: null for the
    // binding, "Toy" for the control. A refused line of standard input keeps its number, so after
    // "Nope" the next call has `i` 1. When refused lines and failed calls meet in one run, the
    // status is 2, not 1.
    const JsonCase cases[] = {
        {"each kind of call",
         Json({"Level=5", "level", "GetRange", "AboutBox"}),
         "",
         {R"j({"in":0,"event":"LevelChanged","dispid":1})j",
          R"j({"i":0,"call":"Level=5","kind":"put","ok":true})j",
          R"j({"i":1,"call":"level","kind":"get","vt":"VT_I2","result":5})j",
          R"j({"i":2,"call":"GetRange","kind":"method","vt":"VT_I2","result":0,"out":[0,255]})j",
          R"j({"i":3,"call":"AboutBox","kind":"method","vt":"VT_EMPTY","result":null})j",
          R"j({"end":true,"calls":4,"errors":0,"exit":0})j"},
         ExitStatus::kSuccess},
        {"the binding's overflow stops the run and never sets the low 16 bits",
         Json({"Level=65636", "Level=5"}),
         "",
         {R"j({"i":0,"call":"Level=65636","kind":"put","error":{"scode":"0x8002000A","description":"Overflow: VT_I4 65636 does not fit VT_I2 (value of Level)","source":null}})j",
          R"j({"end":true,"calls":1,"errors":1,"exit":1})j"},
         ExitStatus::kAutomationError},
        {"--keep-going runs on past the binding's and the control's errors",
         Json({"Level=abc", "Level=300", "Enabled=yes", "Enabled=1", "Count=99999999999", "Level"},
              true),
         "",
         {R"j({"i":0,"call":"Level=abc","kind":"put","error":{"scode":"0x80020005","description":"Type mismatch: VT_BSTR \"abc\" is not a VT_I2 (value of Level)","source":null}})j",
          R"j({"i":1,"call":"Level=300","kind":"put","error":{"scode":"0x800A017C","description":"Invalid input parameter","source":"Toy"}})j",
          R"j({"i":2,"call":"Enabled=yes","kind":"put","error":{"scode":"0x80020005","description":"Type mismatch: VT_BSTR \"yes\" is not a VT_BOOL (value of Enabled)","source":null}})j",
          R"j({"i":3,"call":"Enabled=1","kind":"put","ok":true})j",
          R"j({"i":4,"call":"Count=99999999999","kind":"put","error":{"scode":"0x8002000A","description":"Overflow: VT_BSTR \"99999999999\" does not fit VT_I4 (value of Count)","source":null}})j",
          R"j({"i":5,"call":"Level","kind":"get","vt":"VT_I2","result":0})j",
          R"j({"end":true,"calls":6,"errors":4,"exit":1})j"},
         ExitStatus::kAutomationError},
        {"the stock Error event and its message do not change the exit status",
         Json({"GetRange(_)"}),
         "",
         {R"j({"in":0,"event":"Error","dispid":-608,"number":380,"scode":"0x800A017C","description":"Invalid input parameter (NULL)","source":"Toy"})j",
          R"j({"in":0,"prompt":"message","text":"Invalid input parameter (NULL)"})j",
          R"j({"i":0,"call":"GetRange(_)","kind":"method","vt":"VT_I2","result":-1,"out":[0,null]})j",
          R"j({"end":true,"calls":1,"errors":0,"exit":0})j"},
         ExitStatus::kSuccess},
        {"a method that fails leaves its out-parameter as it was",
         Json({"Fail(0, _:before)"}),
         "",
         {R"j({"i":0,"call":"Fail(0, _:before)","kind":"method","vt":"VT_EMPTY","error":{"scode":"0x800A0039","description":"Unknown Command","source":"Toy"},"out":["before"]})j",
          R"j({"end":true,"calls":1,"errors":1,"exit":1})j"},
         ExitStatus::kAutomationError},
        {"texts are 8-bit, control characters escaped",
         Json({"Combine(5, false, \"\xE9\x01\\\"\x7F\")"}),
         "",
         {"{\"i\":0,\"call\":\"Combine(5, false, \\\"\xC3\xA9\\u0001\\\\\\\"\\u007F\\\")\","
          "\"kind\":\"method\",\"vt\":\"VT_BSTR\",\"result\":\"5\xC3\xA9\\u0001\\\"\\u007F\"}",
          R"j({"end":true,"calls":1,"errors":0,"exit":0})j"},
         ExitStatus::kSuccess},
        {"a usage error runs nothing, not even the CALLs before it",
         Json({"Level=5", "Nope", "Level(1)"}),
         "",
         {R"j({"end":true,"calls":0,"errors":2,"exit":2})j"},
         ExitStatus::kUsageError},
        {"standard input: one control for the session, blank and # lines skipped, CR LF",
         JsonFromStdin(),
         "Level=5\n\n  # a note\nlevel\r\n",
         {R"j({"in":0,"event":"LevelChanged","dispid":1})j",
          R"j({"i":0,"call":"Level=5","kind":"put","ok":true})j",
          R"j({"i":1,"call":"level","kind":"get","vt":"VT_I2","result":5})j",
          R"j({"end":true,"calls":2,"errors":0,"exit":0})j"},
         ExitStatus::kSuccess},
        {"standard input: a refused line ends the session",
         JsonFromStdin(),
         "Level=5\nNope\nLevel\n",
         {R"j({"in":0,"event":"LevelChanged","dispid":1})j",
          R"j({"i":0,"call":"Level=5","kind":"put","ok":true})j",
          R"j({"end":true,"calls":1,"errors":1,"exit":2})j"},
         ExitStatus::kUsageError},
        {"standard input with --keep-going: refused and failed lines are passed by",
         JsonFromStdin(true),
         "Nope\nLevel=65636\nLevel\n",
         {R"j({"i":1,"call":"Level=65636","kind":"put","error":{"scode":"0x8002000A","description":"Overflow: VT_I4 65636 does not fit VT_I2 (value of Level)","source":null}})j",
          R"j({"i":2,"call":"Level","kind":"get","vt":"VT_I2","result":0})j",
          R"j({"end":true,"calls":2,"errors":2,"exit":2})j"},
         ExitStatus::kUsageError},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = RunToy(c.options, c.input);
        // Whole lines are compared, so the order of the fields and the escaping count as well as
        // the values.
        EXPECT_EQ(run.lines, c.lines);
        EXPECT_EQ(run.exit, c.exit);
        // This holds for the usage error too, where no call runs: the control is there before the
        // calls are checked against it.
        EXPECT_EQ(run.controlsCreated, 1);
    }
}

TEST(K4ctlRun, RefusedCallsAreToldOnStandardErrorWithTheirPlace) {
    // The place is counted from 1, unlike `i` in the JSON lines. "GetColorName(" is 13 characters
    // long, so the first "_" is in column 14. The valid first call is not blamed.
    const RunResult run = RunToy(Json({"Level=5", "GetColorName(_, _)"}));
    EXPECT_EQ(run.err,
              "k4ctl: CALL 2 \"GetColorName(_, _)\": argument 1 (Index) of GetColorName is an "
              "in-parameter: \"_\" marks out-parameters (column 14)\n");
}

TEST(K4ctlRun, ExitsWith3WhenTheControlCannotBeCreated) {
    // A factory can fail in two ways, by throwing or by returning no control, and `Run` has to
    // turn both into the same status.
    const k4ctl::ControlFactory factories[] = {
        [](automation::PromptService&) -> std::unique_ptr<automation::ControlBase> {
            throw std::runtime_error("no profile");
        },
        [](automation::PromptService&) { return std::unique_ptr<automation::ControlBase>(); },
    };
    for (const auto& factory : factories) {
        const RunResult run = RunWith(Json({"Level"}), factory);
        EXPECT_EQ(run.exit, ExitStatus::kNoControl);
        // The closing line is written even though nothing ran, so a reader of the JSON finds an
        // end with the status in it.
        EXPECT_EQ(run.lines,
                  std::vector<std::string>{R"j({"end":true,"calls":0,"errors":0,"exit":3})j"});
        // Only the start of the message is compared, because the reason after it differs between
        // the two factories.
        EXPECT_NE(run.err.find("k4ctl: cannot create the control: "), std::string::npos) << run.err;
    }
}

// Standard output that takes nothing, as on a full disk.
class FullOutput : public std::streambuf {
protected:
    // The buffer has no room of its own, so each single character comes here, while texts go to
    // `xsputn`. Both must fail, or part of the output would seem to be written. `errno` is set
    // because the expected message ends with its text.
    int_type overflow(int_type) override {
        errno = ENOSPC;
        return traits_type::eof();
    }
    std::streamsize xsputn(const char*, std::streamsize) override {
        errno = ENOSPC;
        return 0;
    }
};

// A reader who cannot see the output must not see success either; the run stops at
// the first line lost, before the next call touches the camera.
TEST(K4ctlRun, OutputThatCannotBeWrittenStopsTheRunWithStatus4) {
    for (const bool json : {true, false}) {
        SCOPED_TRACE(json ? "--json" : "plain");
        // The first call works and the second is one that fails in the toy control. A run that
        // went on would meet that error too, but the status has to be the one for lost output.
        Options options = Json({"Level=5", "Fail(1, _)"});
        options.json = json;
        std::istringstream in;
        FullOutput full;
        std::ostream out(&full);
        std::ostringstream err;
        // `Run` is called directly because `RunWith` always gives it a string stream, which takes
        // everything.
        const ExitStatus exit = k4ctl::Run(
            options,
            [](automation::PromptService& prompts) {
                return std::make_unique<toy::ToyControl>(prompts);
            },
            in, out, err);
        EXPECT_EQ(exit, ExitStatus::kOutputError);
        // The whole of standard error is compared: the loss is told once, and plain output adds no
        // summary of calls after it.
        EXPECT_EQ(err.str(), "k4ctl: cannot write to standard output: No space left on device\n");
    }
}

TEST(K4ctlRun, PlainLinesShowCallsWithTheirEventsAndTheSummaryOnStandardError) {
    // The calls cover a put with its event, a get, out-parameters, a text with a real tab, a
    // failing method and a call after the failure.
    Options options = Json({"Level=5", "Level", "GetRange(_, _:9)", "Combine(1, true, \"a\tb\")",
                            "Fail(1, _)", "AboutBox"});
    options.json = false;
    const RunResult run = RunToy(options);
    // Here an event is indented below its call, while in JSON it comes before the call's line. The
    // 9 given to the second out-parameter is replaced by 255, and the tab is shown as `\t`. The
    // failure is told on standard output, in the place of the result.
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             "Level := 5",
                             "  event LevelChanged (1)",
                             "Level = 5",
                             "GetRange(_, _:9) -> 0  [0, 255]",
                             R"(Combine(1, true, "a\tb") -> "-1a\tb")",
                             "Fail(1, _)  error 0x80020009: disk full (Toy)",
                         }));
    EXPECT_EQ(run.exit, ExitStatus::kAutomationError);
    // Without `--keep-going` the run ends at the failing fifth call, so five of the six are
    // counted and AboutBox leaves no line.
    EXPECT_EQ(run.err, "k4ctl: 5 calls run, 1 error\n");
}

TEST(K4ctlRun, DescribeGivesOneJsonLinePerMember) {
    // Describing needs no calls, so the list stays empty.
    Options options = Json({});
    options.describe = true;
    const RunResult run = RunToy(options);
    EXPECT_EQ(run.exit, ExitStatus::kSuccess);
    ASSERT_EQ(run.lines.size(), 13u);  // ten members, three events
    EXPECT_EQ(
        run.lines[4],
        R"j({"interface":"_DToy","dispid":10,"name":"GetRange","kind":"method","vt":"VT_I2",)j"
        R"j("params":[{"name":"pMin","vt":"VT_I2","out":true},{"name":"pMax","vt":"VT_I2","out":true}],)j"
        R"j("help":"Range of Level"})j");
    EXPECT_EQ(
        run.lines[10],
        R"j({"interface":"_DToyEvents","dispid":1,"name":"LevelChanged","kind":"event","vt":"VT_EMPTY","params":[],"help":""})j");
}

// A toy control whose class a type library describes.
const automation::TypeLibraryDescription kToyLibrary{
    .name = "ToyLib",
    .uuid = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}},
    .helpString = "Toy library",
    .helpFile = "Toy.hlp",
    .majorVersion = 1,
    .minorVersion = 2,
    .locale = 0x409,
    .isControlLibrary = true,
    .dispatchInterface = &toy::kToyControl.dispatchInterface,
    .eventInterface = &toy::kToyControl.eventInterface,
    .coClass = {.name = "Toy",
                .uuid = {0xA0A0A0A0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}},
                .helpString = "Toy Control",
                .defaultInterface = &toy::kToyControl.dispatchInterface,
                .defaultSourceInterface = &toy::kToyControl.eventInterface},
};

// Describes the toy control with a type library added. The library is set in a local copy, so the
// shared `kToyControl` stays without one for the other tests. The factory captures that copy by
// reference, which holds because the run is over before this function returns.
RunResult DescribeToyWithLibrary(bool json) {
    automation::ControlDescription description = toy::kToyControl;
    description.typeLibrary = &kToyLibrary;
    Options options = Json({});
    options.describe = true;
    options.json = json;
    return RunWith(options, [&description](automation::PromptService& prompts) {
        return std::make_unique<toy::ToyControl>(prompts, description);
    });
}

TEST(K4ctlRun, DescribeGivesTheLibraryAndItsClassAroundTheInterfaces) {
    const RunResult json = DescribeToyWithLibrary(true);
    ASSERT_EQ(json.lines.size(), 15u);  // the library, ten members, three events, the class
    // The version joins the major and minor numbers with a dot. The locale 0x409 is written in
    // decimal here, as 1033, and in hexadecimal in the plain form below.
    EXPECT_EQ(json.lines.front(),
              R"j({"library":"ToyLib","uuid":"{01020304-0506-0708-090A-0B0C0D0E0F10}",)j"
              R"j("version":"1.2","lcid":1033,"control":true,"help":"Toy library",)j"
              R"j("helpfile":"Toy.hlp"})j");
    // Each group of the uuid is padded to its full width, so 1 becomes 0001. The first two of the
    // eight single bytes, 3 and 4, make the fourth group, 0304.
    EXPECT_EQ(json.lines.back(),
              R"j({"coclass":"Toy","uuid":"{A0A0A0A0-0001-0002-0304-05060708090A}",)j"
              R"j("default":"_DToy","source":"_DToyEvents","help":"Toy Control"})j");

    const RunResult plain = DescribeToyWithLibrary(false);
    // Makes sure that stepping back six lines from the end stays inside the vector.
    ASSERT_GE(plain.lines.size(), 6u);
    EXPECT_EQ(plain.lines[0],
              R"([ uuid(01020304-0506-0708-090A-0B0C0D0E0F10), helpstring("Toy library"), )"
              R"(helpfile("Toy.hlp"), version(1.2), lcid(0x0409), control ])");
    EXPECT_EQ(plain.lines[1], "library ToyLib {");
    // The members between the head and these lines are left out of the comparison. The last two
    // lines close the class and then the library around it.
    const std::vector<std::string> end(plain.lines.end() - 6, plain.lines.end());
    EXPECT_EQ(
        end,
        (std::vector<std::string>{
            R"([ uuid(A0A0A0A0-0001-0002-0304-05060708090A), helpstring("Toy Control"), control ])",
            "coclass Toy {",
            "    [default] dispinterface _DToy;",
            "    [default, source] dispinterface _DToyEvents;",
            "};",
            "};",
        }));
}

// `runs` says whether parsing yields options to run with. A false `runs` with a success status is
// a request already answered, such as `--help`.
struct CommandLineCase {
    std::vector<std::string> arguments;  // after the program's name
    bool runs;
    ExitStatus exit;  // when it does not run
};

TEST(K4ctlCommandLine, TakesOptionsAndCallsOrRefusesWithStatus2) {
    // An option such as `--json` does not say what to run, so alone it is refused like an empty
    // command line. "-" and `--describe` each stand in for the calls, so a CALL beside them is
    // refused as well.
    const CommandLineCase cases[] = {
        {{"--json", "--keep-going", "Level=5", "Level"}, true, ExitStatus::kSuccess},
        {{"-"}, true, ExitStatus::kSuccess},
        {{"--describe"}, true, ExitStatus::kSuccess},
        {{"--version"}, false, ExitStatus::kSuccess},
        {{"-V"}, false, ExitStatus::kSuccess},
        {{"--help"}, false, ExitStatus::kSuccess},
        {{"-h"}, false, ExitStatus::kSuccess},
        {{"--trace"}, false, ExitStatus::kUsageError},
        {{}, false, ExitStatus::kUsageError},
        {{"--json"}, false, ExitStatus::kUsageError},
        {{"-", "Level"}, false, ExitStatus::kUsageError},
        {{"--describe", "Level"}, false, ExitStatus::kUsageError},
        {{"--bogus", "Level"}, false, ExitStatus::kUsageError},
    };
    for (const CommandLineCase& c : cases) {
        std::vector<std::string> texts{"k4ctl"};
        // All texts are in place before a pointer to any of them is taken: growing the vector
        // later could move the strings and leave `argv` dangling.
        texts.insert(texts.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        std::ostringstream out;
        std::ostringstream err;
        const k4ctl::CommandLine line = k4ctl::ParseCommandLine(argv, out, err);
        EXPECT_EQ(line.options.has_value(), c.runs);
        // A command line that runs has no status to compare yet; it comes from the run itself.
        if (!c.runs) {
            EXPECT_EQ(line.exitStatus, c.exit);
        }
        // A refusal must also say something under the program's name, not only return its status.
        if (c.exit == ExitStatus::kUsageError) {
            EXPECT_NE(err.str().find("k4ctl: "), std::string::npos);
        }
    }
}

TEST(K4ctlCommandLine, NamesAnUnknownOptionAndOffersWindowsOnlyWhereBuilt) {
    std::string program = "k4ctl";
    std::string bogus = "--bogus";
    std::string windows = "--windows";
    std::string call = "Level";
    // The array points into the strings above, which therefore have to outlive it. Replacing one
    // pointer is enough to try another option.
    std::array<char*, 3> argv{program.data(), bogus.data(), call.data()};
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(k4ctl::ParseCommandLine(argv, out, err).exitStatus, ExitStatus::kUsageError);
    EXPECT_EQ(err.str(),
              "k4ctl: unknown option '--bogus'\nTry 'k4ctl --help' for more information.\n");

    argv[1] = windows.data();
    // Called without its last arguments, the parser offers `--windows`; the call further down
    // passes false and gets it refused.
    const k4ctl::CommandLine offered = k4ctl::ParseCommandLine(argv, out, err);
    ASSERT_TRUE(offered.options);
    EXPECT_TRUE(offered.options->windows);
    // The stream still holds the message about `--bogus`. It is emptied so that the last check
    // sees only what the next call writes.
    err.str("");
    const k4ctl::CommandLine notOffered = k4ctl::ParseCommandLine(argv, out, err, {}, false);
    EXPECT_FALSE(notOffered.options);
    EXPECT_NE(err.str().find("unknown option '--windows'"), std::string::npos) << err.str();
}

TEST(K4ctlCommandLine, KeepsTheBytesOfACall) {
    std::string program = "k4ctl";
    // The two E9 bytes are Latin-1 and not valid UTF-8. The parser must hand them on unchanged,
    // although the JSON output later writes such a byte as the UTF-8 pair C3 A9.
    std::string call = "Color=\xE9t\xE9";
    std::array<char*, 2> argv{program.data(), call.data()};
    std::ostringstream out;
    std::ostringstream err;
    const k4ctl::CommandLine line = k4ctl::ParseCommandLine(argv, out, err);
    ASSERT_TRUE(line.options);
    EXPECT_EQ(line.options->calls, std::vector<std::string>{call});
}

}  // namespace
