#include "sim/Fault.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "sim/CameraModel.h"

namespace k4sim {
namespace {

Fault WithAnswer(Fault::Answer answer) {
    Fault fault;
    fault.answer = answer;
    return fault;
}

std::string_view WithoutCrLf(std::string_view line) {
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") line.remove_suffix(2);
    return line;
}

}  // namespace

Fault Fault::Silent() {
    Fault fault = WithAnswer(Answer::kNone);
    fault.echoCount = 0;
    return fault;
}

Fault Fault::Refuse() {
    return WithAnswer(Answer::kRefusal);
}

Fault Fault::Reply(std::string exactBytes) {
    Fault fault = WithAnswer(Answer::kExactBytes);
    fault.bytes = std::move(exactBytes);
    return fault;
}

Fault Fault::WithoutEquals() {
    return WithAnswer(Answer::kWithoutEquals);
}

Fault Fault::OverlongLine(std::size_t bytesBeforeCrLf) {
    Fault fault = WithAnswer(Answer::kOverlong);
    fault.overlongLength = bytesBeforeCrLf;
    return fault;
}

Fault Fault::NoiseBefore(std::string noise) {
    Fault fault;
    fault.prefix = std::move(noise);
    return fault;
}

Fault Fault::LoneCrLfBefore() {
    return NoiseBefore("\r\n");
}

Fault Fault::RepeatedEchoes(int count) {
    if (count < 0) throw std::invalid_argument("a negative echo count");
    Fault fault;
    fault.echoCount = count;
    return fault;
}

Fault Fault::LateReply(std::chrono::milliseconds lateBy) {
    Fault fault;
    fault.lateBy = lateBy;
    return fault;
}

Fault Fault::HangUp() {
    Fault fault = WithAnswer(Answer::kHangUp);
    fault.echoCount = 0;
    return fault;
}

bool Fault::ActsOnLine() const {
    return answer == Answer::kNormal || answer == Answer::kWithoutEquals ||
           answer == Answer::kOverlong;
}

std::optional<std::string> Fault::ShapeAnswer(std::optional<std::string> normalAnswer) const {
    switch (answer) {
        case Answer::kNormal:
            return normalAnswer;
        case Answer::kNone:
        case Answer::kHangUp:
            return std::nullopt;
        case Answer::kRefusal:
            return std::string(kRefusalReply);
        case Answer::kExactBytes:
            return bytes;
        case Answer::kWithoutEquals:
            if (normalAnswer) std::erase(*normalAnswer, '=');
            return normalAnswer;
        case Answer::kOverlong: {
            if (!normalAnswer) return std::nullopt;
            std::string line(WithoutCrLf(*normalAnswer));
            if (line.size() < overlongLength) line.resize(overlongLength, '#');
            return line + "\r\n";
        }
    }
    return normalAnswer;
}

bool FaultRule::Matches(std::string_view line) const {
    if (match.empty()) return true;
    if (match.back() == '=') return line.starts_with(match);
    return line == match;
}

}  // namespace k4sim
