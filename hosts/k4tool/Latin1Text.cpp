/*
 * Converts between Qt's UTF-16 strings and Latin-1 bytes, testing before narrowing because
 * toLatin1 reports no failure.
 */
#include "hosts/k4tool/Latin1Text.h"

#include <algorithm>

namespace k4tool {

std::optional<std::string> ToLatin1(const QString& text) {
    // U+00E9 passes, U+20AC fails; surrogate halves, from U+D800 up, fail too.
    if (std::any_of(text.begin(), text.end(),
                    [](QChar character) { return character.unicode() > 0xFF; }))
        return std::nullopt;
    return text.toLatin1().toStdString();
}

std::string NotLatin1Reason(const QString& text) {
    // UTF-8, so the message can quote the refused character.
    std::string reason = text.toStdString();
    reason.insert(reason.begin(), '"');
    reason += "\" has a character beyond U+00FF, which the camera's 8-bit texts do not have";
    return reason;
}

QString FromLatin1(std::string_view text) {
    // Sized explicitly: a string_view need not be null-terminated.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace k4tool
