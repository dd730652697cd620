#include "platform/process/ProgramStart.h"

#include <cerrno>
#include <cstdio>

namespace platform {

int StandardOutputError() noexcept {
    errno = 0;
    // std::cout is synchronised with stdio: it writes straight into stdout, which alone
    // then tells whether all arrived. Not naming std::cout keeps C++ streams out of a
    // program that writes none.
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed) return 0;
    return errno != 0 ? errno : EIO;
}

}  // namespace platform
