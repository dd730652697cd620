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
    std::filesystem::path file = std::filesystem::weakly_canonical(info.dli_fname, error);
    return error ? std::filesystem::path(info.dli_fname) : file;
}

}  // namespace ui
