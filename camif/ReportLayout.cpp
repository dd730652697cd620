/*
 * Builds the report in memory as padded, comma-separated rows. The constructor gives each
 * parameter row its label cell, later calls append value cells to those rows, and Text() joins the
 * identity rows, a header row and the parameter rows. A cell carries no column number, so columns
 * line up only if cells are added column by column.
 */
#include "camif/ReportLayout.h"

namespace camif::report {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kSeparator = ',';

constexpr bool ReadsEveryRowOnce() {
    std::array<int, kParameterRowCount> reads{};
    for (const std::size_t row : kReadOrder) {
        // Checked before counting, so an out-of-range position yields false instead of indexing
        // past the array.
        if (row >= kParameterRowCount) return false;
        ++reads[row];
    }
    for (const int count : reads) {
        if (count != 1) return false;
    }
    return true;
}
static_assert(ReadsEveryRowOnce(), "a column reads every parameter exactly once");

void AppendCell(std::string& row, std::string_view text) {
    row += text;
    // The condition keeps the unsigned subtraction from wrapping: a 10-character text gets 13
    // blanks, a 30-character one none.
    if (text.size() < kCellWidth) row.append(kCellWidth - text.size(), ' ');
}

}  // namespace

std::string FormatCell(std::string_view text) {
    std::string cell;
    AppendCell(cell, text);
    return cell;
}

std::string ValueText(const OptionTable* options, int value) {
    if (options == nullptr) return std::to_string(value);
    if (options->Contains(value)) return std::string(options->TextAt(value));
    // Appended rather than concatenated: GCC 12's -Wrestrict misreads "?" + to_string().
    std::string text = "?";
    text += std::to_string(value);
    return text;
}

ReportText::ReportText() {
    for (std::size_t row = 0; row < kParameterRowCount; ++row) {
        AppendCell(parameterRows_[row], kParameterRows[row].label);
    }
}

void ReportText::AddIdentityRow(std::string_view label, std::string_view valueText) {
    AppendCell(identityRows_, label);
    identityRows_ += kSeparator;
    AppendCell(identityRows_, valueText);
    identityRows_ += kLineEnd;
}

void ReportText::AddParameterCell(std::size_t row, std::string_view valueText) {
    // at() throws std::out_of_range for a row of 19 or more, before any text changes.
    std::string& cells = parameterRows_.at(row);
    cells += kSeparator;
    AppendCell(cells, valueText);
}

std::string ReportText::Text() const {
    std::string text = identityRows_;
    // A blank cell stands above the labels, so the headers start over the first value column.
    AppendCell(text, "");
    for (const std::string_view header : kColumnHeaders) {
        text += kSeparator;
        AppendCell(text, header);
    }
    text += kLineEnd;
    for (const std::string& row : parameterRows_) {
        text += row;
        text += kLineEnd;
    }
    return text;
}

}  // namespace camif::report
