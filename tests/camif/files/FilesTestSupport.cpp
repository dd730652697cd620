/*
 * Finds the test data and lowers the file-size limit for a scope. The constructor saves the signal
 * action and the limit, and the destructor puts both back.
 */
#include "tests/camif/files/FilesTestSupport.h"

#include <cerrno>
#include <system_error>

namespace k4test {

std::filesystem::path DataFile(const std::string& name) {
    return std::filesystem::path(K4_TEST_DATA_DIR) / name;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (sigaction(SIGXFSZ, &ignore, &savedAction_) != 0 || getrlimit(RLIMIT_FSIZE, &saved_) != 0) {
        throw std::system_error(errno, std::generic_category(), "RLIMIT_FSIZE");
    }
    // Starts from the saved values so that the hard limit stays and the soft one can be raised
    // again.
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) {
        // A constructor that throws gets no destructor call, so the signal action is restored
        // here.
        sigaction(SIGXFSZ, &savedAction_, nullptr);
        throw std::system_error(errno, std::generic_category(), "setrlimit");
    }
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    // The limit goes first, while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &savedAction_, nullptr);
}

}  // namespace k4test
