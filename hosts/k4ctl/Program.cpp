/*
 * Carries the program from argv to its exit status. Main prepares the process, creates the window
 * application if asked for, and lets ParseCommandLine turn argv into Options or a finished status.
 * Run then picks a report and a CallRunner, which opens one session, runs the CALLs on it and
 * keeps the RunSummary that yields the exit status. A failed write is known by errno, so the
 * reason has to be read before another library call can change it; several steps here are ordered
 * for that.
 */
#include "hosts/k4ctl/Program.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

#include <CLI/CLI.hpp>

#include "hosts/k4ctl/CallResolution.h"
#include "hosts/k4ctl/CallSyntax.h"
#include "hosts/k4ctl/JsonReport.h"
#include "hosts/k4ctl/PlainReport.h"
#include "platform/process/ProgramStart.h"

namespace k4ctl {
namespace {

constexpr const char* kVersion = K4CTL_VERSION;

// The delimiter "help" is needed because the text itself contains a parenthesis followed by a
// double quote, which would end a plain raw string.
constexpr const char* kDescription =
    R"help(One run is one control: created, used by the CALLs in order, and destroyed.

CALL:
  Name            get a property, or call a method with all its out-parameters
  Name=value      put a property; the value is the text after the first "=", as is
  Name(arg, ...)  call a method. Arguments: integers in decimal, booleans as
                  true/false or an integer, texts raw (up to "," or ")") or in
                  double quotes with \" and \\ as escapes; _ is an out-parameter
                  starting as 0 or the empty text, _:value one starting with that
                  value; out-parameters left off the end are missing.
  -               read one CALL per line from standard input and run each as it
                  comes; blank lines and lines starting with # are skipped.
Names match without regard to case. A text parameter or property gets the text as
it stands; for the others decimal integers are passed as VT_I4, true/false as
VT_BOOL, other texts as VT_BSTR, and the control converts them to the declared
types, so a value out of range (BlackLevel=65636) or text where a number belongs
is an automation error, as in any host.

All CALLs given as arguments are checked before any runs. The first automation
error stops the run, unless --keep-going; so does a refused line of standard input,
which ends the session.

Exit status: 0 success; 1 a call raised an automation error; 2 a usage error;
3 the control cannot be created; 4 standard output cannot be written. Result codes
and error events do not count.)help";

// Marks a mistake in the command line itself, as opposed to UsageError for the text of a CALL. It
// does not leave ParseCommandLine, which turns it into a message and the usage status.
class UsageOfCommandLine : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The CALLs, or "-", as the positional arguments give them.
void TakeCalls(Options& options) {
    const bool hasDash =
        std::find(options.calls.begin(), options.calls.end(), "-") != options.calls.end();
    // Comes first because --describe is the one mode in which an empty list is right; it refuses
    // "-" along with every other CALL.
    if (options.describe) {
        if (!options.calls.empty()) throw UsageOfCommandLine("--describe takes no CALL");
    } else if (options.calls.empty()) {
        throw UsageOfCommandLine("no CALL given");
    } else if (hasDash) {
        if (options.calls.size() > 1)
            throw UsageOfCommandLine("\"-\" reads the CALLs from standard input and stands alone");
        // Removes the "-" so that it cannot be taken for a CALL; from here on fromStdin alone says
        // where the CALLs come from.
        options.calls.clear();
        options.fromStdin = true;
    }
}

void PrintModuleVersion(const ModuleVersion& moduleVersion, std::ostream& out, std::ostream& err) {
    // The program's version is already out when this runs, so a module that cannot be found costs
    // only a line on the error stream and leaves the exit status as it is.
    try {
        out << moduleVersion() << std::flush;
    } catch (const std::exception& error) {
        err << "k4ctl: cannot find the control's module: " << error.what() << '\n' << std::flush;
    }
}

bool IsBlankOrComment(std::string_view line) {
    const auto first = line.find_first_not_of(" \t");
    // The order matters: for a line of blanks, first is npos and must not be used as an index. A #
    // may have blanks before it.
    return first == std::string_view::npos || line[first] == '#';
}

// Runs the CALLs on one session and counts what happened; the report hears everything.
class CallRunner {
public:
    CallRunner(const ControlFactory& createControl, Report& report, bool keepGoing,
               WindowApplication* application)
        : createControl_(createControl),
          report_(report),
          keepGoing_(keepGoing),
          application_(application) {}

