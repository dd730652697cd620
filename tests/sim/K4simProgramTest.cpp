// k4sim as a process: it links COMn to its device, prints the device, answers,
// keeps its state file across runs, removes its link on SIGINT and SIGTERM, sleeps
// while idle, and refuses bad usage with status 2.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/sim/RawClient.h"
#include "tests/support/TestEnvironment.h"

// The child gets this environment, so variables have to be set before a K4simProcess is
// constructed.
extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One run of k4sim with its stdout on a pipe; killed if a test leaves it running.
class K4simProcess {
public:
    // Taken by value, because the program name is added in front and posix_spawn wants pointers to
    // writable characters.
    explicit K4simProcess(std::vector<std::string> arguments) {
        int pipeFds[2];
        // With O_CLOEXEC the child loses both pipe ends at exec and keeps just the copy made on
        // its stdout, which does not inherit the flag. Other children do not hold the pipe open
        // either.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
        stdout_ = pipeFds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        arguments.insert(arguments.begin(), K4SIM_PROGRAM);
        // The pointers are collected after the insertion, which may move the strings, and they
        // stay good while `arguments` lives.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // posix_spawn returns its error number and does not report through errno, so the result
        // itself goes into the exception.
        const int failed =
            posix_spawn(&pid_, K4SIM_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // While this process held the write end, the pipe would not reach its end and ReadAll
        // would run into its timeout.
        close(pipeFds[1]);
        if (failed != 0) throw std::system_error(failed, std::generic_category(), "posix_spawn");
    }
    ~K4simProcess() {
        // Wait sets pid_ to -1 once it has collected the process. The check matters, since kill
        // with -1 signals every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(stdout_);
    }
    K4simProcess(const K4simProcess&) = delete;
    K4simProcess& operator=(const K4simProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The first line on stdout, without its LF; empty when none comes in time.
    std::string ReadLine(std::chrono::milliseconds timeout = 5000ms) {
        // Reads byte by byte, so that whatever follows the LF stays in the pipe for a later
        // ReadAll.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd entry{stdout_, POLLIN, 0};
            // Covers a slice that passed without data as well as an interrupted poll; the deadline
            // ends the retries.
            if (poll(&entry, 1, 50) != 1) continue;
            char byte = 0;
            // The pipe closed before an LF came: the partial line is dropped and the result is
            // empty, as on a timeout.
            if (read(stdout_, &byte, 1) != 1) break;
            if (byte == '\n') return line;
            line += byte;
        }
        return {};
    }

    // Everything on stdout until it closes (or the timeout passes).
    std::string ReadAll(std::chrono::milliseconds timeout = 5000ms) {
        // Works after Wait too, since the pipe keeps what an ended process wrote until it is read.
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd entry{stdout_, POLLIN, 0};
            if (poll(&entry, 1, 50) != 1) continue;
            char buffer[4096];
            const ssize_t got = read(stdout_, buffer, sizeof buffer);
            // Zero is the end of the pipe, reached when the last writer has closed it.
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

    // The exit status, or -1 when it did not exit normally within the timeout.
    int Wait(std::chrono::milliseconds timeout = 5000ms) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // WNOHANG returns at once while the process runs, so the loop can keep its deadline,
            // looking every 10 ms.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // The number is free for reuse once the process is collected, so it must not be
                // signalled again.
                pid_ = -1;
                // Death by a signal gives -1, the same as a timeout, and so cannot pass for an
                // exit status.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    // Call it while the process has not yet been collected by Wait, as pid_ no longer names it
    // afterwards.
    int Stop(int signalNumber) {
        kill(pid_, signalNumber);
        return Wait();
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
};

// Opens the device anew for each question. `replySize` counts the whole reply with its CR LF, so
// "SH=0\r\n" is 6.
std::string Ask(const fs::path& device, const std::string& line, std::size_t replySize) {
    const k4simtest::RawClient client(device);
    client.Write(line);
    return client.Read(replySize, 1000ms);
}

TEST(K4simProgram, LinksItsDeviceAnswersAndRemovesTheLinkOnSigtermOrSigint) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        k4test::IsolatedEnvironment environment;
        const fs::path ports = environment.root() / "fresh" / "ports";  // created by k4sim
        // Replaces the directory of the test environment with one that does not exist yet, and has
        // to come before the process starts.
        setenv("VEKK4_PORTS", ports.c_str(), 1);
        K4simProcess k4sim({"--link", "COM3", "--echo", "queries"});

        // The announced device also serves as the sign that k4sim is ready, so the link is looked
        // at only after this line has come.
        const std::string device = k4sim.ReadLine();
        ASSERT_FALSE(device.empty());
        EXPECT_EQ(fs::read_symlink(ports / "COM3"), device);
        // The 11 bytes are the echoed query, 5, followed by the answer, 6.
        EXPECT_EQ(Ask(ports / "COM3", "SH?\r\n", 11), "SH?\r\nSH=0\r\n");

        EXPECT_EQ(k4sim.Stop(signalNumber), 0);
        // symlink_status looks at the link itself. Following it would report a link left behind as
        // missing once its device is gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(ports / "COM3")));
    }
}

TEST(K4simProgram, ReplacesAStaleLinkButNoOtherEntry) {
    k4test::IsolatedEnvironment environment;
    fs::create_symlink("/nonexistent/pts/99", environment.portsDir() / "COM5");
    {
        K4simProcess k4sim({"--link", "5"});
        const std::string device = k4sim.ReadLine();
        ASSERT_FALSE(device.empty());
        EXPECT_EQ(fs::read_symlink(environment.portsDir() / "COM5"), device);
        EXPECT_EQ(k4sim.Stop(SIGTERM), 0);
    }

    const fs::path entry = environment.portsDir() / "COM4";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // k4sim starts.
    std::ofstream(entry) << "keep me\n";
    K4simProcess k4sim({"--link", "COM4"});
    EXPECT_EQ(k4sim.Wait(), 1);
    EXPECT_EQ(k4sim.ReadAll(), "") << "no device announced";
    std::ifstream stream(entry);
    std::string content;
    std::getline(stream, content);
    EXPECT_EQ(content, "keep me");
}

TEST(K4simProgram, KeepsItsStateFileAcrossRuns) {
    k4test::IsolatedEnvironment environment;
    const std::string stateFile = (environment.root() / "camera.state").string();
    {
        // Both values come from the factory settings; SH is then changed to 9, stored in area 1
        // together with SU, and EA=1 has that area loaded at the next start.
        K4simProcess k4sim({"--state", stateFile, "--factory", "SH=2,SU=40"});
        const std::string device = k4sim.ReadLine();
        ASSERT_FALSE(device.empty());
        EXPECT_EQ(Ask(device, "SH?\r\n", 6), "SH=2\r\n");
        EXPECT_EQ(Ask(device, "SH=9\r\n", 10), "COMPLETE\r\n");
        EXPECT_EQ(Ask(device, "SA=1\r\n", 10), "COMPLETE\r\n");
        EXPECT_EQ(Ask(device, "EA=1\r\n", 10), "COMPLETE\r\n");
        EXPECT_EQ(k4sim.Stop(SIGTERM), 0);
    }
    // Started without --factory, so the 9 and the 40 can come only from the state file. The block
    // above has ended the first run before this one reads it.
    K4simProcess k4sim({"--state", stateFile});
    const std::string device = k4sim.ReadLine();
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(Ask(device, "SH?\r\n", 6), "SH=9\r\n");
    EXPECT_EQ(Ask(device, "SU?\r\n", 7), "SU=40\r\n");
}

long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The second field is the program's name in parentheses and may itself hold blanks or
    // parentheses. Reading starts two characters after the last ')', at the third field.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    // Counting starts at 3 to match the numbering of proc's stat fields, where 14 is user time and
    // 15 system time, both in clock ticks.
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stol(field);
        if (index == 15) stime = std::stol(field);
    }
    return utime + stime;
}

