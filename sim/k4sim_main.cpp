// k4sim: the simulated RM-K4 camera as a program, for developing host programs
// without a camera. It serves a pseudo-terminal, links COMn to it in the port
// directory when asked, prints the device path and answers until SIGINT or SIGTERM.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <getopt.h>
#include <pthread.h>

#include "platform/serial/SerialPort.h"
#include "sim/CameraModel.h"
#include "sim/PortLink.h"
#include "sim/SimulatedCamera.h"

namespace {

constexpr int kRuntimeFailure = 1;
constexpr int kUsageFailure = 2;

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    const char* name;
    int argument;  // no_argument or required_argument
    char key;
    const char* argumentName;
    const char* help;
};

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
    "\nExit status: 0 after SIGINT or SIGTERM, 1 on a failure, 2 on a usage error.\n";

// `text` broken into lines of at most kHelpWidth columns, each indented.
std::string Wrapped(std::string_view text, std::string_view indent) {
    constexpr std::size_t kHelpWidth = 80;
    std::string result;
    std::string line(indent);
    while (!text.empty()) {
        const auto space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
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
    std::printf("Usage: k4sim [OPTION]...\n%.*s\nOptions:\n", static_cast<int>(kDescription.size()),
                kDescription.data());
    for (const OptionSpec& option : kOptions) {
        std::string head = std::string("  -") + option.key + ", --" + option.name;
        if (option.argumentName != nullptr) head += std::string(" ") + option.argumentName;
        std::printf("%s\n%s", head.c_str(), Wrapped(option.help, "      ").c_str());
    }
    std::printf("%.*s", static_cast<int>(kCommandSummary.size()), kCommandSummary.data());
}

int ParseNumber(std::string_view text, int minValue, int maxValue, const char* what) {
    const auto value = k4sim::ParseDecimal(text);
    if (!value || *value < minValue || *value > maxValue) {
        throw UsageError(std::string(what) + " takes " + std::to_string(minValue) + ".." +
                         std::to_string(maxValue) + ", not \"" + std::string(text) + "\"");
    }
    return *value;
}

int ParsePortName(std::string_view text) {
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
        if (c < 0x20 || c == 0x7f) throw UsageError(std::string(what) + " must be printable text");
    }
    return std::string(text);
}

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

struct ProgramOptions {
    k4sim::SimulatorOptions simulator;
    std::optional<int> linkPort;
    bool help = false;
    bool version = false;
};

ProgramOptions ParseArguments(int argc, char** argv) {
    std::string shortOptions = ":";  // leading ':' tells a missing argument from an unknown option
    std::vector<option> longOptions;
    for (const OptionSpec& spec : kOptions) {
        shortOptions += spec.key;
        if (spec.argument == required_argument) shortOptions += ':';
        longOptions.push_back(option{spec.name, spec.argument, nullptr, spec.key});
    }
    longOptions.push_back(option{});

    ProgramOptions program;
    program.simulator.recordReceivedLines = false;
    k4sim::CameraIdentity identity;
    k4sim::Settings factory;
    std::string userId;
    opterr = 0;
    for (int key; (key = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(),
                                     nullptr)) != -1;) {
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
            case 'h':
                program.help = true;
                break;
            case 'V':
                program.version = true;
                break;
            case ':':
                throw UsageError(std::string(argv[optind - 1]) + " needs a value");
            default:
                throw UsageError(std::string("unknown option ") + argv[optind - 1]);
        }
    }
    if (optind < argc) throw UsageError(std::string("unexpected argument ") + argv[optind]);

    program.simulator.model = k4sim::CameraModel(std::move(identity), factory);
    program.simulator.model.SetUserId(std::move(userId));
    return program;
}

int Serve(ProgramOptions program) {
    // Blocked before the camera's thread starts, which inherits the mask, so that
    // only sigwait below sees them and the link is always removed.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // a reader gone from stdout must not skip the clean-up

    k4sim::SimulatedCamera camera(std::move(program.simulator));
    std::optional<k4sim::PortLink> link;
    if (program.linkPort) {
        link.emplace(platform::serial::PortDirectory(), *program.linkPort, camera.DevicePath());
    }
    std::printf("%s\n", camera.DevicePath().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        ProgramOptions program = ParseArguments(argc, argv);
        if (program.help) {
            PrintHelp();
            return 0;
        }
        if (program.version) {
            std::printf("k4sim %s\n", K4SIM_VERSION);
            return 0;
        }
        return Serve(std::move(program));
    } catch (const UsageError& fault) {
        std::fprintf(stderr, "k4sim: %s\nTry 'k4sim --help' for more information.\n", fault.what());
        return kUsageFailure;
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "k4sim: %s\n", fault.what());
        return kRuntimeFailure;
    }
}