    const RunSummary& summary() const noexcept { return summary_; }
    // The errno of the write to standard output that failed first, or 0.
    int outputError() const noexcept { return outputError_; }

    // Records a write to standard output that did not arrive; true when it failed.
    bool CheckOutput() {
        // After the first loss the report is not asked again, so outputError_ keeps the reason of
        // the first failure and a later errno cannot replace it.
        if (summary_.outputLost || !report_.OutputLost()) return summary_.outputLost;
        // Meaningful only while nothing has touched errno since the failed write, so call this
        // directly after the report has written.
        outputError_ = errno;
        summary_.outputLost = true;
        return true;
    }

    // Parses every CALL, creates the control, resolves every CALL, and only then runs
    // them: a refused CALL runs nothing.
    void RunArguments(const std::vector<std::string>& calls) {
        std::vector<CallText> parsed;
        // Goes on after a refusal so that one run names the mistakes of all CALLs. The result of
        // Refuse is ignored on purpose of the rule above: --keep-going does not let a list with a
        // refused CALL run.
        for (std::size_t i = 0; i < calls.size(); ++i) {
            try {
                parsed.push_back(ParseCall(calls[i]));
            } catch (const UsageError& error) {
                Refuse(i, calls[i], error);
            }
        }
        // Stops before a control is created for a list that cannot run. It also keeps the indexes
        // right: past this point no CALL was skipped, so parsed[i] belongs to calls[i].
        if (summary_.usageErrors > 0) return;
        // Resolving needs the control's dispatch table, so the session has to exist before the
        // names can be checked.
        const std::unique_ptr<Session> session = OpenSession();
        if (!session) return;
        std::vector<ResolvedCall> resolved;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            try {
                resolved.push_back(
                    ResolveCall(calls[i], parsed[i], session->control().dispatchTable()));
            } catch (const UsageError& error) {
                Refuse(i, calls[i], error);
            }
        }
        // A second gate for names and arguments that read well but do not fit the control. The
        // control has been created by now, but no CALL has run on it.
        if (summary_.usageErrors > 0) return;
        for (std::size_t i = 0; i < resolved.size(); ++i) {
            if (!RunCall(*session, i, resolved[i])) return;
        }
    }

    // One CALL per line, each run as soon as it is read.
    void RunLines(std::istream& in) {
        // Opened before the first line is read, so a control that cannot be created is reported at
        // once, without waiting for input.
        const std::unique_ptr<Session> session = OpenSession();
        if (!session) return;
        std::size_t index = 0;
        std::string line;
        while (std::getline(in, line)) {
            // A line of a file written on Windows ends with CR LF.
            if (line.ends_with('\r')) line.pop_back();
            if (IsBlankOrComment(line)) continue;
            // Numbers the CALLs, not the lines: with a comment, A, a blank line and B, A is 0 and
            // B is 1. A refused line uses up its number as well, so later indexes do not depend on
            // whether it was accepted.
            const std::size_t i = index++;
            std::optional<ResolvedCall> call;
            try {
                call = ParseAndResolve(line, session->control().dispatchTable());
            } catch (const UsageError& error) {
                // Here --keep-going does apply, unlike for CALLs given as arguments: the lines
                // before this one have already run, so there is no whole list to hold back.
                if (!Refuse(i, line, error)) return;
                continue;
            }
            if (!RunCall(*session, i, *call)) return;
        }
    }

    void Describe() {
        const std::unique_ptr<Session> session = OpenSession();
        if (session) report_.Describe(session->control());
        CheckOutput();
    }

private:
    std::unique_ptr<Session> OpenSession() {
        try {
            // The session creates the control through the factory. Only ControlCreationError is
            // handled; another exception passes through to the caller of Run.
            return std::make_unique<Session>(createControl_, report_);
        } catch (const ControlCreationError& error) {
            // Sets the flag behind exit status 3. The null pointer tells the caller to return
            // without running anything.
            summary_.controlFailed = true;
            report_.Fatal(std::string("cannot create the control: ") + error.what());
            return nullptr;
        }
    }

    // Returns whether the run goes on.
    bool Refuse(std::size_t index, std::string_view text, const UsageError& error) {
        ++summary_.usageErrors;
        report_.Usage(index, text, error);
        return keepGoing_;
    }

