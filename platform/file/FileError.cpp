#include "platform/file/FileError.h"

#include <string>

namespace platform {
namespace {

std::string Describe(std::string_view action, const std::filesystem::path& path,
                     std::string_view reason) {
    std::string text(action);
    text += " \"";
    // A NUL byte would end what() early; the path itself keeps it. UTF-8 on Windows;
    // the bytes as they stand elsewhere.
    for (const char8_t c : path.u8string()) {
        if (c == u8'\0') {
            text += "\\0";
        } else {
            text += static_cast<char>(c);
        }
    }
    text += "\": ";
    text += reason;
    return text;
}

}  // namespace

FileError::FileError(std::string_view action, const std::filesystem::path& path, int errorNumber)
    : FileError(action, path, errorNumber, std::generic_category().message(errorNumber)) {}

FileError::FileError(std::string_view action, const std::filesystem::path& path, int errorNumber,
                     std::string_view reason)
    : std::system_error(errorNumber, std::generic_category()),
      path_(std::make_shared<const std::filesystem::path>(path)),
      text_(std::make_shared<const std::string>(Describe(action, path, reason))) {}

}  // namespace platform