TEST(K4simProgram, SleepsWhileIdle) {
    k4test::IsolatedEnvironment environment;
    K4simProcess k4sim({"--link", "COM1"});
    ASSERT_FALSE(k4sim.ReadLine().empty());
    const long before = CpuTicks(k4sim.pid());
    std::this_thread::sleep_for(500ms);
    // Half a second is 50 ticks of 10 ms, so a busy loop would use about 50, and 5 leaves room for
    // the odd wake-up.
    EXPECT_LE(CpuTicks(k4sim.pid()) - before, 5) << "clock ticks of 10 ms";
}

TEST(K4simProgram, RefusesBadUsageWithStatus2) {
    // Several entries lie just outside a range: SH=16 is one above 15, and a user ID of 19
    // characters is one too long.
    const std::vector<std::vector<std::string>> usages = {
        {"--link", "COM0"},
        {"--link", "COM256"},
        {"--link", "COMx"},
        {"--link"},
        {"--echo", "loud"},
        {"--delay", "-1"},
        {"--firmware", "x"},
        {"--factory", "SH=16"},
        {"--factory", "SA=1"},
        {"--user-id", std::string(19, 'u')},
        {"--camera-id", "a\tb"},
        {"--bogus"},
        {"surplus"},
        {"--fault", "bogus"},
        {"--fault", "late:0"},
        {"--fault", "silent:1"},
    };
    k4test::IsolatedEnvironment environment;
    for (const auto& usage : usages) {
        SCOPED_TRACE(usage.front() + (usage.size() > 1 ? " " + usage.back() : ""));
        K4simProcess k4sim(usage);
        EXPECT_EQ(k4sim.Wait(), 2);
        EXPECT_EQ(k4sim.ReadAll(), "");
    }
    K4simProcess help({"--help"});
    EXPECT_EQ(help.Wait(), 0);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(help.ReadAll().rfind("Usage: k4sim", 0), 0u);
}

