/*
 * Starts programs with posix_spawn and follows them to their end in two ways. RunChild feeds a
 * child its input through a pipe, gathers both outputs until they close or time runs out, and then
 * reaps it. RunningChild leaves the child in the background and lets the caller signal it and poll
 * for its end. Both build argv from string vectors that must outlive the spawn call. In both, a
 * negative number marks what is absent: a closed pipe end, a child not started, a status not yet
 * known.
 */
#include "tests/hosts/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace k4hosttest {
namespace {

// Owns both ends of a pipe. An end is -1 once closed, which makes closing it twice harmless and
// also serves Collect and RunChild as the sign that an output has ended.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        // Close-on-exec keeps the child from inheriting these descriptors themselves; the copies
        // that dup2 makes in Spawn do not carry the flag. Without it the child would hold the
        // write end of its own input and never see that input end.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    // A copy would close the same descriptor numbers a second time, by then perhaps in use for
    // something else.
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

// The null-terminated pointers into `texts` that exec takes.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    // The pointers lead into the strings of `texts`, so callers keep that vector in a named
    // variable, unchanged, until the spawn has returned.
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> CommandLine(const std::string& program,
                                     const std::vector<std::string>& arguments) {
    // The program's path comes first, as argv[0].
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    return texts;
}

// This process's environment with `replacements` in place of the entries of their names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& replacements) {
    // With replacements {"A=1"} and inherited A=0 and AB=2, the result is A=1, AB=2. A replacement
    // without "=" displaces nothing and is passed on as it stands.
    std::vector<std::string> entries = replacements;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const bool replaced =
            std::ranges::any_of(replacements, [text](const std::string& replacement) {
                // "NAME=": the name with its sign, so that NAME does not replace NAMES.
                const std::size_t equals = replacement.find('=');
                return equals != std::string::npos &&
                       text.starts_with(std::string_view(replacement).substr(0, equals + 1));
            });
        if (!replaced) entries.emplace_back(text);
    }
    return entries;
}

// Starts the child on the three pipes and closes the ends that now belong to it. On failure it
// throws with the pipes still intact, and their owner closes them.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, Pipe& in,
            Pipe& out, Pipe& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    std::vector<std::string> texts = CommandLine(program, arguments);
    const std::vector<char*> argv = PointersTo(texts);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno.
    if (failed != 0) throw std::system_error(failed, std::generic_category(), "posix_spawn");
    in.CloseRead();
    // While this process kept a write end open, reading the output would never reach its end, even
    // after the child had exited.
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
        // Less than a full millisecond rounds down to 0 and counts as passed. The pipes are left
        // open, which tells RunChild that time ran out.
        if (left.count() <= 0) return;
        // poll skips an entry with a negative descriptor and sets its revents to 0, so an output
        // that has already closed needs no special case.
        pollfd entries[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
        // A timeout or an interrupting signal goes back to the loop's head, where the deadline is
        // checked again.
        if (poll(entries, 2, static_cast<int>(left.count())) <= 0) continue;
        Pipe* pipes[2] = {&out, &err};
        std::string* texts[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            // Not only POLLIN counts: when the writer is gone poll may report just POLLHUP, and
            // the read below is what finds the end and closes the pipe.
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
    // Gives the child the end of its input; one that reads to the end would otherwise wait until
    // the timeout.
    in.CloseWrite();

    ChildResult result;
    Collect(out, err, result, std::chrono::steady_clock::now() + timeout);
    int status = 0;
    // An output still open here means that the deadline passed. The kill comes before waitpid,
    // which would otherwise wait for a child that may never end.
    if (out.read >= 0 || err.read >= 0) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    // The status stays -1 for a child ended by a signal and for one that overran, even if it
    // exited with 0 but a descendant kept its output open past the deadline.
    if (WIFEXITED(status) && out.read < 0 && err.read < 0) result.exitStatus = WEXITSTATUS(status);
    return result;
}

// A failed spawn does not throw; it leaves pid_ at -1, so started() is false. Input and output are
// inherited, as no file action touches them.
RunningChild::RunningChild(const std::string& program, const std::vector<std::string>& arguments,
                           const ChildSetup& setup) {
    std::vector<std::string> texts = CommandLine(program, arguments);
    const std::vector<char*> argv = PointersTo(texts);
    std::vector<std::string> environment = EnvironmentWith(setup.environment);
    const std::vector<char*> envp = PointersTo(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Spawning can reset a signal to its default, not make it ignored: an ignored one
    // is ignored here around the spawn, and an ignored signal stays ignored across exec.
    constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
    sigset_t defaults;
    sigemptyset(&defaults);
    // The handlers this process had before, to be put back after the spawn. With ignoredSignals
    // {SIGHUP}, SIGINT and SIGTERM go into `defaults` and SIGHUP goes in here.
    std::vector<std::pair<int, sighandler_t>> kept;
    for (const int signal : kTerminationSignals) {
        if (std::ranges::find(setup.ignoredSignals, signal) == setup.ignoredSignals.end())
            sigaddset(&defaults, signal);
        else
            kept.emplace_back(signal, std::signal(signal, SIG_IGN));
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The set of defaults takes effect only with this flag.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) == 0)
        pid_ = pid;
    // Runs whether or not the spawn worked; until then this process ignores those signals too.
    for (const auto& [signal, handler] : kept)
        std::signal(signal, handler);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

RunningChild::~RunningChild() {
    // A status of 0 or more means that WaitForEnd has already reaped the child. Its pid may then
    // belong to another process, so it must be neither killed nor waited for.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void RunningChild::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

// Polls every 10 ms and keeps the raw wait status, so an exit with 3 gives 768 and needs
// WEXITSTATUS. Later calls return the kept status at once. A timeout of zero does not poll; it
// only tells what an earlier call found.
int RunningChild::WaitForEnd(std::chrono::milliseconds timeout) {
    for (const auto end = std::chrono::steady_clock::now() + timeout;
         pid_ > 0 && status_ < 0 && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    }
    return status_;
}

}  // namespace k4hosttest
