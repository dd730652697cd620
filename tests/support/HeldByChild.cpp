/*
 * Forks a child that runs `acquire`, reports 'y' or 'n' through one pipe, and then blocks on a
 * second pipe until Release closes the parent's end.
 */
#include "tests/support/HeldByChild.h"

#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace k4test {

HeldByChild::HeldByChild(const std::function<bool()>& acquire) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe");
    if (pipe(release) != 0) throw std::runtime_error("pipe");
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork");
    if (child_ == 0) {
        close(ready[0]);
        close(release[1]);  // so that the parent's close ends the read below
        const char status = acquire() ? 'y' : 'n';
        (void)!write(ready[1], &status, 1);
        char ignored;
        (void)!read(release[0], &ignored, 1);  // until the parent lets go
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    releaseFd_ = release[1];
    // Stays 'n' if the child ends before reporting, since the read then meets end of file.
    char status = 'n';
    (void)!read(ready[0], &status, 1);
    close(ready[0]);
    acquired_ = status == 'y';
}

HeldByChild::~HeldByChild() {
    Release();
}

void HeldByChild::Release() {
    // After an explicit Release, child_ is -1 and the destructor's call does nothing.
    if (child_ < 0) return;
    close(releaseFd_);  // the child's read returns
    waitpid(child_, nullptr, 0);
    child_ = -1;
}

}  // namespace k4test
