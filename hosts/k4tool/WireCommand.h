// One command line typed by the operator ("SH?", "SU=100", "UD=Line 3"), parsed
// against the camera's command table and sent through the library's export for it,
// so that it takes the same exchange (lock, drain, spacing, time-outs) as every
// other. Qt-free.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace k4tool {

struct WireCommand {
    enum class Kind { kNumericQuery, kNumericSet, kTextQuery, kUserIdSet };
    Kind kind = Kind::kNumericQuery;
    int code = 0;  // CameraCommand
    int value = 0;
    std::string text;  // kUserIdSet
};

// The command, or the reason why the line is none.
std::variant<WireCommand, std::string> ParseWireCommand(std::string_view line);

// Sends the command on COM<port> and says what came of it: "5", "COMPLETE", "K4-0042",
// or the result code with its meaning ("-7: no reply line within 1000 ms").
std::string SendWireCommand(const WireCommand& command, int port);

// The meaning of a result code of the library.
std::string_view ResultCodeText(int result);

}  // namespace k4tool
