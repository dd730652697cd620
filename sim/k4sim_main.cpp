// k4sim: the simulated RM-K4 camera as a program, for developing host programs
// without a camera. It serves a pseudo-terminal, links COMn to it in the port
// directory when asked, prints the device path and answers until SIGINT or SIGTERM,
// with the faults asked for on the command line or in a fault file it re-reads on
// SIGUSR1.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <getopt.h>
#include <pthread.h>

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/process/ProgramStart.h"
#include "platform/serial/SerialPort.h"
#include "sim/CameraModel.h"
#include "sim/PortLink.h"
#include "sim/SimulatedCamera.h"

namespace {

constexpr int kRuntimeFailure = 1;
constexpr int kUsageFailure = 2;

// A mistake on the command line, as opposed to a failure while running; main gives the two
// different exit statuses.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row describes an option for both of its users: ParseArguments builds the getopt_long tables
// from it and PrintHelp the help text.
struct OptionSpec {
    const char* name;
    int argument;  // no_argument or required_argument
    // Serves as the short option letter and also as the value getopt_long returns for the long
    // form, so one case label in ParseArguments covers both spellings. It must be unique among the
    // rows.
    char key;
    const char* argumentName;
    const char* help;
};

// A new row also needs a case in ParseArguments; without one the option would be listed in the
// help yet rejected there as unknown.
constexpr OptionSpec kOptions[] = {
    {"link", required_argument, 'l', "COMn",
     "link COMn (COM1..COM255, or just n) in the port directory to the device; the link is "
     "removed on exit. The port directory is $VEKK4_PORTS, else "
     "${XDG_CONFIG_HOME:-$HOME/.config}/VekK4/ports; an entry there that is not a symbolic link "
     "is never replaced"},
    {"echo", required_argument, 'e', "MODE",
     "send each received line back before answering it: none (default), queries, sets or both"},
    {"delay", required_argument, 'd', "MS", "wait MS milliseconds (0..60000) before each answer"},
    {"pace", no_argument, 'p', nullptr,
     "send at the pace of 9600 baud (about 1.04 ms per byte) instead of all at once"},
    {"firmware", required_argument, 'f', "N",
     "firmware version answered to VN? (default 131); below 131 the camera does not answer "
     "ID, MD and UD"},
    {"camera-id", required_argument, 'i', "TEXT",
     "camera ID answered to ID? (a camera has at most 11 characters)"},
    {"model-name", required_argument, 'm', "TEXT",
     "model name answered to MD? (default RM-K4; a camera has at most 11 characters)"},
    {"user-id", required_argument, 'u', "TEXT",
     "user ID at power-up (at most 18 printable characters), unless the state file has one"},
    {"factory", required_argument, 'F', "XX=N[,XX=N...]",
     "factory value of a setting, e.g. SH=3,SU=40 (repeatable); the user areas of a new camera "
     "hold the factory values"},
    {"state", required_argument, 's', "FILE",
     "keep the settings areas, the power-up area and the user ID in FILE, so that they survive a "
     "restart; when FILE exists its values replace --factory and --user-id"},
    {"fault", required_argument, 'x', "FAULT",
     "misbehave on the wire as FAULT says (repeatable; see Faults below)"},
    {"fault-file", required_argument, 'X', "FILE",
     "take more faults from FILE, one FAULT per line (# starts a comment), at the start and "
     "again on each SIGUSR1, so that faults go on and off while k4sim runs; a missing or empty "
     "FILE adds none"},
    {"replace", no_argument, 'r', nullptr,
     "take over the link of --link even where it leads to a device, such as the terminal of a "
     "k4sim still running (refused otherwise)"},
    {"help", no_argument, 'h', nullptr, "show this help and exit"},
    {"version", no_argument, 'V', nullptr, "show the version and exit"},
};

constexpr std::string_view kDescription =
    "Simulates an RM-K4 series camera on a pseudo-terminal. Prints the device path on one\n"
    "line, then answers until SIGINT or SIGTERM.\n";

constexpr std::string_view kCommandSummary =
    "\nCommands (lines end with CR LF; \"XX?\" queries, \"XX=n\" sets):\n"
    "  SH 0..15, TR 0..6, SC 0..3, BI 0..3; levels AG, WC, SU, GA 0..255; PE 0..1023;\n"
    "  two-state EB, TP, WP, EW, RP, GS, SM, AS, HC, SO, PC 0..1.\n"
    "  SA=n stores the current settings into area n, LD=n loads area n (0 factory,\n"
    "  1..3 user areas); SA? and LD? answer the last area stored or loaded.\n"
    "  EA? answers the power-up area, EA=n sets it; VN? answers the firmware version.\n"
    "  From firmware 131: ID?, MD?, UD? and UD=text (at most 18 characters).\n"
    "  A set is answered COMPLETE; one out of range, or an unknown command, ERROR.\n"
    "\nExit status: 0 after SIGINT or SIGTERM or a hang-up fault, 1 on a failure (also\n"
    "standard output that cannot be written), 2 on a usage error.\n";

constexpr std::string_view kFaultsIntroduction =
    "\nFaults: FAULT is KIND[:VALUE][@LINES]. Without @LINES it applies to every\n"
    "command line; @SH? applies it to exactly that line, @SH= to every set of SH.\n"
    "The first FAULT that applies to a line decides, those of --fault first. TEXT\n"
    "takes the escapes \\r \\n \\t \\\\ \\xHH (an @ is written \\x40). After a\n"
    "hang-up k4sim removes its link and exits. For example:\n"
    "  k4sim --link COM1 --fault late:1200@SH? --fault-file faults.txt &\n"
    "  echo refuse@SU= > faults.txt; kill -USR1 $!     (on)\n"
    "  : > faults.txt; kill -USR1 $!                   (off)\n"
    "KIND:\n";

// `text` broken into lines of at most kHelpWidth columns, each indented.
std::string Wrapped(std::string_view text, std::string_view indent) {
    constexpr std::size_t kHelpWidth = 80;
    std::string result;
    std::string line(indent);
    while (!text.empty()) {
        const auto space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // Breaks only when the line already holds a word, so a word wider than the limit gets a
        // line of its own instead of leaving an empty one before it. With 70 columns filled, a
        // 9-letter word still fits (70 + 1 + 9 = 80) and a 10-letter word moves to the next line.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > kHelpWidth) {
            result += line + '\n';
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += word;
    }
    return result + line + '\n';
}

void PrintHelp() {
    // The string_view texts are printed with an explicit length, since a view does not promise a
    // terminating zero.
    std::printf("Usage: k4sim [OPTION]...\n%.*s\nOptions:\n", static_cast<int>(kDescription.size()),
                kDescription.data());
    for (const OptionSpec& option : kOptions) {
        std::string head = std::string("  -") + option.key + ", --" + option.name;
        if (option.argumentName != nullptr) head += std::string(" ") + option.argumentName;
        std::printf("%s\n%s", head.c_str(), Wrapped(option.help, "      ").c_str());
    }
    std::printf("%.*s", static_cast<int>(kFaultsIntroduction.size()), kFaultsIntroduction.data());
    for (const k4sim::FaultKindHelp& kind : k4sim::FaultKindsHelp()) {
        std::printf("  %.*s\n%s", static_cast<int>(kind.spec.size()), kind.spec.data(),
                    Wrapped(kind.help, "      ").c_str());
    }
    std::printf("%.*s", static_cast<int>(kCommandSummary.size()), kCommandSummary.data());
}

// Both bounds are inclusive. Text that ParseDecimal gives no value for and a number out of range
// lead to the same UsageError, in which `what` names the option.
int ParseNumber(std::string_view text, int minValue, int maxValue, const char* what) {
    const auto value = k4sim::ParseDecimal(text);
    if (!value || *value < minValue || *value > maxValue) {
        throw UsageError(std::string(what) + " takes " + std::to_string(minValue) + ".." +
                         std::to_string(maxValue) + ", not \"" + std::string(text) + "\"");
    }
    return *value;
}

int ParsePortName(std::string_view text) {
    // "COM7" and "com7" both become "7", and a plain "7" passes unchanged. The size check leaves a
    // bare "COM" whole, so the error message can quote it as typed.
    if (text.size() > 3 && (text.substr(0, 3) == "COM" || text.substr(0, 3) == "com")) {
        text.remove_prefix(3);
    }
    return ParseNumber(text, 1, 255, "--link");
}

k4sim::EchoMode ParseEchoMode(std::string_view text) {
    constexpr std::pair<std::string_view, k4sim::EchoMode> kModes[] = {
        {"none", k4sim::EchoMode::kNone},
        {"queries", k4sim::EchoMode::kQueries},
        {"sets", k4sim::EchoMode::kSets},
        {"both", k4sim::EchoMode::kBoth},
    };
    for (const auto& [name, mode] : kModes) {
        if (text == name) return mode;
    }
    throw UsageError("--echo takes none, queries, sets or both, not \"" + std::string(text) + "\"");
}

std::string PrintableText(std::string_view text, const char* what) {
    for (const char c : text) {
        // Refuses the control characters, CR and LF among them, which would break up a reply line.
        // Where char is signed, bytes from 0x80 up are negative and are refused as well.
        if (c < 0x20 || c == 0x7f) throw UsageError(std::string(what) + " must be printable text");
    }
    return std::string(text);
}

// Applies the list from left to right to the same Settings, so repeated --factory options add up.
// "SH=3,SU=40" leads to two Assign calls; a comma at the very end leaves an empty list and simply
// ends the loop.
void AssignFactoryValues(k4sim::Settings& factory, std::string_view list) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        try {
            factory.Assign(list.substr(0, comma));
        } catch (const std::invalid_argument& fault) {
            throw UsageError(std::string("--factory: ") + fault.what());
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
}

// Turns a bad --fault into a UsageError. ReadFaultFile translates the same exception into a plain
// std::runtime_error instead, because a bad fault file is a runtime failure and may also turn up
// long after the start.
k4sim::FaultRule ParseFault(std::string_view spec) {
    try {
        return k4sim::ParseFaultSpec(spec);
    } catch (const std::invalid_argument& fault) {
        throw UsageError(std::string("--fault: ") + fault.what());
    }
}

// The faults of a fault file; none when it does not exist. Throws std::runtime_error
// naming the file and line of a fault that cannot be read.
std::vector<k4sim::FaultRule> ReadFaultFile(const std::filesystem::path& file) {
    std::optional<std::string> text;
    try {
        text = platform::ReadFileContent(file);
    } catch (const platform::FileError& fault) {
        throw std::runtime_error(fault.what());
    }
    std::vector<k4sim::FaultRule> rules;
    // A missing file counts as an empty one. `rest` and `line` are views into this string, so it
    // has to live until the loop is done.
    const std::string content = text.value_or("");
    std::string_view rest = content;
    for (int number = 1; !rest.empty(); ++number) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const auto first = line.find_first_not_of(" \t");
        // Only a # that is the first character after the blanks starts a comment; later in the
        // line it is part of the fault.
        if (first == std::string_view::npos || line[first] == '#') continue;
        // Trims blanks at both ends. For two spaces, "late:1200@SH?" and a tab, `first` is 2 and
        // the last other character is at 14, which gives a length of 14 - 2 + 1 = 13.
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        try {
            rules.push_back(k4sim::ParseFaultSpec(line));
        } catch (const std::invalid_argument& fault) {
            // One bad line gives up the whole file, so a caller gets either all of its faults or
            // none.
            throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": " +
                                     fault.what());
        }
    }
    return rules;
}

