#include "tests/hosts/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace k4hosttest {
namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void CloseRead() {
        if (read >= 0) close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) close(write);
        write = -1;
    }
};

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, Pipe& in,
            Pipe& out, Pipe& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::system_error(failed, std::generic_category(), "posix_spawn");
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();
    return pid;
}

// Both outputs until they close or the deadline passes.
void Collect(Pipe& out, Pipe& err, ChildResult& result,
             std::chrono::steady_clock::time_point deadline) {
    while (out.read >= 0 || err.read >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd entries[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
        if (poll(entries, 2, static_cast<int>(left.count())) <= 0) continue;
        Pipe* pipes[2] = {&out, &err};
        std::string* texts[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            if (entries[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(pipes[i]->read, buffer, sizeof buffer);
            if (got <= 0) {
                pipes[i]->CloseRead();
            } else {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& input, std::chrono::milliseconds timeout) {
    Pipe in;
    Pipe out;
    Pipe err;
    const pid_t pid = Spawn(program, arguments, in, out, err);
    // Small inputs fit the pipe's buffer; the child reads them at its pace.
    if (!input.empty()) {
        const ssize_t written = write(in.write, input.data(), input.size());
        static_cast<void>(written);
    }
    in.CloseWrite();

    ChildResult result;
    Collect(out, err, result, std::chrono::steady_clock::now() + timeout);
    int status = 0;
    if (out.read >= 0 || err.read >= 0) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && out.read < 0 && err.read < 0) result.exitStatus = WEXITSTATUS(status);
    return result;
}

}  // namespace k4hosttest
