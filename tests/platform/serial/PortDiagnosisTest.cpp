// The cause of an unusable port and the processes that hold a device, found without
// opening it.
#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/serial/PortDiagnosis.h"
#include "tests/support/HeldByChild.h"
#include "tests/support/TestEnvironment.h"

namespace k4test {
namespace {

namespace fs = std::filesystem;
using platform::serial::DescribePortDiagnosis;
using platform::serial::DiagnosePort;
using platform::serial::PortHolder;
using platform::serial::PortProblem;
using testing::HasSubstr;

// Owns both ends of a pseudo-terminal; path names the slave and stays empty if openpty fails,
// which tests check before relying on it. Do not copy one: each copy would close the same
// descriptors again.
struct PseudoTerminal {
    PseudoTerminal() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    }
    ~PseudoTerminal() {
        close(slave);
        close(master);
    }
    int master = -1;
    int slave = -1;
    std::string path;
};

// Both the process and its lock state must match, so a process listed with the other lock state
// does not count.
bool Holds(const std::vector<PortHolder>& holders, long pid, bool locks) {
    return std::any_of(holders.begin(), holders.end(), [&](const PortHolder& holder) {
        return holder.processId == pid && holder.locks == locks;
    });
}

// A child that opens `path` and locks it (or not) until released.
std::function<bool()> OpenInChild(const fs::path& path, bool lock) {
    // Captured by value, because the closure runs after this function has returned. The descriptor
    // is deliberately left open: the flock lasts as long as the open file does, here until the
    // child ends. LOCK_NB makes a taken lock a failure instead of a wait, and O_NOCTTY keeps the
    // terminal from becoming the child's controlling one.
    return [path, lock] {
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
        return fd >= 0 && (!lock || flock(fd, LOCK_EX | LOCK_NB) == 0);
    };
}

// COM3 is left without a link on purpose. COM5 is open in this process but locked by nobody, so it
// counts as free.
TEST(PortDiagnosis, NamesTheCauseOfEachKindOfUnusablePort) {
    IsolatedEnvironment env;
    PseudoTerminal held;
    PseudoTerminal free;
    ASSERT_FALSE(held.path.empty());
    ASSERT_FALSE(free.path.empty());
    HeldByChild holder(OpenInChild(held.path, true));
    ASSERT_TRUE(holder.acquired());
    std::ofstream(env.root() / "plain") << "not a device";
    env.LinkCom(1, held.path);
    env.LinkCom(2, env.root() / "gone");
    env.LinkCom(4, env.root() / "plain");
    env.LinkCom(5, free.path);

    const struct {
        int port;
        PortProblem problem;
        std::string inLine;
    } cases[] = {
        {1, PortProblem::kHeld, "COM1 is held by "},
        {2, PortProblem::kNoDevice,
         "COM2: no such device (" + (env.portsDir() / "COM2").string() + " -> " +
             (env.root() / "gone").string() + ")."},
        {3, PortProblem::kNoEntry, "COM3 has no entry in the port directory "},
        {4, PortProblem::kNotATerminal, "is not a terminal device."},
        {5, PortProblem::kNoneFound, "No camera answered on COM5 ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("COM" + std::to_string(c.port));
        const auto diagnosis = DiagnosePort(c.port);
        EXPECT_EQ(diagnosis.problem, c.problem);
        const std::string line = DescribePortDiagnosis(c.port, diagnosis);
        EXPECT_THAT(line, HasSubstr(c.inLine));
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    }
    EXPECT_THAT(DescribePortDiagnosis(1, DiagnosePort(1)), testing::EndsWith(")."));
}

// The holder is named by the child's command and pid; our own descriptor on the
// free port (a simulated camera in this process, say) is not mentioned.
TEST(PortDiagnosis, AHeldPortNamesTheLockingProcessAndAFreeOneOnlyOtherOpeners) {
    IsolatedEnvironment env;
    PseudoTerminal terminal;
    env.LinkCom(1, terminal.path);
    EXPECT_THAT(DescribePortDiagnosis(1, DiagnosePort(1)), testing::EndsWith(").")) << "no opener";
    EXPECT_THAT(DescribePortDiagnosis(1, DiagnosePort(1)), testing::Not(HasSubstr("open in")))
        << "our own descriptor is no news";

    HeldByChild opener(OpenInChild(terminal.path, false));
    ASSERT_TRUE(opener.acquired());
    EXPECT_EQ(DiagnosePort(1).problem, PortProblem::kNoneFound) << "open, but not locked";
    EXPECT_THAT(DescribePortDiagnosis(1, DiagnosePort(1)), HasSubstr("; it is open in "));
    // The first child has to go before the second starts, or it would still be listed as an opener
    // of the same terminal.
    opener.Release();

    HeldByChild locker(OpenInChild(terminal.path, true));
    const auto diagnosis = DiagnosePort(1);
    ASSERT_EQ(diagnosis.problem, PortProblem::kHeld);
    const auto& processes = diagnosis.holders.processes;
    // Picked by its lock, since processes that merely have the terminal open, such as this one,
    // may be listed too.
    const auto child = std::find_if(processes.begin(), processes.end(),
                                    [](const PortHolder& holder) { return holder.locks; });
    ASSERT_NE(child, processes.end());
    EXPECT_NE(child->processId, getpid());
    EXPECT_EQ(DescribePortDiagnosis(1, diagnosis), "COM1 is held by " + child->program + " (pid " +
                                                       std::to_string(child->processId) + ").");
}

// A process that opened the device by another name holds it all the same.
TEST(PortDiagnosis, HoldersAreFoundByTheDeviceNotByTheNameTheyOpened) {
    // A hard link gives one file two names, so comparing path strings would miss the child, which
    // opened the other name. A plain file can stand for the device because identity is what
    // counts.
    TempDir directory;
    const fs::path file = directory.path() / "device";
    const fs::path otherName = directory.path() / "other-name";
    std::ofstream(file) << "x";
    fs::create_hard_link(file, otherName);
    HeldByChild opener(OpenInChild(otherName, false));
    ASSERT_TRUE(opener.acquired());
    PseudoTerminal unrelated;  // another device that this process holds

    const auto holders = platform::serial::FindPortHolders(file).processes;
    EXPECT_EQ(holders.size(), 1u);
    EXPECT_FALSE(Holds(holders, getpid(), false)) << "our pseudo-terminal is another device";
    EXPECT_FALSE(holders.empty() || holders.front().locks);
}

// Every devpts instance (a container's, a sandbox's) numbers its pseudo-terminals from
// 0, so another instance's /dev/pts/<n> has our terminal's name and device number. A
// sandbox that holds such a terminal is no holder of ours.
TEST(PortDiagnosis, APseudoTerminalOfAnotherDevptsWithOurNameIsAnotherDevice) {
    if (std::system("command -v bwrap >/dev/null && command -v python3 >/dev/null") != 0)
        GTEST_SKIP() << "needs bwrap and python3";
    PseudoTerminal ours;
    ASSERT_FALSE(ours.path.empty());
    struct stat identity {};
    ASSERT_EQ(fstat(ours.slave, &identity), 0);
    // The minor number of a pseudo-terminal's slave is the n in /dev/pts/n.
    const unsigned index = minor(identity.st_rdev);
    // A fresh devpts numbers from 0, so index + 1 terminals reach our name: if ours is /dev/pts/3,
    // the sandbox opens four, 0 to 3, and prints the last. The flush is needed because output to a
    // pipe is buffered, and the sleep keeps the terminals open during the check.
    const std::string sandbox =
        "exec bwrap --ro-bind / / --dev /dev --unshare-pid --die-with-parent python3 -c "
        "'import os, sys, time\n"
        "terminals = [os.openpty() for _ in range(" +
        std::to_string(index + 1) +
        ")]\n"
        "print(os.ttyname(terminals[-1][1]), flush=True)\n"
        "time.sleep(60)' 2>/dev/null";
    HeldByChild child([&] {
        close(ours.slave);  // the child and its sandbox hold only the sandbox's terminals
        close(ours.master);
        FILE* output = popen(sandbox.c_str(), "r");
        char line[256] = {};
        // The child counts as ready only if the sandbox's terminal really has our name; print adds
        // the newline that fgets keeps.
        return output != nullptr && std::fgets(line, sizeof line, output) != nullptr &&
               ours.path + "\n" == line;
    });
    if (!child.acquired()) GTEST_SKIP() << "no sandbox with a devpts of its own here";

    // FindPortHolders does list the calling process, so the one holder expected is this test with
    // its own two ends open.
    const auto holders = platform::serial::FindPortHolders(ours.path).processes;
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders.front().processId, getpid());
}

// Root may open every device: then the look is taken by a child as an ordinary user.
TEST(PortDiagnosis, APortTheUserMayNotOpenNamesTheDevicesGroup) {
    IsolatedEnvironment env;
    PseudoTerminal terminal;
    env.LinkCom(1, terminal.path);
    // Mode 0 denies even the owner, so the case also works when the tests run as an ordinary user;
    // root alone would get past it.
    ASSERT_EQ(fchmod(terminal.slave, 0), 0);
    // The other user must be able to pass through both directories and follow the link, or the
    // refusal would come from the path and not from the device.
    fs::permissions(env.root(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(env.portsDir(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const auto deniedAsOrdinaryUser = [] {
        constexpr uid_t kNobody = 65534;
        // The group changes first: after setuid the process has no right left to change it. The
        // switch cannot be undone, which is why it happens in a child.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return false;
        const auto diagnosis = DiagnosePort(1);
        const std::string line = DescribePortDiagnosis(1, diagnosis);
        return diagnosis.problem == PortProblem::kPermissionDenied &&
               line.starts_with("COM1: permission denied on ") &&
               line.find("; add your user to the group '") != std::string::npos &&
               line.ends_with("' and log in again.");
    };
    HeldByChild child(deniedAsOrdinaryUser);
    EXPECT_TRUE(child.acquired());
}

}  // namespace
}  // namespace k4test
