/*
 * Runs one set command or query over LinkIo: pending input is discarded, the line is written, and
 * the reply is collected byte by byte. SendSetCommand also keeps a distance from the last
 * completed set, whose tick the caller holds between calls. Neither exchange retries; the outcome
 * goes back as a result code.
 */
#include "comm/Exchange.h"

#include "comm/ReplyLine.h"

namespace vekk4 {
namespace {

// Pause after an empty read before polling again.
constexpr std::uint32_t kEmptyReadPauseMs = 1;

// A time-out has one code for both exchanges, while an overflow means not acknowledged for a set
// and malformed for a query.
int CodeForReadFailure(ReplyStatus status, int overflowCode) {
    return status == ReplyStatus::kTimeout ? VEKK4_NO_REPLY : overflowCode;
}

}  // namespace

void DrainInput(LinkIo& io) {
    const std::uint32_t start = io.NowMs();
    std::uint8_t discarded = 0;
    while (io.ReadByte(discarded)) {
        // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 it
        // gives 32 ms.
        if (io.NowMs() - start >= kDrainLimitMs) return;
    }
}

ReplyStatus ReadReplyLine(LinkIo& io, std::string& line, std::uint32_t timeoutMs) {
    ReplyLineAssembler assembler;
    const std::uint32_t firstStart = io.NowMs();
    std::uint32_t start = firstStart;
    for (;;) {
        const std::uint32_t now = io.NowMs();
        // An echo moves start but not firstStart, so echoes every 900 ms extend the wait only
        // until the check at 3000 ms.
        if (now - start >= timeoutMs || now - firstStart >= kEchoSkipLimitMs) {
            return ReplyStatus::kTimeout;
        }
        std::uint8_t byte = 0;
        if (!io.ReadByte(byte)) {
            io.SleepMs(kEmptyReadPauseMs);
            continue;
        }
        switch (assembler.Push(byte)) {
            case ReplyLineAssembler::Step::kNeedMore:
                break;
            case ReplyLineAssembler::Step::kEchoSkipped:
                start = io.NowMs();
                break;
            case ReplyLineAssembler::Step::kOverflow:
                return ReplyStatus::kOverflow;
            case ReplyLineAssembler::Step::kLineComplete:
                line.assign(assembler.Line());
                return ReplyStatus::kLine;
        }
    }
}

int SendSetCommand(LinkIo& io, std::uint32_t& lastCompleteTick, std::string_view commandLine) {
    DrainInput(io);
    for (std::uint32_t since = io.NowMs() - lastCompleteTick; since < kSetSpacingMs;
         since = io.NowMs() - lastCompleteTick) {
        // With 30 ms elapsed this sleeps 70 ms; the loop then measures again in case the sleep
        // ended early.
        io.SleepMs(kSetSpacingMs - since);
    }
    if (!io.Write(commandLine)) return VEKK4_NOT_ACKNOWLEDGED;

    std::string reply;
    ReplyStatus status = ReadReplyLine(io, reply);
    // Only one set echo is skipped, and the second read gets a fresh time-out. Another echo would
    // be judged as the acknowledgement.
    if (status == ReplyStatus::kLine && IsSetEcho(reply)) status = ReadReplyLine(io, reply);
    if (status != ReplyStatus::kLine) return CodeForReadFailure(status, VEKK4_NOT_ACKNOWLEDGED);
    if (!IsAcknowledgement(reply)) return VEKK4_NOT_ACKNOWLEDGED;
    lastCompleteTick = io.NowMs();
    return VEKK4_OK;
}

int QueryValue(LinkIo& io, std::string_view queryLine, std::string& valueText) {
    DrainInput(io);
    if (!io.Write(queryLine)) return VEKK4_NOT_ACKNOWLEDGED;
    std::string reply;
    const ReplyStatus status = ReadReplyLine(io, reply);
    if (status != ReplyStatus::kLine) return CodeForReadFailure(status, VEKK4_MALFORMED_REPLY);
    std::string_view value;
    if (!ExtractQueryValue(reply, value)) return VEKK4_MALFORMED_REPLY;
    // The view points into the local reply, so the text is copied out; on failure valueText keeps
    // its old content.
    valueText.assign(value);
    return VEKK4_OK;
}

}  // namespace vekk4
