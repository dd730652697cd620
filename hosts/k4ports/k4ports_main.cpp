// k4ports: which device each COMn names on this machine, whether it exists and who
// holds it, without opening any port.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/k4ports/PortListing.h"

namespace {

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
    "Exit status: 0 on success, 2 on a usage error.\n";

int ParsePort(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 255) return 0;
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> bounds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
        if (std::strcmp(argv[i], "-V") == 0 || std::strcmp(argv[i], "--version") == 0) {
            std::printf("k4ports %s\n", K4PORTS_VERSION);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
        const int port = ParsePort(argv[i]);
        if (port == 0 || bounds.size() == 2) {
            std::fprintf(stderr, "k4ports: %s is no port number 1..255 (or too many)\n%s", argv[i],
                         "Try 'k4ports --help' for more information.\n");
            return 2;
        }
        bounds.push_back(port);
    }
    const int first = bounds.empty() ? 1 : bounds[0];
    const int last = bounds.size() > 1 ? bounds[1] : (bounds.empty() ? 16 : first);
    if (first > last) {
        std::fprintf(stderr, "k4ports: FIRST must not be after LAST\n");
        return 2;
    }
    std::vector<k4ports::PortInfo> ports;
    for (int port = first; port <= last; ++port)
        ports.push_back(k4ports::DescribePort(port));
    std::fputs(k4ports::FormatTable(ports).c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "k4ports: cannot write the listing: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
