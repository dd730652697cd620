#include "comm/PortTable.h"

#include <array>

#include "comm/VekK4Comm.h"
#include "platform/clock/Tick.h"

namespace vekk4 {
namespace {

std::array<PortSlot, kLastPort + 1> portTable;  // record 0 is never used
std::once_flag tableResetFlag;

void ResetTable() {
    for (PortSlot& slot : portTable) {
        slot.claimed = 0;
        slot.connected = 0;
        slot.lastCompleteTick = 0;
        slot.port.Close();
    }
}

// Takes the record back to free after a failed open.
void ReleaseSlot(PortSlot& slot) {
    {
        std::lock_guard guard(slot.lock);
        slot.port.Close();
    }
    slot.connected = 0;
    slot.claimed = 0;
}

}  // namespace

PortSlot* FindSlot(int portNumber) noexcept {
    if (portNumber < kFirstPort || portNumber > kLastPort) return nullptr;
    return &portTable[static_cast<std::size_t>(portNumber)];
}

bool SerialLinkIo::ReadByte(std::uint8_t& byte) {
    const bool read = port_.ReadByte(byte);
    if (trace_ != nullptr) {
        if (read) {
            received_.Add(byte);
        } else {
            received_.Flush();
        }
    }
    return read;
}

bool SerialLinkIo::Write(std::string_view bytes) {
    if (trace_ != nullptr) {
        received_.Flush();
        trace_->Sent(portNumber_, bytes);
    }
    return port_.WriteAll(bytes, kWriteTimeoutMs);
}

std::uint32_t SerialLinkIo::NowMs() {
    return platform::TickCountMs();
}

void SerialLinkIo::SleepMs(std::uint32_t durationMs) {
    platform::SleepMs(durationMs);
}

int OpenPort(int portNumber) {
    std::call_once(tableResetFlag, ResetTable);
    PortSlot* slot = FindSlot(portNumber);
    if (slot == nullptr) return kInvalidArgument;
    if (slot->connected || slot->claimed.exchange(1) != 0) return kNotConnected;

    platform::serial::OpenStatus status = platform::serial::OpenStatus::kCannotOpen;
    try {
        std::lock_guard guard(slot->lock);
        status = slot->port.Open(portNumber);
    } catch (...) {
        // Out of memory or a lock that cannot be taken: the record must not stay claimed.
        slot->claimed = 0;
        throw;
    }
    if (status != platform::serial::OpenStatus::kOk) {
        ReleaseSlot(*slot);
        return kCannotOpen;
    }
    slot->connected = 1;

    // The probe: a partial-scan query through the ordinary export, which takes the lock.
    int ignoredValue = 0;
    const int probe = VekK4GetCameraData(portNumber, VEKK4_CMD_PARTIAL_SCAN, &ignoredValue);
    if (probe != kOk) ReleaseSlot(*slot);
    return probe;
}

int ClosePort(int portNumber) {
    PortSlot* slot = FindSlot(portNumber);
    if (slot == nullptr || !slot->connected) return kNotConnected;
    // The lock makes a close that overlaps an exchange wait for it, instead of
    // letting the exchange write into a reused descriptor number.
    std::lock_guard guard(slot->lock);
    if (!slot->connected || !slot->port.IsOpen()) return kNotConnected;
    slot->port.Close();
    slot->connected = 0;
    slot->claimed = 0;
    return kOk;
}

}  // namespace vekk4
