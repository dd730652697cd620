/*
 * Runs the simulator and the command-line program as real processes and turns the latter's output
 * into JSON objects for the tests. K4simOnCom1 spawns the simulator with its output on a pipe, and
 * the first byte there is the sign that calls to COM1 can begin, so Ready comes before
 * RunK4ctlJson. CallLine then picks single results out of a run, and EndLine builds the closing
 * line to compare with.
 */
#include "tests/hosts/EndToEnd.h"

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "tests/hosts/ChildProcess.h"

extern char** environ;

namespace k4hosttest {

K4simOnCom1::K4simOnCom1() {
    int fds[2];
    // On failure both members stay -1; Ready then answers false and the destructor does nothing.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    stdout_ = fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string program = K4SIM_PROGRAM;
    std::string link = "--link";
    std::string port = "COM1";
    char* argv[] = {program.data(), link.data(), port.data(), nullptr};
    if (posix_spawn(&pid_, K4SIM_PROGRAM, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With only the child holding the write end, its early death closes the pipe, and Ready fails
    // at once instead of waiting out its 5 seconds.
    close(fds[1]);
}

K4simOnCom1::~K4simOnCom1() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waits until the process is gone, so that its cleanup is finished before the next test
        // starts.
        waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) close(stdout_);
}

bool K4simOnCom1::Ready() const {
    pollfd entry{stdout_, POLLIN, 0};
    char byte = 0;
    // Takes one byte from the pipe, so a second call succeeds only if more output has come.
    return pid_ > 0 && poll(&entry, 1, 5000) == 1 && read(stdout_, &byte, 1) == 1;
}

std::string K4ctlProgramPath() {
    return K4CTL_PROGRAM;
}

std::string K4simProgramPath() {
    return K4SIM_PROGRAM;
}

K4ctlRun RunK4ctlJson(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--json");
    const ChildResult child = RunChild(K4CTL_PROGRAM, arguments);
    K4ctlRun run{.lines = {}, .err = child.err, .exitStatus = child.exitStatus};
    std::size_t start = 0;
    while (start < child.out.size()) {
        // Without a closing newline `end` is npos: the rest is reported as a failure, still parsed
        // as the last line, and the loop stops.
        const std::size_t end = child.out.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "an unterminated line";
        const QByteArray text = QByteArray::fromStdString(child.out.substr(start, end - start));
        const QJsonDocument document = QJsonDocument::fromJson(text);
        EXPECT_TRUE(document.isObject()) << text.toStdString();
        run.lines.push_back(document.object());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return run;
}

std::optional<QJsonObject> CallLine(const K4ctlRun& run, int i) {
    for (const QJsonObject& line : run.lines) {
        // The end line has no "call" and is passed over; a missing or non-integer "i" reads as -1
        // and matches no index from 0 up.
        if (line.contains("call") && line.value("i").toInt(-1) == i) return line;
    }
    return std::nullopt;
}

QJsonObject EndLine(int calls, int errors, int exit) {
    return {{"end", true}, {"calls", calls}, {"errors", errors}, {"exit", exit}};
}

}  // namespace k4hosttest
