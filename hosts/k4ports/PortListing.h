// What COM1..COMn resolve to on this machine, found without opening any device:
// opening a serial port can toggle its modem lines (DTR, RTS) and disturb a camera.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/serial/PortDiagnosis.h"

namespace k4ports {

struct PortInfo {
    int number = 0;
    std::filesystem::path entry;   // COMn in the port directory; empty when there is none
    std::string linkTarget;        // what the entry links to, when it is a symbolic link
    std::filesystem::path device;  // what COMn opens; empty: nothing (VEKK4_PORTS set, no entry)
    bool deviceExists = false;
    bool isCharacterDevice = false;
    bool permissionDenied = false;  // we may not read and write the device
    platform::serial::PortHolders holders;
};

// COM<number> as the library would resolve it, and who holds its device.
PortInfo DescribePort(int number);

// One line a port, under a header line, for people. Each line is whole, and the
// control characters of names are escaped so that none reaches the terminal.
std::string FormatTable(const std::vector<PortInfo>& ports);

}  // namespace k4ports
