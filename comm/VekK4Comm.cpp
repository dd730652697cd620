// The eight exports. Each one is noexcept at the C boundary: nothing escapes
// into a C caller, and a failure that is not a protocol outcome (no memory, a
// lock that cannot be taken) ends the call with -4, the exchange not carried out.
#include "comm/VekK4Comm.h"

#include <climits>
#include <cstring>
#include <string>

#include "comm/Exchange.h"
#include "comm/PortTable.h"
#include "comm/ReplyLine.h"

namespace vekk4 {
namespace {

// Longest value texts that fit the callers' buffers with their terminator.
constexpr std::size_t kMaxNumberText = 15;
constexpr std::size_t kMaxIdentityText = 11;  // camera ID, model name
constexpr std::size_t kMaxUserIdRead = 19;
constexpr std::size_t kMaxUserIdWrite = 18;
// A set line is formatted into 16 bytes: "XX=" + 10 characters + CR LF + terminator.
constexpr int kMinSetValue = -999999999;

template <typename Operation>
int Guarded(Operation&& operation) noexcept {
    try {
        return operation();
    } catch (...) {
        return kNotAcknowledged;
    }
}

// Runs one exchange on an open port under its lock. The not-connected test comes
// first, before the lock, as for every export, and again under it: a close that held
// the lock meanwhile has ended the connection.
template <typename Exchange>
int WithOpenPort(int portNumber, Exchange&& exchange) noexcept {
    return Guarded([&] {
        PortSlot* slot = FindSlot(portNumber);
        if (slot == nullptr || !slot->connected) return kNotConnected;
        std::lock_guard guard(slot->lock);
        if (!slot->connected) return kNotConnected;
        SerialLinkIo io(slot->port, portNumber);
        return exchange(*slot, io);
    });
}

std::string QueryLine(int code) {
    return std::string(VekK4CommandMnemonic(code)) + "?\r\n";
}

// A control character in a user ID would let it carry a second command line.
bool IsWritableUserId(std::string_view text) {
    if (text.size() > kMaxUserIdWrite) return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

int QueryText(int portNumber, int code, char* text, std::size_t maxLength) noexcept {
    return WithOpenPort(portNumber, [&](PortSlot&, LinkIo& io) {
        if (text == nullptr) return kInvalidArgument;
        std::string value;
        const int result = QueryValue(io, QueryLine(code), value);
        if (result != kOk) return result;
        if (value.size() > maxLength) return kMalformedReply;
        std::memcpy(text, value.data(), value.size());
        text[value.size()] = '\0';
        return kOk;
    });
}

}  // namespace
}  // namespace vekk4

using namespace vekk4;

extern "C" {

int VekK4InitComm(int port) noexcept {
    return Guarded([&] { return OpenPort(port); });
}

int VekK4ExitComm(int port) noexcept {
    return Guarded([&] { return ClosePort(port); });
}

int VekK4GetCameraData(int port, int code, int* value) noexcept {
    return WithOpenPort(port, [&](PortSlot&, LinkIo& io) {
        if (!VekK4IsNumericQuery(code) || value == nullptr) return kInvalidArgument;
        std::string text;
        const int result = QueryValue(io, QueryLine(code), text);
        if (result != kOk) return result;
        if (text.size() > kMaxNumberText) return kMalformedReply;
        *value = ParseDecimal(text);
        return kOk;
    });
}

int VekK4SendCameraData(int port, int code, int value) noexcept {
    return WithOpenPort(port, [&](PortSlot& slot, LinkIo& io) {
        if (!VekK4IsNumericSet(code) || value < kMinSetValue) return kInvalidArgument;
        const std::string line =
            std::string(VekK4CommandMnemonic(code)) + "=" + std::to_string(value) + "\r\n";
        return SendSetCommand(io, slot.lastCompleteTick, line);
    });
}

int VekK4GetCameraID(int port, char* text) noexcept {
    return QueryText(port, VEKK4_CMD_CAMERA_ID, text, kMaxIdentityText);
}

int VekK4GetModelName(int port, char* text) noexcept {
    return QueryText(port, VEKK4_CMD_MODEL_NAME, text, kMaxIdentityText);
}

int VekK4GetUserID(int port, char* text) noexcept {
    return QueryText(port, VEKK4_CMD_USER_ID, text, kMaxUserIdRead);
}

int VekK4SetUserID(int port, const char* text) noexcept {
    return WithOpenPort(port, [&](PortSlot& slot, LinkIo& io) {
        if (text == nullptr || !IsWritableUserId(text)) return kInvalidArgument;
        return SendSetCommand(io, slot.lastCompleteTick, std::string("UD=") + text + "\r\n");
    });
}

}  // extern "C"
