// What COM1..COMn resolve to on this machine, found without opening any device:
// opening a serial port can toggle its modem lines (DTR, RTS) and disturb a camera.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace k4ports {

// A process that has the device open, or holds a lock on it.
struct Holder {
    pid_t pid = 0;
    std::string command;  // its /proc/<pid>/comm
};

struct PortInfo {
    int number = 0;
    std::filesystem::path entry;   // COMn in the port directory; empty when there is none
    std::string linkTarget;        // what the entry links to, when it is a symbolic link
    std::filesystem::path device;  // what COMn opens; empty: nothing (VEKK4_PORTS set, no entry)
    bool deviceExists = false;
    bool isCharacterDevice = false;
    std::vector<Holder> holders;
    int unreadableProcesses = 0;  // processes whose descriptors we may not look at
};

// COM<number> as the library would resolve it, and who holds its device.
PortInfo DescribePort(int number);

// One line a port, under a header line, for people.
std::string FormatTable(const std::vector<PortInfo>& ports);

}  // namespace k4ports
