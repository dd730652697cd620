/*
 * Fills closed standard descriptors with /dev/null and ignores SIGXFSZ, noting whether standard
 * output was among those closed, which cannot be told afterwards.
 */
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

#include "platform/process/ProgramStart.h"

namespace platform {
namespace {

bool IsOpen(int fd) noexcept {
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Opens /dev/null as `fd`, which is closed: open() takes the lowest free number.
void OccupyWithNull(int fd) noexcept {
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
    }
}

}  // namespace

ProgramStart PrepareProgram() noexcept {
    std::signal(SIGXFSZ, SIG_IGN);
    ProgramStart start;
    // The rising order matters: with 0 and 1 both closed, 0 is filled first, so open() then
    // returns 1.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (IsOpen(fd)) continue;
        if (fd == STDOUT_FILENO) start.standardOutputWasClosed = true;
        OccupyWithNull(fd);
    }
    return start;
}

// The last argument of 1 makes setenv replace a value that is already set.
bool SetEnvironmentValue(const char* name, const char* value) noexcept {
    return setenv(name, value, 1) == 0;
}

}  // namespace platform
