// The k4ctl program: its command line, and one run of CALLs on one control.
//   k4ctl [--json] [--keep-going] CALL...   all CALLs parsed and resolved, then run in order
//   k4ctl [--json] [--keep-going] -         one CALL per line of standard input, each run
//                                           as it comes
//   k4ctl [--json] --describe               the control's interfaces
//   --windows                               the full control, with its windows (where
//                                           the build has them)
//   --trace FILE                            the wire trace of the camera link into FILE
//   -h, --help; -V, --version
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/k4ctl/ExitStatus.h"
#include "hosts/k4ctl/Report.h"
#include "hosts/k4ctl/Session.h"

namespace k4ctl {

struct Options {
    bool json = false;
    bool keepGoing = false;
    bool describe = false;
    bool fromStdin = false;
    std::vector<std::string> calls;  // 8-bit, as given
    bool windows = false;            // the full control, with its windows
    std::string traceFile = {};      // VEKK4_TRACE for this run; empty: as the environment has it
};

// The application that the control's windows live in; k4ctl lets it handle what they
// posted after each call.
class WindowApplication {
public:
    virtual ~WindowApplication() = default;
    virtual void ProcessEvents() = 0;
};

// How k4ctl makes its control: by default without windows, so that nothing connects
// before the first call; with --windows the full control, as the operator's program
// has it, which needs the application that `windowApplication` makes before the
// control. A build without windows leaves `withWindows` and `windowApplication` empty,
// and k4ctl then offers no --windows.
struct ControlFactories {
    ControlFactory windowless;
    ControlFactory withWindows = {};
    std::function<std::unique_ptr<WindowApplication>(int& argc, char** argv)> windowApplication =
        {};
};

// The lines that --version prints after k4ctl's own: the module's version and file.
// Throws std::exception when the module cannot be found.
using ModuleVersion = std::function<std::string()>;

// Options to run, or the status to exit with at once (--help, --version, a command line
// that was refused, each already reported on `out` or `err`).
struct CommandLine {
    std::optional<Options> options;
    ExitStatus exitStatus = ExitStatus::kSuccess;
};

// `arguments` includes the program's name. Arguments are taken byte for byte.
// `offerWindows`: whether --windows is an option.
CommandLine ParseCommandLine(std::span<char* const> arguments, std::ostream& out, std::ostream& err,
                             const ModuleVersion& moduleVersion = {}, bool offerWindows = true);

// Runs the CALLs (or --describe) on one control made by `createControl`: created before
// the first call, destroyed before the summary. After each call `application`, when
// given, handles what the control's windows posted. Returns the exit status.
ExitStatus Run(const Options& options, const ControlFactory& createControl, std::istream& in,
               std::ostream& out, std::ostream& err, WindowApplication* application = nullptr);

// The line for standard error when standard output could not be written, with the
// system's reason when `errorNumber` is not 0.
std::string LostOutputMessage(int errorNumber);

// The whole program on the standard streams.
int Main(int argc, char** argv, const ControlFactories& factories,
         const ModuleVersion& moduleVersion = {});

}  // namespace k4ctl