    // Returns whether the run goes on. The window application handles its pending events before
    // report_.Call, so an event that this sets off reaches the report ahead of the call's line and
    // PlainReport can still list it there.
    bool RunCall(Session& session, std::size_t index, const ResolvedCall& call) {
        const CallOutcome outcome = session.Run(index, call);
        // What the control's windows posted meanwhile.
        if (application_ != nullptr) application_->ProcessEvents();
        // Counts a call that raised an error too; only refused CALLs are left out.
        ++summary_.callsRun;
        if (outcome.error) ++summary_.automationErrors;
        report_.Call(outcome);
        // Lost output ends the run even with --keep-going, since later calls would act on the
        // control with nobody able to read the results.
        if (CheckOutput()) return false;
        return !outcome.error || keepGoing_;
    }

    // Both references are borrowed: the factory and the report must outlive the runner, as they do
    // in Run.
    const ControlFactory& createControl_;
    Report& report_;
    bool keepGoing_;
    WindowApplication* application_;
    RunSummary summary_;
    int outputError_ = 0;
};

}  // namespace

CommandLine ParseCommandLine(std::span<char* const> arguments, std::ostream& out, std::ostream& err,
                             const ModuleVersion& moduleVersion, bool offerWindows) {
    CLI::App parser("Calls properties and methods of the XVekK4 camera control.", "k4ctl");
    parser.footer(kDescription);
    // Unknown options are refused below with the conventional message.
    parser.allow_extras();
    parser.set_help_flag("-h,--help", "Print this help and exit.");
    bool version = false;
    parser.add_flag("-V,--version", version, "Print the version and exit.");
    Options options;
    parser.add_flag("--json", options.json, "Print one JSON object per line instead of text.");
    parser.add_flag("--keep-going", options.keepGoing, "Go on after a call that failed.");
    parser.add_flag("--describe", options.describe, "Print the control's interfaces and exit.");
    // Without a window application the option is not registered at all, so --windows falls among
    // the extras and is refused as unknown.
    if (offerWindows) {
        parser.add_flag("--windows", options.windows,
                        "Create the full control, with its tool windows (offscreen\n"
                        "without a display), as the operator's program does: it reads\n"
                        "the profile and opens its port at once.");
    }
    parser
        .add_option("--trace", options.traceFile,
                    "Append every line sent to the camera and every byte received\n"
                    "to FILE, with timestamps (the wire trace, as VEKK4_TRACE=FILE\n"
                    "gives it).")
        ->type_name("FILE");
    parser.add_option("CALL", options.calls, "A property or method call, or - for standard input.")
        ->type_name("");

    try {
        // The inner block translates the parser's own exceptions, so that its errors and those
        // found below share the one handler that prints the message. CallForHelp derives from
        // ParseError and has to be caught first, or --help would count as a usage error.
        try {
            parser.parse(static_cast<int>(arguments.size()), arguments.data());
        } catch (const CLI::CallForHelp&) {
            out << parser.help() << std::flush;
            // No options tells Main that there is nothing left to run.
            return {};
        } catch (const CLI::ParseError& error) {
            throw UsageOfCommandLine(error.what());
        }
        // Checked before --version is answered, so an unknown option is refused even next to it.
        for (const std::string& extra : parser.remaining()) {
            if (extra.starts_with('-')) throw UsageOfCommandLine("unknown option '" + extra + "'");
            throw UsageOfCommandLine("unexpected argument '" + extra + "'");
        }
        if (version) {
            out << "k4ctl " << kVersion << '\n' << std::flush;
            // Past a failed write the module's lookup would change errno, the reason told.
            if (out && moduleVersion) PrintModuleVersion(moduleVersion, out, err);
            return {};
        }
        // Comes after --version, which needs no CALL; the other way round, "k4ctl --version" would
        // be refused for having none.
        TakeCalls(options);
        return {std::move(options)};
    } catch (const UsageOfCommandLine& error) {
        err << "k4ctl: " << error.what() << "\nTry 'k4ctl --help' for more information.\n"
            << std::flush;
        return {std::nullopt, ExitStatus::kUsageError};
    }
}

