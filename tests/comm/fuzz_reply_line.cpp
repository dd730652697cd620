// libFuzzer harness of the reply-line reader and the query-answer parser, fed through
// the exchanges themselves over a line in virtual time: the input is what the camera
// sends, its first byte the spacing between bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comm/Exchange.h"
#include "comm/ReplyLine.h"
#include "tests/comm/FakeLink.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void FeedQuery(const std::string& reply, std::uint32_t spacingMs) {
    k4test::FakeLink link;
    link.OnWrite([&](k4test::FakeLink& l, const std::string&) { l.Arrive(reply, 1, spacingMs); });
    std::string value;
    const int result = vekk4::QueryValue(link, "SH?\r\n", value);
    Check(result == VEKK4_OK || result == VEKK4_MALFORMED_REPLY || result == VEKK4_NO_REPLY);
    if (result == VEKK4_OK) {
        Check(value.size() + 3 <= vekk4::kMaxReplyLineLength);  // "=", CR and LF around it
        (void)vekk4::ReplyNumber(value);
    }
}

void FeedSet(const std::string& reply, std::uint32_t spacingMs) {
    k4test::FakeLink link;
    link.OnWrite([&](k4test::FakeLink& l, const std::string&) { l.Arrive(reply, 1, spacingMs); });
    std::uint32_t lastComplete = 0;
    const int result = vekk4::SendSetCommand(link, lastComplete, "SH=5\r\n");
    Check(result == VEKK4_OK || result == VEKK4_NOT_ACKNOWLEDGED || result == VEKK4_NO_REPLY);
}

void FeedAssembler(const std::string& bytes) {
    vekk4::ReplyLineAssembler assembler;
    for (const char c : bytes) {
        const auto step = assembler.Push(static_cast<std::uint8_t>(c));
        Check(assembler.Line().size() <= vekk4::kMaxReplyLineLength);
        if (step == vekk4::ReplyLineAssembler::Step::kLineComplete) {
            std::string_view value;
            if (vekk4::ExtractQueryValue(assembler.Line(), value)) {
                Check(value.size() < assembler.Line().size());
            }
            assembler.Restart();
        } else if (step == vekk4::ReplyLineAssembler::Step::kOverflow) {
            assembler.Restart();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint32_t spacingMs = data[0] % 64;  // 0..63 ms between the camera's bytes
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    FeedAssembler(reply);
    FeedQuery(reply, spacingMs);
    FeedSet(reply, spacingMs);
    return 0;
}