// One host on k4sim's device. Each exchange first reads away what an earlier one left
// (a late answer, one that came after its reader gave up), so replies never shift.
class Host {
public:
    // Keeps one connection for the whole test, unlike Ask, so an answer that comes late can still
    // be read by a later call.
    explicit Host(const fs::path& device) : client_(device) {}

    std::string Exchange(const std::string& line, std::size_t replySize,
                         std::chrono::milliseconds timeout = 1000ms) {
        client_.Read(4096, 50ms);
        client_.Write(line);
        return client_.Read(replySize, timeout);
    }
    std::string Read(std::size_t size, std::chrono::milliseconds timeout) {
        return client_.Read(size, timeout);
    }
    // Asks until `line` gets `expected`: k4sim takes a signal in its own time.
    bool AnswersSoon(const std::string& line, const std::string& expected) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Compares as many bytes as are expected. While the noise is still on, "~~SC=0" is
            // read where "SC=0\r\n" is wanted, and the loop goes on.
            if (Exchange(line, expected.size(), 250ms) == expected) return true;
            // Clears away the rest of a wrong answer. With the waits of 50, 250 and 250 ms, 20
            // attempts take about 11 seconds at most.
            client_.Read(4096, 250ms);
        }
        return false;
    }

private:
    k4simtest::RawClient client_;
};

TEST(K4simProgram, FaultOptionsHoldAndTheFaultFileSwitchesFaultsWhileItRuns) {
    k4test::IsolatedEnvironment environment;
    const fs::path faultFile = environment.root() / "faults.txt";
    // Each fault names the command it applies to after the '@', so GS? below is still answered
    // properly.
    K4simProcess k4sim({"--link", "COM1", "--fault", "refuse@SU=", "--fault", "malformed@SH?",
                        "--fault-file", faultFile.string()});
    const std::string device = k4sim.ReadLine();
    ASSERT_FALSE(device.empty());
    Host host(device);
    EXPECT_EQ(host.Exchange("SU=5\r\n", 7), "ERROR\r\n");
    // The malformed answer lacks its '=', which makes it 5 bytes long instead of 6.
    EXPECT_EQ(host.Exchange("SH?\r\n", 5), "SH0\r\n");
    EXPECT_EQ(host.Exchange("GS?\r\n", 6), "GS=0\r\n");

    // The file mixes a comment, both kinds of line end and surrounding blanks, which must not keep
    // its two faults from working. It is closed before the signal asks k4sim to read it.
    std::ofstream(faultFile) << "# switched on\r\nlate:1500@GS?\r\n  noise:~~@SC?  \n";
    kill(k4sim.pid(), SIGUSR1);
    EXPECT_TRUE(host.AnswersSoon("SC?\r\n", "~~SC=0\r\n"));
    // The answer is 1500 ms late and Exchange waits 1000, so nothing has come yet; the Read that
    // follows picks it up about half a second later.
    EXPECT_EQ(host.Exchange("GS?\r\n", 6), "") << "later than a host waits";
    EXPECT_EQ(host.Read(6, 2000ms), "GS=0\r\n");

    std::ofstream(faultFile) << "bogus\n";  // refused: the faults stay
    kill(k4sim.pid(), SIGUSR1);
    // An empty file switches the file's faults off. Two signals close together may merge into one,
    // but the empty file is the last state in either case.
    std::ofstream(faultFile, std::ios::trunc).close();
    kill(k4sim.pid(), SIGUSR1);
    EXPECT_TRUE(host.AnswersSoon("SC?\r\n", "SC=0\r\n"));
    EXPECT_EQ(host.Exchange("SU=5\r\n", 7), "ERROR\r\n") << "--fault holds";
    EXPECT_EQ(k4sim.Stop(SIGTERM), 0);
}

