/*
 * Takes the text of one CALL apart in a single pass from left to right. ParseCall builds a parser
 * for that text; Parse reads the name, lets the next character that is not a blank choose the
 * form, and for a method call hands over to the argument readers. They all advance the one shared
 * position pos_, so each reader starts where the one before it stopped. The result holds texts and
 * columns and converts no value. The first mistake throws a UsageError and ends the pass.
 */
#include "hosts/k4ctl/CallSyntax.h"

#include <utility>

namespace k4ctl {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// A recursive-descent reader over the CALL's text; every failure names its column.
class CallParser {
public:
    explicit CallParser(std::string_view text) : text_(text) {}

    CallText Parse() {
        SkipBlanks();
        if (AtEnd()) throw UsageError("empty CALL");
        CallText call;
        call.nameColumn = Column();
        call.name = ParseName();
        SkipBlanks();
        if (AtEnd()) {
            call.form = CallForm::kName;
        } else if (Peek() == '=') {
            call.form = CallForm::kPut;
            ++pos_;
            // The value starts right after the "=" and nothing is trimmed: "A = 5" puts " 5" with
            // its blank, and "A=" puts the empty text.
            call.putValueColumn = Column();
            call.putValue = std::string(text_.substr(pos_));
        } else if (Peek() == '(') {
            call.form = CallForm::kCall;
            ++pos_;
            call.arguments = ParseArguments();
            SkipBlanks();
            if (!AtEnd()) Fail("unexpected text after \")\"");
        } else {
            Fail("expected \"=\", \"(\" or the end after the name");
        }
        return call;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Does no range check, so a caller must have ruled out AtEnd() first. Parse does so before
    // ParseName, and ParseArgument before ParseLiteral.
    char Peek() const { return text_[pos_]; }
    std::size_t Column() const { return pos_ + 1; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(Peek()))
            ++pos_;
    }
    [[noreturn]] void Fail(const std::string& message) const { FailAt(message, pos_); }
    [[noreturn]] void FailAt(const std::string& message, std::size_t pos) const {
        throw UsageError(message, pos + 1);
    }

    std::string ParseName() {
        if (!IsNameStart(Peek())) Fail("expected a property or method name");
        const std::size_t start = pos_;
        while (!AtEnd() && IsNameChar(Peek()))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // After "(": the arguments up to and including ")".
    std::vector<ArgumentText> ParseArguments() {
        std::vector<ArgumentText> arguments;
        SkipBlanks();
        // "()" is settled here because ParseArgument refuses an empty argument; this is the one
        // place where ")" may come without one.
        if (!AtEnd() && Peek() == ')') {
            ++pos_;
            return arguments;
        }
        for (;;) {
            arguments.push_back(ParseArgument());
            SkipBlanks();
            if (AtEnd()) Fail("missing \")\"");
            const char separator = Peek();
            // The separator is stepped over before it is judged, hence pos_ - 1 in the failure
            // below: F("a"b) is refused at column 6, where the b stands.
            ++pos_;
            if (separator == ')') return arguments;
            if (separator != ',') FailAt("expected \",\" or \")\"", pos_ - 1);
        }
    }

    ArgumentText ParseArgument() {
        SkipBlanks();
        // Reached after a trailing comma too: "F(1," fails here for the missing ")", while "F(1,)"
        // fails below as an empty argument.
        if (AtEnd()) Fail("missing \")\"");
        if (Peek() == ',' || Peek() == ')') Fail("empty argument");
        ArgumentText argument;
        argument.column = Column();
        // Tested before the literal is read, so that what follows "_:" can itself be quoted. A
        // quoted "_:5" starts with the quote and stays an ordinary text.
        if (text_.substr(pos_).starts_with("_:")) {
            pos_ += 2;
            SkipBlanks();
            if (AtEnd() || Peek() == ',' || Peek() == ')') Fail("expected a value after \"_:\"");
            argument.isOut = true;
            Literal literal = ParseLiteral();
            argument.value = std::move(literal.text);
            argument.quoted = literal.quoted;
            return argument;
        }
        Literal literal = ParseLiteral();
        // Only a bare _ is an out-parameter. In double quotes it is the text "_", which is why the
        // literal carries its quoted flag this far. The value stays unset, which tells "_" from
        // "_:" with a literal.
        if (!literal.quoted && literal.text == "_") {
            argument.isOut = true;
        } else {
            argument.value = std::move(literal.text);
            argument.quoted = literal.quoted;
        }
        return argument;
    }

    struct Literal {
        std::string text;
        bool quoted;
    };

    Literal ParseLiteral() {
        if (Peek() == '"') return {ParseQuoted(), true};
        return {ParseRaw(), false};
    }

    std::string ParseQuoted() {
        const std::size_t start = pos_;
        ++pos_;
        std::string text;
        for (;;) {
            // Names the opening quote, since the end of the text would not show which quote was
            // left open.
            if (AtEnd()) FailAt("unterminated quoted text", start);
            const char c = Peek();
            ++pos_;
            if (c == '"') return text;
            if (c == '\\') {
                if (AtEnd() || (Peek() != '"' && Peek() != '\\')) {
                    FailAt("unknown escape: only \\\" and \\\\ are escapes in quoted text",
                           pos_ - 1);
                }
                text += Peek();
                ++pos_;
            } else {
                text += c;
            }
        }
    }

    // Up to "," or ")" or the end, without the blanks before it.
    std::string ParseRaw() {
        const std::size_t start = pos_;
        while (!AtEnd() && Peek() != ',' && Peek() != ')') {
            if (Peek() == '"') Fail("a quote inside unquoted text: quote the whole argument");
            ++pos_;
        }
        std::size_t end = pos_;
        // ParseArgument has already skipped the blanks in front, so only those at the end remain:
        // "F( a b )" gives "a b", with the inner blank kept.
        while (end > start && IsBlank(text_[end - 1]))
            --end;
        return std::string(text_.substr(start, end - start));
    }

    // A view, not a copy: the caller's text must live as long as the parser, which ParseCall
    // ensures by finishing within one expression.
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

CallText ParseCall(std::string_view call) {
    return CallParser(call).Parse();
}

}  // namespace k4ctl
