/*
 * Describes the faults that a simulated camera can show and shapes its answers accordingly. The
 * named constructors fill in a Fault; ParseFaultSpec makes a FaultRule from a text such as
 * "late:1200@SH=" by finding its kind in kFaultKinds, checking the value and calling that row's
 * `make`. FaultRule::Matches tells whether a rule concerns a line, and ShapeAnswer turns the
 * model's normal answer into the faulty one. Echo count, noise prefix and delay are just recorded
 * in the Fault; ShapeAnswer does not apply them.
 */
#include "sim/Fault.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "sim/CameraModel.h"

namespace k4sim {
namespace {

// Sets the answer alone; the other fields keep the defaults of Fault, and the constructors below
// override what they need.
Fault WithAnswer(Fault::Answer answer) {
    Fault fault;
    fault.answer = answer;
    return fault;
}

std::string_view WithoutCrLf(std::string_view line) {
    // The size test must come first: for a shorter line, size() - 2 would wrap around and substr
    // would throw.
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") line.remove_suffix(2);
    return line;
}

}  // namespace

Fault Fault::Silent() {
    Fault fault = WithAnswer(Answer::kNone);
    // `answer` governs the reply only, so the echo has to be switched off separately.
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
    // A host that reads line by line gets an empty line ahead of the real answer.
    return NoiseBefore("\r\n");
}

Fault Fault::RepeatedEchoes(int count) {
    // Zero is allowed and means no echo.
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

// True for the kinds whose answer ShapeAnswer derives from `normalAnswer`; the others ignore it.
// Keep the two methods in step when a kind is added.
bool Fault::ActsOnLine() const {
    return answer == Answer::kNormal || answer == Answer::kWithoutEquals ||
           answer == Answer::kOverlong;
}

// `normalAnswer` is empty when the model gives no reply. The kinds that derive from it then stay
// silent too, while kRefusal and kExactBytes answer regardless.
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
            // Removes each '=', also those within a value: "SH=5" becomes "SH5", "UD=a=b" becomes
            // "UDab". A COMPLETE or ERROR reply has none and passes unchanged.
            if (normalAnswer) std::erase(*normalAnswer, '=');
            return normalAnswer;
        case Answer::kOverlong: {
            if (!normalAnswer) return std::nullopt;
            std::string line(WithoutCrLf(*normalAnswer));
            // Pads but never cuts. With length 120, "SH=5" gets 116 '#' characters; a line already
            // that long stays as it is. The CR LF is taken off before and put back after, so it
            // does not count.
            if (line.size() < overlongLength) line.resize(overlongLength, '#');
            return line + "\r\n";
        }
    }
    return normalAnswer;
}

namespace {

// How the VALUE of a fault kind is written.
enum class ValueForm { kNone, kNumber, kOptionalNumber, kText };

// One row per kind that a spec can name. ParseFaultSpec checks the value against `form` and
// `range` before it calls `make`, which gets the number or the unescaped text and ignores the one
// it does not need.
struct FaultKind {
    std::string_view name;
    ValueForm form;
    FaultValueRange range;  // of a number
    int defaultValue;       // of kOptionalNumber
    std::string_view spec;
    std::string_view help;
    FaultRule (*make)(int number, std::string text);
};

// The range of a kind that takes no number.
constexpr FaultValueRange kNoNumber{0, 0};

// `match` is left empty here; ParseFaultSpec fills it in from the part after '@'.
FaultRule Always(Fault fault) {
    return FaultRule{"", std::move(fault), FaultRule::kUntilCleared, 0};
}

// Parsing, the list of names in error messages and the help all read this table, in this order, so
// a new kind needs just a row here.
constexpr FaultKind kFaultKinds[] = {
    {"silent", ValueForm::kNone, kNoNumber, 0, "silent", "neither echo nor answer",
     [](int, std::string) { return Always(Fault::Silent()); }},
    {"refuse", ValueForm::kNone, kNoNumber, 0, "refuse",
     "answer ERROR instead of acting on the command",
     [](int, std::string) { return Always(Fault::Refuse()); }},
    {"malformed", ValueForm::kNone, kNoNumber, 0, "malformed",
     "answer without the \"=\" (SH5 instead of SH=5)",
     [](int, std::string) { return Always(Fault::WithoutEquals()); }},
    {"reply", ValueForm::kText, kNoNumber, 0, "reply:TEXT",
     "answer TEXT, exactly, instead of acting on the command (its line end as \\r\\n)",
     [](int, std::string text) { return Always(Fault::Reply(std::move(text))); }},
    {"overlong", ValueForm::kOptionalNumber, kOverlongLengthRange, 120, "overlong[:N]",
     "pad the answer with '#' to N bytes before its CR LF (default 120; a host's line "
     "holds 99)",
     [](int length, std::string) {
         return Always(Fault::OverlongLine(static_cast<std::size_t>(length)));
     }},
    {"noise", ValueForm::kText, kNoNumber, 0, "noise:TEXT", "send TEXT right before each answer",
     [](int, std::string text) { return Always(Fault::NoiseBefore(std::move(text))); }},
    {"echoes", ValueForm::kNumber, kEchoCountRange, 0, "echoes:N",
     "send the command line back N times before the answer",
     [](int count, std::string) { return Always(Fault::RepeatedEchoes(count)); }},
    {"late", ValueForm::kNumber, kLateByMsRange, 0, "late:MS",
     "answer MS milliseconds late (a host waits 1000 ms for a line: late:1200)",
     [](int ms, std::string) { return Always(Fault::LateReply(std::chrono::milliseconds(ms))); }},
    {"hang-up-after", ValueForm::kNumber, kHangUpAfterRange, 0, "hang-up-after:N",
     "answer N command lines, then hang up the line instead of answering the next",
     [](int count, std::string) {
         // Unlike the rules from Always, this one is limited to a single hang-up:
         // "hang-up-after:3" gives 1 and 3 where Always gives kUntilCleared and 0.
         return FaultRule{"", Fault::HangUp(), 1, count};
     }},
};

// Quotes the spec as it was given, before any splitting. As it does not return, the code after a
// failed check may rely on that check, as when it dereferences `value` or `kind`.
[[noreturn]] void Refuse(std::string_view spec, const std::string& why) {
    throw std::invalid_argument("fault \"" + std::string(spec) + "\": " + why);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// TEXT with its escapes replaced by the bytes they stand for.
std::string Unescape(std::string_view spec, std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        // A backslash at the very end yields '\0', which no case takes, so it is refused like an
        // unknown escape.
        const char escape = i + 1 < text.size() ? text[++i] : '\0';
        switch (escape) {
            case 'r':
                bytes += '\r';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 't':
                bytes += '\t';
                break;
            case '\\':
                bytes += '\\';
                break;
            case 'x': {
                // A missing digit counts as -1, the same as a wrong one, so "\x4" at the end of
                // the text is refused without reading past it.
                const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
                const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
                if (high < 0 || low < 0) Refuse(spec, "\\x takes two hexadecimal digits");
                // "\x0d" gives 0 * 16 + 13 = 13, a carriage return.
                bytes += static_cast<char>(high * 16 + low);
                // `i` stands on the 'x'; this moves it to the second digit, and the loop steps
                // past that.
                i += 2;
                break;
            }
            default:
                Refuse(spec, "unknown escape (\\r, \\n, \\t, \\\\, \\xHH)");
        }
    }
    return bytes;
}

std::string KindNames() {
    std::string names;
    for (const FaultKind& kind : kFaultKinds) {
        if (!names.empty()) names += ", ";
        names += kind.name;
    }
    return names;
}

}  // namespace