TEST(K4simProgram, HangsUpAfterNExchangesThenRemovesItsLinkAndExits) {
    k4test::IsolatedEnvironment environment;
    // Two exchanges are answered and the third is not; k4sim then ends by itself with status 0,
    // without a signal from the test.
    K4simProcess k4sim({"--link", "COM2", "--fault", "hang-up-after:2"});
    const std::string device = k4sim.ReadLine();
    ASSERT_FALSE(device.empty());
    const k4simtest::RawClient client(device);
    for (int exchange = 0; exchange < 2; ++exchange) {
        client.Write("SH?\r\n");
        EXPECT_EQ(client.Read(6, 1000ms), "SH=0\r\n");
    }
    client.Write("SH?\r\n");
    EXPECT_EQ(client.Read(1, 300ms), "");
    EXPECT_EQ(k4sim.Wait(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(environment.portsDir() / "COM2")));
}

TEST(K4simProgram, ASecondOneRefusesALiveLinkUnlessToldToReplaceIt) {
    k4test::IsolatedEnvironment environment;
    const fs::path com1 = environment.portsDir() / "COM1";
    K4simProcess first({"--link", "COM1"});
    const std::string firstDevice = first.ReadLine();
    ASSERT_FALSE(firstDevice.empty());

    // The first process is still running, so the link leads to a live device. The refusal must
    // leave it pointing there.
    K4simProcess refused({"--link", "COM1"});
    EXPECT_EQ(refused.Wait(), 1);
    EXPECT_EQ(refused.ReadAll(), "");
    EXPECT_EQ(fs::read_symlink(com1), firstDevice);

    K4simProcess second({"--link", "COM1", "--replace"});
    const std::string secondDevice = second.ReadLine();
    ASSERT_FALSE(secondDevice.empty());
    EXPECT_EQ(fs::read_symlink(com1), secondDevice);
    // The first process finds the link leading to another device when it ends, and has to leave it
    // alone.
    EXPECT_EQ(first.Stop(SIGTERM), 0);
    EXPECT_EQ(fs::read_symlink(com1), secondDevice) << "not the first one's to remove";
    EXPECT_EQ(second.Stop(SIGTERM), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(com1)));
}

TEST(K4simProgram, OutputThatCannotBeWrittenIsAFailure) {
    k4test::IsolatedEnvironment environment;
    // Writing to /dev/full fails as on a full disk, while ">&-" starts the program with its stdout
    // closed.
    for (const char* redirection : {">/dev/full", ">&-"}) {
        for (const char* arguments : {"--link COM7", "--help", "--version"}) {
            SCOPED_TRACE(std::string(arguments) + " " + redirection);
            // With exec the shell is replaced by k4sim, so the status is the program's own. The
            // quotes keep a path with blanks in one piece.
            const std::string command = std::string("exec '") + K4SIM_PROGRAM + "' " + arguments +
                                        " " + redirection + " 2>/dev/null";
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1);
            // The failed run with --link must not leave its link behind.
            EXPECT_FALSE(fs::exists(fs::symlink_status(environment.portsDir() / "COM7")));
        }
    }
}

}  // namespace
