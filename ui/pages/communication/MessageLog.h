// The Communication page's log of exchanged commands ("Control Tool Messages"), as
// the page shows it: the newest exchange on top, each exchange's own lines in their
// own order with their own CR LF ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

class MessageLog {
public:
    // A log longer than this when a new exchange arrives is emptied first; the log is
    // never trimmed line by line.
    static constexpr std::size_t kLimit = 10000;

    // Puts one exchange's text, unchanged, in front of the log.
    void Add(std::string_view text);
    // After a failed operation: for status -6 (camera not on line) puts the line
    // "Operation failed. The Camera is offline ******" with CR LF in front, without
    // applying the limit. Every other status adds nothing: the exchange's own lines
    // are the report. Returns whether a line was added.
    bool ReportFailure(int status);
    void Clear() noexcept { text_.clear(); }

    const std::string& text() const noexcept { return text_; }
    bool empty() const noexcept { return text_.empty(); }

private:
    std::string text_;
};

}  // namespace ui
