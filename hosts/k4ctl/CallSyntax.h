// The text of one k4ctl CALL, taken apart without knowing the control:
//   Name              get a property, or call a method with all its out-parameters present
//   Name=value        put a property; the value is everything after the first "=", as is
//   Name(arg, ...)    call a method
// An argument is a literal, either raw (up to "," or ")", blanks around it dropped) or in
// double quotes with the escapes \" and \\; or an out-parameter: "_" (present, starting
// as 0 or the empty text) or "_:literal" (present, starting with that value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace k4ctl {

// A CALL that cannot run: what is wrong and, when it is one place, where (1-based
// column of the CALL's text).
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message, std::optional<std::size_t> column = {})
        : std::runtime_error(message), column_(column) {}

    std::optional<std::size_t> column() const noexcept { return column_; }

private:
    std::optional<std::size_t> column_;
};

enum class CallForm : std::uint8_t { kName, kPut, kCall };

struct ArgumentText {
    bool isOut = false;                // "_" or "_:literal"
    std::optional<std::string> value;  // the literal; for "_" none
    bool quoted = false;               // the literal was in double quotes
    std::size_t column = 0;            // where the argument starts
    friend bool operator==(const ArgumentText&, const ArgumentText&) = default;
};

struct CallText {
    CallForm form = CallForm::kName;
    std::string name;
    std::size_t nameColumn = 0;
    std::string putValue;  // kPut only
    std::size_t putValueColumn = 0;
    std::vector<ArgumentText> arguments;  // kCall only
};

// Throws UsageError for text that is not a CALL.
CallText ParseCall(std::string_view call);

}  // namespace k4ctl
