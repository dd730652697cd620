// The one exception type of the platform layer for file-system failures.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// A file operation that failed: what was attempted, on which path, and the reason.
// what() reads, for example:
//   cannot write "/data/camera.txt": No space left on device
class FileError : public std::system_error {
public:
    // `action` says what failed ("cannot write"); `errorNumber` is the errno value,
    // whose text is the reason.
    FileError(std::string_view action, const std::filesystem::path& path, int errorNumber);
    // A reason the system has no text for ("group or others may write to it"), with
    // `errorNumber` classifying it.
    FileError(std::string_view action, const std::filesystem::path& path, int errorNumber,
              std::string_view reason);

    const char* what() const noexcept override { return text_->c_str(); }
    // The path as the caller named it.
    const std::filesystem::path& path() const noexcept { return *path_; }
    // The errno value; code() carries it in the generic category.
    int errorNumber() const noexcept { return code().value(); }

private:
    // Shared so that copying the exception cannot throw.
    std::shared_ptr<const std::filesystem::path> path_;
    std::shared_ptr<const std::string> text_;
};

}  // namespace platform
