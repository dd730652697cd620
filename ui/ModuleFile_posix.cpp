#include <dlfcn.h>

#include <system_error>

#include "ui/ModuleFile.h"

namespace ui {
namespace {

// Any object of this file serves to find the file it was loaded from.
const char moduleAnchor = 0;

}  // namespace

std::filesystem::path OwnModuleFile() {
    Dl_info info{};
    if (dladdr(&moduleAnchor, &info) == 0 || info.dli_fname == nullptr) return {};
    std::error_code error;
    // The program itself is named as it was started ("k4tool" through PATH), not
    // where it lies.
    const std::filesystem::path named = info.dli_fname;
    const std::filesystem::path loaded =
        named.is_absolute() ? named : std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return named;
    std::filesystem::path file = std::filesystem::weakly_canonical(loaded, error);
    return error ? loaded : file;
}

}  // namespace ui
