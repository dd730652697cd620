// k4regsvr: registers a control module, or removes its registration, by loading it
// and calling its DllRegisterServer or DllUnregisterServer.
//   k4regsvr [-u] [-s] [--machine] MODULE
// The module writes the registry that VEKK4_REGISTRY names (else the user's); for the
// machine-wide registry k4regsvr points VEKK4_REGISTRY there before it loads the module.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/automation/Status.h"
#include "platform/automation/TextEscape.h"
#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/file/FileTrust.h"
#include "platform/process/ProgramStart.h"
#include "platform/registry/Registry.h"

namespace {

// The exit statuses, as the platform's registration tool has them, and the usage error
// and lost output of every program of this system.
enum ExitStatus : int {
    kSuccess = 0,
    kOutputLost = 1,
    kUsageError = 2,
    kCannotLoad = 3,
    kNoEntryPoint = 4,
    kEntryPointFailed = 5,
};

constexpr const char* kHelp =
    R"help(Usage: k4regsvr [-u] [-s] [--machine] MODULE
Registers the classes of a control module in the registry, or removes them:
loads MODULE and calls its DllRegisterServer (or, with -u, DllUnregisterServer).

  -u, --unregister  remove the module's registration
  -s, --silent      print nothing on success; failures still go to standard error
      --machine     use the machine-wide registry, which every user's hosts read
                    after their own (for the system's package scripts, as root)
  -h, --help        show this help and exit
  -V, --version     show the version and exit

The registry is the file $VEKK4_REGISTRY, or else
${XDG_DATA_HOME:-$HOME/.local/share}/VekK4/registry; the machine-wide registry is
$VEKK4_MACHINE_REGISTRY, or else /var/lib/vekk4/registry. MODULE must be a regular
file that only you or root can change (with --machine: root).

Exit status: 0 success; 1 the output cannot be written; 2 a usage error; 3 MODULE
cannot be loaded; 4 MODULE has no such entry point; 5 the entry point reported a
failure, or the machine-wide registry cannot be used.
)help";

// Room that a registration needs in the registry; a registry with less left before its
// limit is named as the likely reason of a failure.
constexpr std::uintmax_t kRegistrationRoomBytes = 16 * 1024;

struct Request {
    std::string module;
    bool unregister = false;
    bool silent = false;
    bool machine = false;
};
struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
    std::string message;
};
using Command = std::variant<Request, ShowHelp, ShowVersion, UsageError>;

// The options: each with its letter (0: none) and its long name.
enum class Flag { kUnregister, kSilent, kMachine, kShowHelp, kShowVersion };
struct OptionName {
    char letter;
    std::string_view name;
    Flag flag;
};
constexpr OptionName kOptions[] = {
    {'u', "unregister", Flag::kUnregister}, {'s', "silent", Flag::kSilent},
    {0, "machine", Flag::kMachine},         {'h', "help", Flag::kShowHelp},
    {'V', "version", Flag::kShowVersion},
};

std::optional<Flag> FindOption(std::string_view argument) {
    for (const OptionName& option : kOptions) {
        const bool byName = argument.starts_with("--") && argument.substr(2) == option.name;
        const bool byLetter = option.letter != 0 && argument.size() == 2 && argument[0] == '-' &&
                              argument[1] == option.letter;
        if (byName || byLetter) return option.flag;
    }
    return std::nullopt;
}

Command ParseCommand(int argc, char** argv) {
    Request request;
    std::optional<std::string> module;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            const std::optional<Flag> flag = FindOption(argument);
            if (!flag) return UsageError{"unknown option '" + std::string(argument) + "'"};
            switch (*flag) {
                case Flag::kUnregister:
                    request.unregister = true;
                    break;
                case Flag::kSilent:
                    request.silent = true;
                    break;
                case Flag::kMachine:
                    request.machine = true;
                    break;
                case Flag::kShowHelp:
                    return ShowHelp{};
                case Flag::kShowVersion:
                    return ShowVersion{};
            }
            continue;
        }
        if (module) return UsageError{"one MODULE expected"};
        module = std::string(argument);  // the bytes as given: a file name need not be text
    }
    if (!module) return UsageError{"one MODULE expected"};
    request.module = *module;
    return request;
}

// Writes `text` to standard output; false, after saying why, when it cannot be written.
bool WriteOutput(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return true;
    const int reason = errno;
    std::fprintf(stderr, "k4regsvr: cannot write to standard output: %s\n", std::strerror(reason));
    return false;
}

// Whether `command` reports on standard output: all but a usage error and a silent
// registration.
bool WritesOutput(const Command& command) {
    if (const auto* request = std::get_if<Request>(&command)) return !request->silent;
    return !std::holds_alternative<UsageError>(command);
}

void Complain(std::string_view message) {
    std::fprintf(stderr, "k4regsvr: %.*s\n", static_cast<int>(message.size()), message.data());
}

std::string Explanation(automation::HResult status, bool unregister) {
    const char* verb = unregister ? "unregistered" : "registered";
    switch (status) {
        case automation::kSelfRegETypeLib:
            return std::string("the type library could not be ") + verb;
        case automation::kSelfRegEClass:
            return std::string("the classes could not be ") + verb;
        default:
            return "the module reported a failure";
    }
}

