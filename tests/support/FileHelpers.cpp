/*
 * Moves raw bytes to and from disk, reads directory entries and permission bits, and runs code in
 * a forked child. The two guards save a process-wide setting when built and put it back when
 * destroyed, so nested guards of one kind must end in reverse order. InChild brings the child's
 * text back through a pipe and then reaps the child.
 */
#include "tests/support/FileHelpers.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace k4test {

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows here too, because writing to an unopened stream leaves it failed.
    if (!stream) throw std::runtime_error(std::string("cannot write ") + file.string());
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error(std::string("cannot read ") + file.string());
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::set<std::string> EntriesOf(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

mode_t ModeOf(const std::filesystem::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0)
        throw std::runtime_error(std::string("cannot stat ") + file.string());
    // Drops the file type: st_mode 0100644 gives 0644.
    return info.st_mode & 07777;
}

UmaskGuard::UmaskGuard(mode_t mask) : saved_(umask(mask)) {}
UmaskGuard::~UmaskGuard() {
    umask(saved_);
}

WorkingDirectoryGuard::WorkingDirectoryGuard(const std::filesystem::path& directory)
    : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
}
WorkingDirectoryGuard::~WorkingDirectoryGuard() {
    // The overload with an error code does not throw, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
}

bool RunningAsRoot() {
    return geteuid() == 0;
}

std::string InChild(const std::function<std::string()>& check) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const std::string failure = check();
        const ssize_t ignored = write(pipeFds[1], failure.data(), failure.size());
        static_cast<void>(ignored);
        // Skips exit handlers and the flushing of stdio buffers copied from the parent.
        _exit(0);
    }
    // While the parent held this end open, the read loop would not meet end of file.
    close(pipeFds[1]);
    std::string failure;
    char buffer[512];
    for (ssize_t count; (count = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        failure.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return failure;
}

}  // namespace k4test
