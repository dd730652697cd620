// The serial layer on pseudo-terminals: COMn resolution, the line discipline,
// exclusive opening, and reads and writes under the faults that bite serial code.
#include "platform/serial/SerialPort.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/HeldByChild.h"
#include "tests/support/TestEnvironment.h"

namespace platform::serial {
namespace {

using Clock = std::chrono::steady_clock;

// The cast drops the fraction, so 99.9 ms counts as 99. Lower bounds on a measured wait therefore
// need a little slack.
long ElapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// A fresh pseudo-terminal, as the kernel creates it: cooked mode, echo on.
struct Pty {
    // -1 marks an end as closed. A test that closes one itself must store -1, or the destructor
    // would close that number again, which may by then belong to another descriptor.
    int master = -1;
    // Held open beside the port's own descriptor, so that the terminal keeps its settings and the
    // master sees no hang-up when the port closes.
    int slave = -1;
    std::string device;
    Pty() {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        device = name;
    }
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    // Returns once `count` bytes have come, or with what there is when the time is up. One read
    // takes up to 256 bytes, so the result can be longer than `count`, and surplus output then
    // fails an exact comparison.
    std::string ReadMaster(std::size_t count, int timeoutMs = 1000) const {
        std::string bytes;
        const auto start = Clock::now();
        while (bytes.size() < count && ElapsedMs(start) < timeoutMs) {
            char buffer[256];
            pollfd entry{master, POLLIN, 0};
            // Short slices of 20 ms let the loop look at its deadline again, and a read after a
            // successful poll does not block.
            if (poll(&entry, 1, 20) <= 0) continue;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }
    void WriteMaster(const std::string& bytes) const {
        // A fatal assertion returns from the function it stands in, which must return void. The
        // calling test therefore runs on after a failure here.
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
};

// The first byte that fails to come ends the loop, so a short answer costs one byte timeout and
// shows up in the comparison instead of hanging the test.
std::string ReadAvailable(SerialPort& port, std::size_t count) {
    std::string bytes;
    std::uint8_t byte = 0;
    while (bytes.size() < count && port.ReadByte(byte))
        bytes.push_back(static_cast<char>(byte));
    return bytes;
}

TEST(ResolveComPort, UsesThePortDirectoryAndFallsBackOnlyWithoutVekk4Ports) {
    k4test::IsolatedEnvironment env;
    env.LinkCom(3, "/nonexistent/ttyUSB0");  // a dangling link still counts
    EXPECT_EQ(ResolveComPort(3), env.portsDir() / "COM3");
    EXPECT_TRUE(ResolveComPort(4).empty()) << "no fallback while VEKK4_PORTS is set";

    // Set but empty is as good as unset, for the directory and the fallback alike.
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "VEKK4_PORTS empty" : "VEKK4_PORTS unset");
        if (empty) {
            setenv("VEKK4_PORTS", "", 1);
        } else {
            unsetenv("VEKK4_PORTS");
        }
        EXPECT_EQ(PortDirectory(), env.configDir() / "VekK4" / "ports");
        // The fallback device counts from zero: COM4 is ttyS3 and COM12 is ttyS11.
        EXPECT_EQ(ResolveComPort(4), "/dev/ttyS3");
        EXPECT_EQ(ResolveComPort(12), "/dev/ttyS11");
    }
}

TEST(SerialPort, OpensInRawModeSoCrAndLfPassUnchanged) {
    Pty pty;
    SerialPort port;
    ASSERT_EQ(port.OpenDevice(pty.device), OpenStatus::kOk);

    pty.WriteMaster("SC=1\r\n\rX\n");
    // Nine bytes were sent and ten are asked for, so the read ends on a timeout and a surplus byte
    // would show. In cooked mode each CR would arrive as LF.
    EXPECT_EQ(ReadAvailable(port, 10), "SC=1\r\n\rX\n");
    ASSERT_TRUE(port.WriteAll("SC?\r\n", 1000));
    // Output translation would turn the LF into CR LF and give six bytes. An echo of the line sent
    // above would stand in front of these five.
    EXPECT_EQ(pty.ReadMaster(5, 300), "SC?\r\n") << "no echo, no CR/LF translation";
    EXPECT_EQ(pty.ReadMaster(1, 150), "") << "nothing echoed back";

    termios settings{};
    ASSERT_EQ(tcgetattr(port.NativeHandle(), &settings), 0);
    EXPECT_EQ(cfgetospeed(&settings), B9600);
    // The mask picks out character size, parity and stop bits; CS8 alone means eight data bits, no
    // parity and one stop bit.
    EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
}

TEST(SerialPort, KeepsTheFlowControlThePortHad) {
    Pty pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    before.c_cflag |= CRTSCTS;
    before.c_iflag |= IXON | IXOFF | IXANY;
    // The settings belong to the terminal and not to the descriptor, so what is set through the
    // slave is what the port finds when it opens the device.
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &before), 0);

