// The one rule for the texts of the system, by kind, for every host to follow:
//
// - Camera texts (settings, identity texts, option texts, the user ID, messages) are
//   8-bit, one byte per character, as the camera and the settings files hold them.
//   A host that needs characters reads the bytes as Latin-1 (Python str, Qt
//   QString::fromLatin1/toLatin1), so that every byte round-trips and a character
//   beyond U+00FF is refused rather than changed.
// - File names are the platform's bytes, passed on unchanged: Python os.fsencode and
//   os.fsdecode, Qt QFile::encodeName and QFile::decodeName, k4ctl its argument's
//   bytes. So the same call names the same file from every host, and a name that is
//   not valid in the locale's encoding still opens.
//
// The interface description marks each text parameter with its kind, so that hosts
// can tell file names from camera texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::text {

enum class TextKind : std::uint8_t { kCameraText, kFileName };

// "text" or "file name".
constexpr std::string_view TextKindName(TextKind kind) noexcept {
    return kind == TextKind::kFileName ? "file name" : "text";
}

}  // namespace platform::text
