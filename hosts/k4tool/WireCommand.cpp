/*
 * Turns one typed line into a command and, in a second step, into an exchange with the camera.
 * ParseWireCommand checks the line's form, finds the command code and returns either a filled
 * WireCommand or a sentence for the operator, without touching the port. SendWireCommand then
 * picks the library call by the command's kind and returns the reply or the failure as text. Both
 * steps use kTextCommands: the parser takes a code from it, the sender finds the read function by
 * that code.
 */
#include "hosts/k4tool/WireCommand.h"

#include <cctype>
#include <charconv>

#include "comm/VekK4Comm.h"

namespace k4tool {
namespace {

using Kind = WireCommand::Kind;

// The text reads and the user ID set, which have exports of their own.
struct TextCommand {
    // Upper case, because the parser compares it with the mnemonic it has already raised.
    const char* mnemonic;
    int code;
    int (*read)(int port, char* text) noexcept;
};
constexpr TextCommand kTextCommands[] = {
    {"ID", VEKK4_CMD_CAMERA_ID, VekK4GetCameraID},
    {"MD", VEKK4_CMD_MODEL_NAME, VekK4GetModelName},
    {"UD", VEKK4_CMD_USER_ID, VekK4GetUserID},
};

// The first code with this mnemonic that `accepts` takes, or -1.
int FindCode(std::string_view mnemonic, int (*accepts)(int)) {
    // A code that has the mnemonic but is refused by `accepts` does not end the search; a later
    // code may still match.
    for (int code = 0; code < VEKK4_CMD_COUNT; ++code) {
        if (mnemonic == VekK4CommandMnemonic(code) && accepts(code)) return code;
    }
    return -1;
}

// Lets the parser tell an unknown command from a known one used in the wrong direction.
bool IsKnownMnemonic(std::string_view mnemonic) {
    for (int code = 0; code < VEKK4_CMD_COUNT; ++code) {
        if (mnemonic == VekK4CommandMnemonic(code)) return true;
    }
    return false;
}

// The result is a view into the caller's text. The casts matter because std::isspace is undefined
// for negative char values, which Latin-1 letters can be.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::variant<WireCommand, std::string> ParseWireCommand(std::string_view line) {
    line = Trimmed(line);
    // The size test comes first so that line[2] exists. "SH ?" fails here, as its third character
    // is a space.
    if (line.size() < 3 || (line[2] != '?' && line[2] != '='))
        return std::string("not a command line: type XX? or XX=value, e.g. SH? or SU=100");
    std::string mnemonic(line.substr(0, 2));
    for (char& c : mnemonic)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!IsKnownMnemonic(mnemonic)) return "the camera has no command " + mnemonic;
    const std::string_view argument = line.substr(3);
    if (line[2] == '?') {
        if (!argument.empty()) return std::string("nothing may follow the '?'");
        for (const TextCommand& text : kTextCommands) {
            if (mnemonic == text.mnemonic) return WireCommand{Kind::kTextQuery, text.code, 0, {}};
        }
        const int code = FindCode(mnemonic, VekK4IsNumericQuery);
        if (code < 0) return mnemonic + " cannot be queried";
        return WireCommand{Kind::kNumericQuery, code, 0, {}};
    }
    // Taken before the numeric sets because the value is text: "UD=12" sends the characters 12.
    if (mnemonic == "UD") {
        if (!VekK4IsSendableUserId(argument.data(), argument.size()))
            return std::string("a user ID has at most 18 printable characters");
        return WireCommand{Kind::kUserIdSet, VEKK4_CMD_USER_ID, 0, std::string(argument)};
    }
    const int code = FindCode(mnemonic, VekK4IsNumericSet);
    if (code < 0) return mnemonic + " cannot be set";
    int value = 0;
    const auto [end, error] =
        std::from_chars(argument.data(), argument.data() + argument.size(), value);
    // The end check refuses "12a", where parsing stops at the a; a number too large for int sets
    // the error. "SU= 100" and "SU=+100" fail too, since from_chars skips neither blanks nor a
    // plus.
    if (argument.empty() || error != std::errc() || end != argument.data() + argument.size())
        return mnemonic + " takes a whole number";
    return WireCommand{Kind::kNumericSet, code, value, {}};
}

std::string SendWireCommand(const WireCommand& command, int port) {
    // Stays the result if no text entry has the command's code.
    int result = VEKK4_INVALID_ARGUMENT;
    std::string answer;
    switch (command.kind) {
        case Kind::kNumericQuery: {
            int value = 0;
            result = VekK4GetCameraData(port, command.code, &value);
            answer = std::to_string(value);
            break;
        }
        case Kind::kNumericSet:
            result = VekK4SendCameraData(port, command.code, command.value);
            answer = "COMPLETE";
            break;
        case Kind::kTextQuery: {
            // Zeroed, so that the text is terminated even when nothing is read into it.
            char text[VEKK4_USER_ID_TEXT_SIZE] = {};
            for (const TextCommand& entry : kTextCommands) {
                if (entry.code == command.code) result = entry.read(port, text);
            }
            answer = text;
            break;
        }
        case Kind::kUserIdSet:
            result = VekK4SetUserID(port, command.text.c_str());
            answer = "COMPLETE";
            break;
    }
    // The answer prepared above counts only on success; otherwise it is dropped for the code and
    // its meaning.
    if (result == VEKK4_OK) return answer;
    return std::to_string(result) + ": " + std::string(ResultCodeText(result));
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view ResultCodeText(int result) {
    switch (result) {
        case VEKK4_OK:
            return "success";
        case VEKK4_INVALID_ARGUMENT:
            return "invalid argument";
        case VEKK4_CANNOT_OPEN:
            return "the port cannot be opened";
        case VEKK4_NOT_ACKNOWLEDGED:
            return "not written, or not acknowledged with COMPLETE";
        case VEKK4_MALFORMED_REPLY:
            return "malformed reply";
        case VEKK4_NOT_CONNECTED:
            return "the port is not open (the camera is off line)";
        case VEKK4_NO_REPLY:
            return "no reply line within 1000 ms";
        default:
            return "unknown result";
    }
}

}  // namespace k4tool
