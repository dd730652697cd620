/*
 * Builds the message of a file error from the action and the quoted path; std::system_error
 * appends the system's text for the error number.
 */
#include "platform/file/FileError.h"

#include <string>

namespace platform {
namespace {

std::string Describe(std::string_view action, const std::filesystem::path& path) {
    std::string text(action);
    text += " \"";
    text += path.string();
    text += '"';
    return text;
}

}  // namespace

FileError::FileError(std::string_view action, const std::filesystem::path& path, int errorNumber)
    : std::system_error(errorNumber, std::generic_category(), Describe(action, path)),
      path_(std::make_shared<const std::filesystem::path>(path)) {}

}  // namespace platform
