/*
 * Keeps the log as one string and inserts each new text at the front.
 */
#include "ui/pages/communication/MessageLog.h"

#include "resources/StringTable.h"

namespace ui {

namespace {
constexpr int kNotOnline = -6;
}  // namespace

void MessageLog::Add(std::string_view text) {
    // Tested before the insert, so at exactly 10000 characters the old text stays.
    if (text_.size() > kLimit) text_.clear();
    text_.insert(0, text);
}

bool MessageLog::ReportFailure(int status) {
    if (status != kNotOnline) return false;
    text_.insert(0, resources::LoadString(resources::StringId::kOperationFailedOffline));
    return true;
}

}  // namespace ui
