// k4ports: which device each COMn names on this machine, whether it exists and who
// holds it, without opening any port.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/k4ports/PortListing.h"
#include "platform/process/ProgramStart.h"

namespace {

// Reads up to two port numbers from the command line, describes each port of that inclusive range,
// and prints the collected descriptions as one table. Arguments are taken strictly left to right,
// so help or version ends the run as soon as it is reached, but an earlier bad argument wins. What
// goes to standard output is confirmed by Flushed, whose result becomes the exit status; usage
// errors go to standard error with status 2.
constexpr const char* kHelp =
    "Usage: k4ports [FIRST [LAST]]\n"
    "Lists the serial ports COMFIRST..COMLAST (default COM1..COM16) as the RM-K4 camera\n"
    "software resolves them: the entry COMn of the port directory ($VEKK4_PORTS, else\n"
    "${XDG_CONFIG_HOME:-$HOME/.config}/VekK4/ports), or the fallback /dev/ttyS<n-1> when\n"
    "there is none and VEKK4_PORTS is not set; whether that device exists; and which\n"
    "processes have it open or locked. No device is opened.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the listing cannot be written, 2 on a usage error.\n";

// Gives 0 for text that is no port, which works as a refusal because valid ports start at 1. The
// whole text must be used up: "12x" stops at the x and is refused. A number too big for long is
// clamped by strtol and so fails the 255 limit.
int ParsePort(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 255) return 0;
    return static_cast<int>(value);
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "k4ports: %s\nTry 'k4ports --help' for more information.\n",
                 message.c_str());
    return 2;
}

// Standard output flushed; on failure the reason on standard error and status 1. A
// standard output that was closed at the start (now /dev/null) counts as lost.
int Flushed(const char* what, bool outputClosed) {
    // Writes to /dev/null succeed, so the flag has to stand in for the error that a closed
    // descriptor would have given.
    const int reason = outputClosed ? EBADF : platform::StandardOutputError();
    if (reason == 0) return 0;
    std::fprintf(stderr, "k4ports: cannot write %s: %s\n", what, std::strerror(reason));
    return 1;
}

// A lone "-" is no option; ParsePort then refuses it. "-5" counts as an unknown option, not as a
// number.
bool IsOption(const char* argument) {
    return argument[0] == '-' && argument[1] != '\0';
}

}  // namespace

int main(int argc, char** argv) {
    const bool outputClosed = platform::PrepareProgram().standardOutputWasClosed;
    std::vector<int> bounds;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            std::fputs(kHelp, stdout);
            return Flushed("the help", outputClosed);
        }
        if (argument == "-V" || argument == "--version") {
            std::printf("k4ports %s\n", K4PORTS_VERSION);
            return Flushed("the version", outputClosed);
        }
        if (IsOption(argv[i])) return UsageError("unknown option '" + argument + "'");
        const int port = ParsePort(argv[i]);
        if (port == 0) return UsageError("'" + argument + "' is no port number 1..255");
        if (bounds.size() == 2) return UsageError("too many arguments");
        bounds.push_back(port);
    }
    const int first = bounds.empty() ? 1 : bounds[0];
    // No argument gives 1..16, "5" gives 5..5, and "5 8" gives 5..8.
    const int last = bounds.size() > 1 ? bounds[1] : (bounds.empty() ? 16 : first);
    if (first > last) return UsageError("FIRST must not be after LAST");
    std::vector<k4ports::PortInfo> ports;
    for (int port = first; port <= last; ++port)
        ports.push_back(k4ports::DescribePort(port));
    std::fputs(k4ports::FormatTable(ports).c_str(), stdout);
    return Flushed("the listing", outputClosed);
}
