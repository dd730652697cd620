#include "platform/process/ProgramStart.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace platform {

int StandardOutputError() noexcept {
    errno = 0;
    std::cout.flush();
    const bool failed = std::cout.fail() || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed) return 0;
    return errno != 0 ? errno : EIO;
}

}  // namespace platform