struct ProgramOptions {
    k4sim::SimulatorOptions simulator;
    // Empty when no link was asked for; Serve then only prints the device path.
    std::optional<int> linkPort;
    // The faults of the command line only. They are kept for the whole run, because ApplyFaults
    // starts from them again on each SIGUSR1.
    std::vector<k4sim::FaultRule> faults;
    std::filesystem::path faultFile;
    k4sim::PortLink::Existing existingLink = k4sim::PortLink::Existing::kRefuse;
    bool help = false;
    bool version = false;
};

// The option that getopt_long did not know: the short option itself, also from a bundle
// (-pq), else the long one as given without its value (--bogus=1 is --bogus).
std::string OptionName(std::string_view argument) {
    // getopt_long leaves optopt at 0 for an unknown long option; the name then has to come from
    // the argument itself.
    if (optopt != 0) return std::string("-") + static_cast<char>(optopt);
    return std::string(argument.substr(0, argument.find('=')));
}

// Works in two steps: the loop over getopt_long collects values and rejects bad ones at once, then
// the camera model is built from what was collected. It relies on the global getopt state (optind,
// optarg, optopt), so it is meant to run once per process.
ProgramOptions ParseArguments(int argc, char** argv) {
    std::string shortOptions = ":";  // leading ':' tells a missing argument from an unknown option
    std::vector<option> longOptions;
    for (const OptionSpec& spec : kOptions) {
        shortOptions += spec.key;
        // A colon after a letter tells getopt_long that the option takes a value. The first five
        // rows give ":l:e:d:pf:", where only p stands without one.
        if (spec.argument == required_argument) shortOptions += ':';
        longOptions.push_back(option{spec.name, spec.argument, nullptr, spec.key});
    }
    // getopt_long finds the end of the table by an entry of all zeros.
    longOptions.push_back(option{});

    ProgramOptions program;
    // Nothing in this program reads the received lines back.
    program.simulator.recordReceivedLines = false;
    k4sim::CameraIdentity identity;
    k4sim::Settings factory;
    std::string userId;
    // Keeps getopt_long from printing messages of its own; the UsageErrors thrown below are
    // reported by main in one form.
    opterr = 0;
    for (int key; (key = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(),
                                     nullptr)) != -1;) {
        // optarg is null for options without a value, and a string_view must not be built from a
        // null pointer.
        const std::string_view value = optarg != nullptr ? optarg : "";
        switch (key) {
            case 'l':
                program.linkPort = ParsePortName(value);
                break;
            case 'e':
                program.simulator.echo = ParseEchoMode(value);
                break;
            case 'd':
                program.simulator.replyDelay =
                    std::chrono::milliseconds(ParseNumber(value, 0, 60000, "--delay"));
                break;
            case 'p':
                program.simulator.paceAt9600Baud = true;
                break;
            case 'f':
                identity.firmwareVersion = ParseNumber(value, 0, 99999, "--firmware");
                break;
            case 'i':
                identity.cameraId = PrintableText(value, "--camera-id");
                break;
            case 'm':
                identity.modelName = PrintableText(value, "--model-name");
                break;
            case 'u':
                if (!k4sim::IsAcceptableUserId(value)) {
                    throw UsageError("--user-id takes at most 18 printable characters");
                }
                userId = value;
                break;
            case 'F':
                AssignFactoryValues(factory, value);
                break;
            case 's':
                program.simulator.stateFile = std::string(value);
                break;
            case 'x':
                program.faults.push_back(ParseFault(value));
                break;
            case 'X':
                program.faultFile = std::string(value);
                break;
            case 'r':
                program.existingLink = k4sim::PortLink::Existing::kReplace;
                break;
            case 'h':
                // Only noted here. Parsing goes on, so a wrong option after --help is still a
                // usage error.
                program.help = true;
                break;
            case 'V':
                program.version = true;
                break;
            case ':':
                // getopt_long has already stepped past the option, so the element before optind is
                // the one that lacks its value.
                throw UsageError("option '" + std::string(argv[optind - 1]) + "' needs a value");
            default:
                throw UsageError("unknown option '" + OptionName(argv[optind - 1]) + "'");
        }
    }
    if (optind < argc) throw UsageError(std::string("unexpected argument ") + argv[optind]);

    // Built after the loop, so the order of --factory, --camera-id and the like on the command
    // line does not matter. The user ID has to follow, since this assignment replaces the whole
    // model.
    program.simulator.model = k4sim::CameraModel(std::move(identity), factory);
    program.simulator.model.SetUserId(std::move(userId));
    return program;
}

