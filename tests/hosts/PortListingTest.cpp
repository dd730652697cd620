// k4ports' view of the port directory: entries, fallbacks, missing devices and holders.
#include <pty.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "hosts/k4ports/PortListing.h"
#include "tests/support/TestEnvironment.h"

namespace k4test {
namespace {

TEST(PortListing, EntriesDevicesAndHoldersWithoutOpeningAPort) {
    IsolatedEnvironment env;
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    ASSERT_EQ(flock(slave, LOCK_EX | LOCK_NB), 0);
    env.LinkCom(1, name);
    env.LinkCom(2, env.root() / "gone");

    const k4ports::PortInfo held = k4ports::DescribePort(1);
    EXPECT_EQ(held.linkTarget, name);
    EXPECT_TRUE(held.deviceExists);
    EXPECT_TRUE(held.isCharacterDevice);
    ASSERT_FALSE(held.holders.empty());
    EXPECT_EQ(held.holders.front().pid, getpid());

    const k4ports::PortInfo dangling = k4ports::DescribePort(2);
    EXPECT_FALSE(dangling.entry.empty());
    EXPECT_FALSE(dangling.deviceExists);

    const k4ports::PortInfo absent = k4ports::DescribePort(3);
    EXPECT_TRUE(absent.entry.empty());
    EXPECT_TRUE(absent.device.empty()) << "no fallback while VEKK4_PORTS is set";

    const std::string table = k4ports::FormatTable({held, dangling, absent});
    EXPECT_NE(table.find("held by"), std::string::npos) << table;
    EXPECT_NE(table.find("(pid " + std::to_string(getpid()) + ")"), std::string::npos) << table;
    EXPECT_NE(table.find("COM2"), std::string::npos);
    EXPECT_NE(table.find("missing"), std::string::npos) << table;
    EXPECT_NE(table.find("cannot be opened"), std::string::npos) << table;
    close(slave);
    close(master);
}

}  // namespace
}  // namespace k4test