// The path the module records for itself, as it makes it from where it was loaded.
std::filesystem::path RecordedModulePath(const std::string& loadedAs) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(loadedAs, error);
    if (error) return loadedAs;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute : canonical;
}

// Why the registration failed, as far as can be seen without writing; empty when no
// reason shows.
std::string RegistryProblem(const platform::registry::RegistryFile& registry,
                            const Request& request, const std::string& loadedAs) {
    if (!request.unregister) {
        const std::string recorded = RecordedModulePath(loadedAs).string();
        if (!platform::registry::IsValidValue(recorded))
            return "the module's path " + automation::CQuoted(recorded) +
                   " holds a line break or NUL, which the registry cannot hold";
    }
    try {
        registry.Read();
        if (std::filesystem::exists(registry.path().parent_path()))
            platform::CheckCanReplace(registry.path());
    } catch (const std::exception& error) {
        return error.what();
    }
    struct stat info {};
    if (!request.unregister && stat(registry.path().c_str(), &info) == 0 &&
        static_cast<std::uintmax_t>(info.st_size) + kRegistrationRoomBytes >
            platform::kMaxFileContentBytes) {
        return "the registry holds " + std::to_string(info.st_size) +
               " bytes, too close to its limit of " +
               std::to_string(platform::kMaxFileContentBytes) + " for the module's entries";
    }
    return {};
}

// Makes the machine-wide registry the one the module writes: its directory made
// (readable by all) and checked, new files readable by all.
bool UseMachineRegistry() {
    const platform::registry::RegistryFile machine(platform::registry::MachineRegistryPath(),
                                                   platform::registry::RegistryScope::kMachine);
    try {
        machine.PrepareDirectory();
    } catch (const std::exception& error) {
        Complain(std::string("the machine-wide registry cannot be used: ") + error.what());
        return false;
    }
    umask(022);
    return setenv("VEKK4_REGISTRY", machine.path().c_str(), 1) == 0;
}

using EntryPoint = automation::HResult (*)();

int Register(const Request& request) {
    if (request.machine && !UseMachineRegistry()) return kEntryPointFailed;
    const platform::registry::RegistryFile registry(
        platform::registry::DefaultRegistryPath(), request.machine
                                                       ? platform::registry::RegistryScope::kMachine
                                                       : platform::registry::RegistryScope::kUser);
    const std::string shownModule = automation::CQuoted(request.module);
    // A bare name is a file in the working directory, never one from the library path.
    std::string path = request.module;
    if (path.find('/') == std::string::npos) path = "./" + path;
    // Only a regular file that nobody but the user or root can have changed: a FIFO or
    // terminal would stall dlopen, and another user's module would run as this user.
    try {
        platform::CheckTrustedFile(path, request.machine ? platform::TrustedOwner::kRoot
                                                         : platform::TrustedOwner::kUserOrRoot);
    } catch (const platform::FileError& error) {
        Complain("cannot load " + shownModule + ": " + error.what());
        return kCannotLoad;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        Complain("cannot load " + shownModule + ": " + (reason ? reason : "unknown error"));
        return kCannotLoad;
    }
    const char* entryName = request.unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, entryName));
    if (!entry) {
        Complain(shownModule + " has no entry point " + entryName +
                 ": it is not a self-registering module");
        return kNoEntryPoint;
    }
    const automation::HResult status = entry();
    const std::string shownRegistry = automation::CQuoted(registry.path().string());
    if (automation::Failed(status)) {
        Complain(std::string(entryName) + " in " + shownModule + " failed with " +
                 automation::FormatStatusWithName(status) + ": " +
                 Explanation(status, request.unregister) + " (registry " + shownRegistry + ")");
        if (const std::string problem = RegistryProblem(registry, request, path); !problem.empty())
            Complain(problem);
        return kEntryPointFailed;
    }
    if (request.silent) return kSuccess;
    return WriteOutput(std::string(entryName) + " in " + shownModule + " succeeded (registry " +
                       shownRegistry + ").\n")
               ? kSuccess
               : kOutputLost;
}

}  // namespace

int main(int argc, char** argv) {
    const bool outputClosed = platform::PrepareProgram().standardOutputWasClosed;
    const Command command = ParseCommand(argc, argv);
    if (outputClosed && WritesOutput(command)) {
        // Nothing is registered whose outcome could not be told.
        std::fprintf(stderr, "k4regsvr: cannot write to standard output: %s\n",
                     std::strerror(EBADF));
        return kOutputLost;
    }
    if (std::holds_alternative<ShowHelp>(command))
        return WriteOutput(kHelp) ? kSuccess : kOutputLost;
    if (std::holds_alternative<ShowVersion>(command))
        return WriteOutput("k4regsvr " K4REGSVR_VERSION "\n") ? kSuccess : kOutputLost;
    if (const auto* usage = std::get_if<UsageError>(&command)) {
        std::fprintf(stderr, "k4regsvr: %s\nTry 'k4regsvr --help' for more information.\n",
                     usage->message.c_str());
        return kUsageError;
    }
    return Register(std::get<Request>(command));
}
