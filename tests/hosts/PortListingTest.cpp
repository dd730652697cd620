// k4ports' view of the port directory: entries, fallbacks, missing devices and holders,
// and the program's options.
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hosts/k4ports/PortListing.h"
#include "tests/hosts/ChildProcess.h"
#include "tests/support/HeldByChild.h"
#include "tests/support/TestEnvironment.h"

namespace k4test {
namespace {

using testing::HasSubstr;

// Other processes on the machine may hold pseudo-terminals of their own (of another
// devpts instance, with the same names): the test asserts only its own holding.
TEST(PortListing, EntriesDevicesAndHoldersWithoutOpeningAPort) {
    IsolatedEnvironment env;
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    // The lock belongs to the slave's open descriptor, so this process holds the device behind
    // COM1 only while that descriptor is open. Both ends are therefore closed after the last
    // check.
    ASSERT_EQ(flock(slave, LOCK_EX | LOCK_NB), 0);
    env.LinkCom(1, name);
    // The link is made but its target is not, so COM2 has an entry and no device.
    env.LinkCom(2, env.root() / "gone");

    const k4ports::PortInfo held = k4ports::DescribePort(1);
    EXPECT_EQ(held.linkTarget, name);
    EXPECT_TRUE(held.deviceExists);
    EXPECT_TRUE(held.isCharacterDevice);
    const auto& holders = held.holders.processes;
    // Process and lock must match in the same entry: another holder's lock cannot stand in for
    // this process's.
    EXPECT_TRUE(std::any_of(holders.begin(), holders.end(), [](const auto& holder) {
        return holder.processId == getpid() && holder.locks;
    }));

    const k4ports::PortInfo dangling = k4ports::DescribePort(2);
    EXPECT_FALSE(dangling.entry.empty());
    EXPECT_FALSE(dangling.deviceExists);

    const k4ports::PortInfo absent = k4ports::DescribePort(3);
    // Nothing was linked for port 3, so its entry is empty too, while the dangling port 2 keeps
    // its entry.
    EXPECT_TRUE(absent.entry.empty());
    EXPECT_TRUE(absent.device.empty()) << "no fallback while VEKK4_PORTS is set";

    const std::string table = k4ports::FormatTable({held, dangling, absent});
    EXPECT_THAT(table, HasSubstr("(pid " + std::to_string(getpid()) + ", locked)"));
    EXPECT_THAT(table, HasSubstr("COM2"));
    EXPECT_THAT(table, HasSubstr("missing"));
    EXPECT_THAT(table, HasSubstr("cannot be opened"));
    close(slave);
    close(master);
}

// A long link target stays whole on its line, and control characters in names never
// reach the terminal.
TEST(PortListing, LinesAreWholeAndControlCharactersEscaped) {
    IsolatedEnvironment env;
    // A name of 600 characters is longer than the 255 bytes Linux file systems commonly allow, so
    // the target cannot exist. A symbolic link only stores the text and can still be made.
    const std::string longTarget = (env.root() / std::string(600, 'x')).string();
    env.LinkCom(1, longTarget);
    // Printed raw, the line feed would start a forged COM9 row and the escape sequence would clear
    // the terminal.
    env.LinkCom(2, env.root() / "a\nCOM9   forged\x1b[2J");

    const std::string table =
        k4ports::FormatTable({k4ports::DescribePort(1), k4ports::DescribePort(2)});
    // Two ports give two rows, and one more line makes three. A raw line feed from COM2's target
    // would make it four.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3) << table;
    EXPECT_THAT(table, HasSubstr(longTarget + " missing\n"));
    EXPECT_THAT(table, HasSubstr("a\\x0ACOM9   forged\\x1B[2J"));
    EXPECT_EQ(table.find('\x1b'), std::string::npos);
}

// Root may open every device: then the listing is made by a child as an ordinary user.
TEST(PortListing, ADeviceTheUserMayNotOpenSaysSo) {
    IsolatedEnvironment env;
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    env.LinkCom(1, ttyname(slave));
    // Without permission bits even the owner is refused, so an ordinary user can run this test as
    // well.
    ASSERT_EQ(fchmod(slave, 0), 0);
    // The child may run under another user id and must still be able to reach the link and read
    // it.
    for (const auto& directory : {env.root(), env.portsDir()})
        std::filesystem::permissions(
            directory, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
            std::filesystem::perm_options::add);
    // Dropping root cannot be undone, so a child does it and the test process keeps its rights.
    HeldByChild child([] {
        constexpr uid_t kNobody = 65534;
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return false;
        const std::string table = k4ports::FormatTable({k4ports::DescribePort(1)});
        return table.find(" present, permission denied") != std::string::npos;
    });
    EXPECT_TRUE(child.acquired());
    close(slave);
    close(master);
}

k4hosttest::ChildResult RunK4ports(const std::string& arguments) {
    // The word after the script becomes `$0`, so the program's path needs no quoting, while
    // `arguments` is left to the shell to split and redirect. `exec` makes the exit status the
    // program's own.
    return k4hosttest::RunChild("/bin/sh", {"-c", "exec \"$0\" " + arguments, K4PORTS_PROGRAM});
}

TEST(K4portsProgram, FollowsTheOptionConventions) {
    IsolatedEnvironment env;
    const struct {
        std::string arguments;
        int exitStatus;
        std::string out;
        std::string err;
    } cases[] = {
        {"--help", 0, "Usage: k4ports [FIRST [LAST]]", ""},
        {"-V", 0, "k4ports ", ""},
        {"--version", 0, "k4ports ", ""},
        {"--bogus", 2, "",
         "k4ports: unknown option '--bogus'\nTry 'k4ports --help' for more information.\n"},
        {"x", 2, "", "k4ports: 'x' is no port number 1..255\n"},
        {"1 2 3", 2, "", "k4ports: too many arguments\n"},
        {"3 2", 2, "", "k4ports: FIRST must not be after LAST\n"},
        {"--help >/dev/full", 1, "", "k4ports: cannot write the help: No space left on device\n"},
        {"2 >/dev/full", 1, "", "k4ports: cannot write the listing: No space left on device\n"},
        {"2 >&-", 1, "", "k4ports: cannot write the listing: Bad file descriptor\n"},
        {"2", 0, "COM2   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const k4hosttest::ChildResult run = RunK4ports(c.arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_THAT(run.out, HasSubstr(c.out));
        EXPECT_THAT(run.err, testing::StartsWith(c.err));
        // Every text starts with the empty string, so the check above proves nothing for a run
        // that should be silent; this one does.
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        }
    }
}

}  // namespace
}  // namespace k4test
