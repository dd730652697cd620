#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

#include "module/UserInterfacePart.h"

namespace xvekk4 {
namespace {

constexpr char kPartFileName[] = "libXVekK4Ui.so";

const char partAnchor = 0;

// The part lies beside the module that loads it: its path is taken from this module's
// own file, never from the library search path or the working directory.
std::filesystem::path PartPath() {
    Dl_info info{};
    if (dladdr(&partAnchor, &info) == 0 || !info.dli_fname)
        throw std::runtime_error("XVekK4: cannot find the module's own file");
    const std::filesystem::path module =
        std::filesystem::weakly_canonical(std::filesystem::absolute(info.dli_fname));
    return module.parent_path() / kPartFileName;
}

const UserInterfacePartEntries& Load() {
    const std::filesystem::path path = PartPath();
    const std::string quoted = '"' + path.string() + '"';
    // RTLD_LOCAL: the part's symbols stay its own.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        throw std::runtime_error("XVekK4: cannot load the control's windows " + quoted + ": " +
                                 (reason ? reason : "unknown error"));
    }
    const auto entry =
        reinterpret_cast<UserInterfacePartFunction>(dlsym(handle, kUserInterfacePartEntryName));
    const UserInterfacePartEntries* entries = entry ? entry() : nullptr;
    if (!IsPartOfThisBuild(entries)) {
        dlclose(handle);  // a part of another build is of no use, now or on a retry
        throw std::runtime_error("XVekK4: the control's windows " + quoted +
                                 " belong to another build of the module");
    }
    return *entries;
}

}  // namespace

const UserInterfacePartEntries& LoadUserInterfacePart() {
    // A failed load is tried again on the next request, with its own message.
    static std::mutex mutex;
    static const UserInterfacePartEntries* loaded = nullptr;
    const std::lock_guard lock(mutex);
    if (!loaded) loaded = &Load();
    return *loaded;
}

}  // namespace xvekk4
