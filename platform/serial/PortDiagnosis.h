// Why a serial port cannot be used, and who holds it, found without opening the
// device: opening a serial port can toggle its modem lines (DTR, RTS) and disturb a
// camera. k4ports lists these findings; the control names the cause after a failed
// connect.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform::serial {

// A process that has the device open, or holds a lock on it.
struct PortHolder {
    long processId = 0;
    std::string program;  // the process's command name, as the system reports it
    bool locks = false;   // holds a lock on the device, so that opening it fails
};

struct PortHolders {
    std::vector<PortHolder> processes;  // in the order found, each process once
    int unreadableProcesses = 0;        // processes whose descriptors we may not look at
};

// The processes that have `device` open (the same device, whatever name they opened
// it by) or hold a lock on it.
PortHolders FindPortHolders(const std::filesystem::path& device);

enum class PortProblem {
    kNoEntry,           // no COMn entry in the port directory, and no fallback
    kNoDevice,          // the device (or what the entry links to) does not exist
    kPermissionDenied,  // the user may not read and write the device
    kNotATerminal,      // the device is no terminal device
    kHeld,              // another process holds a lock on the device
    kNoneFound,         // present and not locked: the camera did not answer
};

struct PortDiagnosis {
    PortProblem problem = PortProblem::kNoneFound;
    std::filesystem::path device;  // what COMn resolves to; empty for kNoEntry
    std::string deviceGroup;       // the group that may use the device (kPermissionDenied)
    PortHolders holders;
};

// The first problem that stops COM<portNumber> from being used, as the platform sees
// it now.
PortDiagnosis DiagnosePort(int portNumber);

// One line for the operator that names the cause, for example
// "COM2 is held by k4tool (pid 4711)." The line may hold the bytes of a device name
// or a program name: escape it before showing it.
std::string DescribePortDiagnosis(int portNumber, const PortDiagnosis& diagnosis);

}  // namespace platform::serial