    SerialPort port;
    ASSERT_EQ(port.OpenDevice(pty.device), OpenStatus::kOk);
    termios after{};
    ASSERT_EQ(tcgetattr(port.NativeHandle(), &after), 0);
    EXPECT_EQ(after.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
    EXPECT_EQ(after.c_iflag & (IXON | IXOFF | IXANY), static_cast<tcflag_t>(IXON | IXOFF | IXANY));
}

TEST(SerialPort, RefusesWhatIsNotATerminalAndWhatIsMissing) {
    SerialPort port;
    EXPECT_EQ(port.OpenDevice("/dev/null"), OpenStatus::kCannotOpen);
    EXPECT_EQ(port.OpenDevice("/nonexistent/ttyUSB9"), OpenStatus::kCannotOpen);
    EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPort, AnotherProcessHoldingThePortMakesItBusy) {
    Pty pty;
    SerialPort port;
    {
        // The inner block ends the holder's life before the second attempt to open, which must
        // then succeed.
        k4test::HeldByChild holder([&] {
            static SerialPort held;  // stays open in the child until it is let go
            return held.OpenDevice(pty.device) == OpenStatus::kOk;
        });
        ASSERT_TRUE(holder.acquired());
        EXPECT_EQ(port.OpenDevice(pty.device), OpenStatus::kBusy);
    }
    EXPECT_EQ(port.OpenDevice(pty.device), OpenStatus::kOk) << "free again once the holder left";
}

TEST(SerialPort, OpenCloseOpenAgain) {
    Pty pty;
    SerialPort port;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(port.OpenDevice(pty.device), OpenStatus::kOk);
        pty.WriteMaster("A\r\n");
        EXPECT_EQ(ReadAvailable(port, 3), "A\r\n");
        port.Close();
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST(SerialPort, ByteReadWaitsItsTimeOutAndTakesALateByte) {
    Pty pty;
    SerialPort port;
    ASSERT_EQ(port.OpenDevice(pty.device), OpenStatus::kOk);
    std::uint8_t byte = 0;
    auto start = Clock::now();
    EXPECT_FALSE(port.ReadByte(byte));
    // The bound is one millisecond low because ElapsedMs rounds down. The upper bound is loose, to
    // allow for a loaded machine.
    EXPECT_GE(ElapsedMs(start), SerialPort::kByteReadTimeoutMs - 1);
    EXPECT_LT(ElapsedMs(start), 400);

    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        pty.WriteMaster("Z");
    });
    start = Clock::now();
    EXPECT_TRUE(port.ReadByte(byte));
    EXPECT_EQ(byte, 'Z');
    // The thread uses `pty` and must end before it does; destroying a thread that was not joined
    // would also terminate the program.
    writer.join();
}

// An empty handler is enough: it interrupts the wait, where the default action of SIGUSR1 would
// end the process.
extern "C" void CountSignal(int) {}