FaultRule ParseFaultSpec(std::string_view spec) {
    std::string_view body = spec;
    std::string_view lines;
    // The last '@' separates LINES, so "reply:a@b@SH?" has the text "a@b". Without LINES, an '@'
    // in the text must be written \x40, or what follows it would be taken for LINES.
    if (const auto at = body.rfind('@'); at != std::string_view::npos) {
        lines = body.substr(at + 1);
        body = body.substr(0, at);
        if (lines.empty()) Refuse(spec, "no LINES after \"@\"");
    }
    // The first colon ends the name, so further ones belong to the value: "noise:a:b" sends "a:b".
    const auto colon = body.find(':');
    const std::string_view name = body.substr(0, colon);
    const std::optional<std::string_view> value =
        colon == std::string_view::npos ? std::nullopt : std::optional(body.substr(colon + 1));
    const auto kind = std::find_if(std::begin(kFaultKinds), std::end(kFaultKinds),
                                   [name](const FaultKind& k) { return k.name == name; });
    if (kind == std::end(kFaultKinds)) Refuse(spec, "not one of " + KindNames());

    // Kept when kOptionalNumber comes without a value: "overlong" pads to 120 bytes. "overlong:"
    // has a value, an empty one, and is refused as no number.
    int number = kind->defaultValue;
    std::string text;
    if (kind->form == ValueForm::kNone && value) {
        Refuse(spec, std::string(kind->name) + " takes no value");
    }
    if ((kind->form == ValueForm::kNumber || kind->form == ValueForm::kText) && !value) {
        Refuse(spec, "written " + std::string(kind->spec));
    }
    if (value && (kind->form == ValueForm::kNumber || kind->form == ValueForm::kOptionalNumber)) {
        const std::optional<int> parsed = ParseDecimal(*value);
        if (!parsed || !kind->range.Contains(*parsed)) {
            Refuse(spec, std::string(kind->name) + " takes " + std::to_string(kind->range.min) +
                             ".." + std::to_string(kind->range.max));
        }
        number = *parsed;
    }
    // `value` is set here, as a text kind without one was refused above. An empty text, as in
    // "reply:", is accepted.
    if (kind->form == ValueForm::kText) text = Unescape(spec, *value);
    FaultRule rule = kind->make(number, std::move(text));
    // Set after `make`, which leaves it empty; without '@' it stays empty and the rule matches
    // every line. LINES are taken literally, without escapes.
    rule.match = std::string(lines);
    return rule;
}

std::vector<FaultKindHelp> FaultKindsHelp() {
    std::vector<FaultKindHelp> help;
    for (const FaultKind& kind : kFaultKinds)
        help.push_back({kind.spec, kind.help});
    return help;
}

bool FaultRule::Matches(std::string_view line) const {
    // Must come first, as back() needs a character.
    if (match.empty()) return true;
    // A match ending in '=' covers each set of that command: "SH=" takes "SH=3" and "SH=12" but
    // not "SH?". Others, such as "SH=3" or "SH?", must equal the whole line.
    if (match.back() == '=') return line.starts_with(match);
    return line == match;
}

}  // namespace k4sim