ExitStatus Run(const Options& options, const ControlFactory& createControl, std::istream& in,
               std::ostream& out, std::ostream& err, WindowApplication* application) {
    // Declared before the runner, which holds a reference to it, and so destroyed after it.
    std::unique_ptr<Report> report;
    if (options.json) {
        report = std::make_unique<JsonReport>(out, err);
    } else {
        report = std::make_unique<PlainReport>(out, err);
    }
    CallRunner runner(createControl, *report, options.keepGoing, application);
    if (options.describe) {
        runner.Describe();
    } else if (options.fromStdin) {
        runner.RunLines(in);
    } else {
        runner.RunArguments(options.calls);
    }
    // A description that worked is complete without an end line. If the control could not be
    // created, the end line is written all the same, so that its exit status reaches a reader of
    // the JSON.
    const bool hasEnd = !options.describe || runner.summary().controlFailed;
    if (hasEnd && !runner.summary().outputLost) {
        report->End(runner.summary());
        // The end line can be lost like any other, and this check still turns the exit status into
        // the one for lost output.
        runner.CheckOutput();
    }
    // Told once, at the end, however the loss was noticed; it goes to the error stream because
    // standard output is what failed.
    if (runner.summary().outputLost) err << LostOutputMessage(runner.outputError()) << std::flush;
    return runner.summary().exitStatus();
}

// Whether the command line asks for --windows, which decides the kind of application
// before the parser has run: the application takes its own arguments from argv.
bool AsksForWindows(int argc, char** argv) {
    // Starts at 1 to pass over the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // After "--" the rest are CALLs, not options, so "k4ctl -- --windows" asks for no windows.
        if (argument == "--") break;
        if (argument == "--windows") return true;
    }
    return false;
}

std::string LostOutputMessage(int errorNumber) {
    std::string message = "k4ctl: cannot write to standard output";
    // 0 means that no reason is known; the message then ends without one, as strerror(0) would
    // describe a success.
    if (errorNumber != 0) {
        message += ": ";
        message += std::strerror(errorNumber);
    }
    return message + '\n';
}

int Main(int argc, char** argv, const ControlFactories& factories,
         const ModuleVersion& moduleVersion) {
    // Settled before anything is written or a control is created. No write has failed yet that
    // could have set errno, so EBADF, the error for a closed descriptor, is given directly.
    if (platform::PrepareProgram().standardOutputWasClosed) {
        std::cerr << LostOutputMessage(EBADF) << std::flush;
        return static_cast<int>(ExitStatus::kOutputError);
    }
    const bool offerWindows = static_cast<bool>(factories.windowApplication);
    // Held here so that it outlives the session, which Run both creates and destroys. It is null
    // unless the host offers windows and the command line asks for them, and CallRunner then skips
    // its event processing.
    const std::unique_ptr<WindowApplication> application =
        offerWindows && AsksForWindows(argc, argv) ? factories.windowApplication(argc, argv)
                                                   : nullptr;
    // A window toolkit may take the locale from the environment; numbers keep the C
    // notation.
    std::setlocale(LC_NUMERIC, "C");
    const CommandLine commandLine =
        ParseCommandLine(std::span<char* const>(argv, static_cast<std::size_t>(argc)), std::cout,
                         std::cerr, moduleVersion, offerWindows);
    // The reason of a failed --help or --version, before anything else changes errno.
    const int helpError = std::cout.fail() ? errno : 0;
    // Stands as it is when there are no options, as after --help, --version or a usage error.
    ExitStatus status = commandLine.exitStatus;
    if (commandLine.options) {
        const Options& options = *commandLine.options;
        // The camera link reads it at its first exchange, which comes after this.
        if (!options.traceFile.empty()) {
            platform::SetEnvironmentValue("VEKK4_TRACE", options.traceFile.c_str());
        }
        status = Run(options, options.windows ? factories.withWindows : factories.windowless,
                     std::cin, std::cout, std::cerr, application.get());
    }
    // What a stream buffer still held, and --help or --version, is checked here.
    if (status != ExitStatus::kOutputError) {
        // Reached only if Run has not already told of lost output, so the message appears once. A
        // failure found here replaces any other status, such as 1 for an automation error.
        // helpError is preferred because it was taken right after the failed write, whereas the
        // reason found now may be a later one.
        if (const int reason = platform::StandardOutputError()) {
            std::cerr << LostOutputMessage(helpError != 0 ? helpError : reason) << std::flush;
            status = ExitStatus::kOutputError;
        }
    }
    return static_cast<int>(status);
}

}  // namespace k4ctl