TEST(SerialPort, SignalsDuringAWaitResumeWithTheTimeThatIsLeft) {
    struct sigaction action {};
    action.sa_handler = CountSignal;  // no SA_RESTART: poll returns EINTR
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    Pty pty;
    SerialPort port;
    ASSERT_EQ(port.OpenDevice(pty.device), OpenStatus::kOk);
    const pthread_t reader = pthread_self();
    std::atomic<bool> stop{false};
    std::thread signaller([&] {
        while (!stop) {
            // Aimed at the reading thread, every 7 ms or so. A wait that began afresh after each
            // signal would not end while they keep coming.
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
        }
    });
    std::uint8_t byte = 0;
    const auto start = Clock::now();
    const bool got = port.ReadByte(byte);
    const long elapsed = ElapsedMs(start);
    // The order matters: the signaller has to be finished before the old action returns, or a late
    // signal could kill the process.
    stop = true;
    signaller.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_FALSE(got);
    EXPECT_GE(elapsed, SerialPort::kByteReadTimeoutMs - 1)
        << "a signal must not cut the wait short";
    EXPECT_LT(elapsed, 400) << "nor restart it from the beginning";
}

TEST(SerialPort, WorksOnADescriptorAbove1024) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Raising the soft limit up to the hard one needs no privilege, but going beyond it does.
    if (limit.rlim_max < 1200) GTEST_SKIP() << "descriptor limit too low";
    const rlimit saved = limit;
    limit.rlim_cur = 1200;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> fillers;
    // open takes the lowest free number, so the fillers climb until one passes 1030 and later
    // descriptors land above it. A failed open stores -1, which also ends the loop.
    while (fillers.empty() || (fillers.back() >= 0 && fillers.back() <= 1030)) {
        fillers.push_back(open("/dev/null", O_RDONLY));
    }

    {
        Pty pty;
        SerialPort port;
        ASSERT_EQ(port.OpenDevice(pty.device), OpenStatus::kOk);
        // 1024 is FD_SETSIZE in the C library: select cannot watch a descriptor from there on,
        // while poll can.
        EXPECT_GT(port.NativeHandle(), 1024);
        pty.WriteMaster("OK\r\n");
        EXPECT_EQ(ReadAvailable(port, 4), "OK\r\n");
    }
    for (const int fd : fillers) {
        if (fd >= 0) close(fd);
    }
    setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(SerialPort, WriteGivesUpAtItsDeadlineWhenTheLineIsHeldBack) {
    Pty pty;
    SerialPort port;
    ASSERT_EQ(port.OpenDevice(pty.device), OpenStatus::kOk);
    // Nobody reads the master, so the pseudo-terminal's buffers fill up.
    const std::string flood(1 << 20, 'x');
    const auto start = Clock::now();
    // The flood is 1,048,576 bytes, more than the buffers take, so the write has to wait for room
    // until its 300 ms are over.
    EXPECT_FALSE(port.WriteAll(flood, 300));
    EXPECT_GE(ElapsedMs(start), 290);
    EXPECT_LT(ElapsedMs(start), 1500);
}

TEST(SerialPort, AHungUpDeviceFailsReadsAndWritesAtOnce) {
    Pty pty;
    SerialPort port;
    ASSERT_EQ(port.OpenDevice(pty.device), OpenStatus::kOk);
    close(pty.slave);
    pty.slave = -1;
    // Closing the master hangs up the terminal that the port still has open.
    close(pty.master);
    pty.master = -1;
    std::uint8_t byte = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(port.ReadByte(byte));
    EXPECT_FALSE(port.WriteAll("SH?\r\n", 1000));
    // Half the write's own 1000 ms, so a write that waited out its deadline instead of failing
    // would be noticed.
    EXPECT_LT(ElapsedMs(start), 500);
}

}  // namespace
}  // namespace platform::serial
