// k4regsvr: registers a control module, or removes its registration, by loading it
// and calling its DllRegisterServer or DllUnregisterServer.
//   k4regsvr [-u] [-s] MODULE
#include <dlfcn.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "platform/automation/Status.h"
#include "platform/file/FileContent.h"
#include "platform/registry/Registry.h"

namespace {

// The exit statuses, as the platform's registration tool has them.
enum ExitStatus : int {
    kSuccess = 0,
    kUsageError = 1,
    kCannotLoad = 3,
    kNoEntryPoint = 4,
    kEntryPointFailed = 5,
};

constexpr const char* kDescription =
    R"help(Registers the classes of a control module in the registry, or removes them:
loads MODULE and calls its DllRegisterServer (or, with -u, DllUnregisterServer).

The registry is the file $VEKK4_REGISTRY, or else
${XDG_DATA_HOME:-$HOME/.local/share}/VekK4/registry.

Exit status: 0 success; 1 a usage error; 3 MODULE cannot be loaded; 4 MODULE has
no such entry point; 5 the entry point reported a failure.)help";

using EntryPoint = automation::HResult (*)();

std::string Explanation(automation::HResult status) {
    switch (status) {
        case automation::kSelfRegETypeLib:
            return "the type library could not be registered";
        case automation::kSelfRegEClass:
            return "the classes could not be registered";
        default:
            return "the module reported a failure";
    }
}

// Why the registry cannot be read or replaced, as far as can be seen without writing;
// empty when no reason shows.
std::string RegistryProblem() {
    const platform::registry::RegistryFile registry(platform::registry::DefaultRegistryPath());
    try {
        registry.Read();
        if (std::filesystem::exists(registry.path().parent_path()))
            platform::CheckCanReplace(registry.path());
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

struct Request {
    std::string module;
    bool unregister = false;
    bool silent = false;
};

int Register(const Request& request) {
    // A bare name is a file in the working directory, never one from the library path.
    std::string path = request.module;
    if (path.find('/') == std::string::npos) path = "./" + path;
    const char* entryName = request.unregister ? "DllUnregisterServer" : "DllRegisterServer";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        std::cerr << "k4regsvr: cannot load \"" << request.module
                  << "\": " << (reason ? reason : "unknown error") << '\n';
        return kCannotLoad;
    }
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, entryName));
    if (!entry) {
        std::cerr << "k4regsvr: \"" << request.module << "\" has no entry point " << entryName
                  << ": it is not a self-registering module\n";
        return kNoEntryPoint;
    }
    const automation::HResult status = entry();
    const std::string registry = platform::registry::DefaultRegistryPath().string();
    if (automation::Failed(status)) {
        std::cerr << "k4regsvr: " << entryName << " in \"" << request.module << "\" failed with "
                  << automation::FormatStatusWithName(status) << ": " << Explanation(status)
                  << " (registry \"" << registry << "\")\n";
        if (const std::string problem = RegistryProblem(); !problem.empty())
            std::cerr << "k4regsvr: " << problem << '\n';
        return kEntryPointFailed;
    }
    if (!request.silent) {
        std::cout << entryName << " in \"" << request.module << "\" succeeded (registry \""
                  << registry << "\").\n";
    }
    return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("k4regsvr");
    QCoreApplication::setApplicationVersion(K4REGSVR_VERSION);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    const QCommandLineOption unregister("u", "Remove the module's registration.");
    const QCommandLineOption silent("s",
                                    "Print nothing on success; failures still go to "
                                    "standard error.");
    parser.addOptions({unregister, silent});
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("MODULE", "The control module, for example libXVekK4.so.");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const bool parsed = parser.parse(arguments);
    if (parsed && parser.isSet("help")) parser.showHelp(kSuccess);
    if (parsed && parser.isSet("version")) parser.showVersion();
    if (!parsed || parser.positionalArguments().size() != 1) {
        const QString reason = parsed ? QStringLiteral("one MODULE expected") : parser.errorText();
        std::cerr << "k4regsvr: " << reason.toStdString()
                  << "\nTry 'k4regsvr --help' for more information.\n";
        return kUsageError;
    }
    return Register({.module = parser.positionalArguments().front().toLocal8Bit().toStdString(),
                     .unregister = parser.isSet(unregister),
                     .silent = parser.isSet(silent)});
}