// Puts the faults of the command line and of the fault file in effect, in that order,
// in place of those before.
void ApplyFaults(k4sim::SimulatedCamera& camera, const ProgramOptions& program) {
    // A copy, because the rules are moved into the camera below while the originals are needed for
    // the next SIGUSR1.
    std::vector<k4sim::FaultRule> rules = program.faults;
    if (!program.faultFile.empty()) {
        for (k4sim::FaultRule& rule : ReadFaultFile(program.faultFile))
            rules.push_back(std::move(rule));
    }
    // Comes after the file has been read: if ReadFaultFile throws, the camera still has its former
    // faults, which is what the message in Serve promises.
    camera.ClearFaults();
    for (k4sim::FaultRule& rule : rules)
        camera.InjectFault(std::move(rule));
}

// Says on standard error that standard output could not be written; true when so.
bool OutputLost() {
    const int reason = platform::StandardOutputError();
    if (reason != 0)
        std::fprintf(stderr, "k4sim: cannot write to standard output: %s\n", std::strerror(reason));
    return reason != 0;
}

// How often the main thread looks whether the line has been hung up.
constexpr timespec kLineCheckInterval{0, 200'000'000};

// Runs the camera until a signal or a hang-up and returns the exit status. The order is fixed:
// signals blocked, camera started, faults set, link made, path printed, then the wait loop. Each
// way out is a return or an exception, so the destructors of link and camera run.
int Serve(ProgramOptions program) {
    // Blocked before the camera's thread starts, which inherits the mask, so that
    // only sigtimedwait below sees them and the link is always removed.
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
        sigaddset(&handled, signal);
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // a reader gone from stdout must not skip the clean-up

    // Only the simulator part is moved from; the link and fault members of `program` are still
    // read below.
    k4sim::SimulatedCamera camera(std::move(program.simulator));
    // Done before the link exists and the path is known, so a host does not meet the camera
    // without its faults. A bad fault file at this point ends the program through main.
    ApplyFaults(camera, program);
    // Declared after the camera and therefore destroyed before it, so the link goes away while the
    // device it leads to still exists.
    std::optional<k4sim::PortLink> link;
    if (program.linkPort) {
        link.emplace(platform::serial::PortDirectory(), *program.linkPort, camera.DevicePath(),
                     program.existingLink);
    }
    // Printed only once the link is in place, so a script that waits for this line can open the
    // port right away.
    std::printf("%s\n", camera.DevicePath().c_str());
    if (OutputLost()) return kRuntimeFailure;

    for (;;) {
        // Returns the signal's number, or -1 when 0.2 s have passed without one. Each timeout
        // leads to the LineClosed check, so a hang-up is noticed within about that time.
        const int received = sigtimedwait(&handled, nullptr, &kLineCheckInterval);
        if (received == SIGUSR1) {
            try {
                ApplyFaults(camera, program);
            } catch (const std::runtime_error& fault) {
                // A mistake in the edited fault file must not end a running simulator, so it is
                // reported and the loop goes on.
                std::fprintf(stderr, "k4sim: %s; the faults stay as they were\n", fault.what());
            }
        } else if (received > 0) {
            // SIGINT, SIGTERM or SIGHUP, the other signals in the set. All three count as a normal
            // end.
            return 0;
        } else if (camera.LineClosed()) {
            std::fprintf(stderr, "k4sim: the line is hung up; exiting\n");
            return 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (platform::PrepareProgram().standardOutputWasClosed) {
        // EBADF is what a write to a closed descriptor reports, so the message reads like the one
        // from OutputLost.
        std::fprintf(stderr, "k4sim: cannot write to standard output: %s\n", std::strerror(EBADF));
        return kRuntimeFailure;
    }
    try {
        ProgramOptions program = ParseArguments(argc, argv);
        // Looked at before the version flag, so --help wins when both are given; neither starts a
        // camera.
        if (program.help) {
            PrintHelp();
            return OutputLost() ? kRuntimeFailure : 0;
        }
        if (program.version) {
            std::printf("k4sim %s\n", K4SIM_VERSION);
            return OutputLost() ? kRuntimeFailure : 0;
        }
        return Serve(std::move(program));
    } catch (const UsageError& fault) {
        // This handler has to stay ahead of the one for std::exception, which would otherwise
        // catch UsageError too and turn exit status 2 into 1.
        std::fprintf(stderr, "k4sim: %s\nTry 'k4sim --help' for more information.\n", fault.what());
        return kUsageFailure;
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "k4sim: %s\n", fault.what());
        return kRuntimeFailure;
    }
}
