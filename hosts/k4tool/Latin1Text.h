// The operator's texts as the camera's 8-bit texts (Latin-1) and back, for every k4tool
// panel alike: a character beyond U+00FF is refused rather than sent as '?'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace k4tool {

// `text` as Latin-1 bytes; none when it has a character beyond U+00FF.
std::optional<std::string> ToLatin1(const QString& text);

// Why `text` has no Latin-1 form, for the message that refuses it.
std::string NotLatin1Reason(const QString& text);

// The camera's 8-bit text as the operator sees it.
QString FromLatin1(std::string_view text);

}  // namespace k4tool
