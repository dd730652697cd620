// The module's version information as an ELF note, so that it can be read from the
// file without loading the module:  readelf -p .note.XVekK4.version libXVekK4.so
// The note's owner is "XVekK4", its type 1, and its description the entries
//   FileVersion=1.0.1.3  ProductVersion=1.0.1.3  FileDescription=...  ProductName=...
//   OLESelfRegister  Translation=0409 04B0
// each ended by NUL.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/VersionInfo.h"

namespace {

using resources::VersionInfo;

// Writes the text to `out`, or only counts its bytes when `out` is null.
class NoteText {
public:
    explicit constexpr NoteText(char* out) : out_(out) {}

    constexpr NoteText& Add(std::string_view text) {
        for (const char c : text)
            Put(c);
        return *this;
    }
    constexpr NoteText& AddNumber(unsigned value, int digits = 1, unsigned base = 10) {
        char reversed[8] = {};
        int count = 0;
        do {
            const unsigned digit = value % base;
            reversed[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
            value /= base;
        } while (value != 0 || count < digits);
        while (count > 0)
            Put(reversed[--count]);
        return *this;
    }
    constexpr NoteText& AddVersion(const std::array<std::uint16_t, 4>& version) {
        for (std::size_t i = 0; i < version.size(); ++i) {
            if (i > 0) Put('.');
            AddNumber(version[i]);
        }
        return *this;
    }
    constexpr NoteText& End() {
        Put('\0');
        return *this;
    }
    constexpr std::size_t size() const { return size_; }

private:
    constexpr void Put(char c) {
        if (out_) out_[size_] = c;
        ++size_;
    }

    char* out_;
    std::size_t size_ = 0;
};

constexpr std::size_t WriteNoteText(const VersionInfo& version, char* out) {
    NoteText text(out);
    text.Add("FileVersion=").AddVersion(version.fileVersion).End();
    text.Add("ProductVersion=").AddVersion(version.productVersion).End();
    text.Add("FileDescription=").Add(version.fileDescription).End();
    text.Add("ProductName=").Add(version.productName).End();
    if (version.selfRegistering) text.Add("OLESelfRegister").End();
    text.Add("Translation=").AddNumber(version.language, 4, 16).Add(" ");
    text.AddNumber(version.codePage, 4, 16).End();
    return text.size();
}

constexpr std::size_t kTextSize = WriteNoteText(resources::kModuleVersion, nullptr);
constexpr std::size_t kPaddedTextSize = (kTextSize + 3) / 4 * 4;

// The layout of an ELF note: sizes and type, then owner and description, each padded
// to four bytes.
struct VersionNote {
    std::uint32_t ownerSize;
    std::uint32_t descriptionSize;
    std::uint32_t type;
    std::array<char, 8> owner;
    std::array<char, kPaddedTextSize> description;
};

constexpr VersionNote MakeVersionNote() {
    VersionNote note{.ownerSize = 7,
                     .descriptionSize = static_cast<std::uint32_t>(kTextSize),
                     .type = 1,
                     .owner = {'X', 'V', 'e', 'k', 'K', '4', '\0', '\0'},
                     .description = {}};
    WriteNoteText(resources::kModuleVersion, note.description.data());
    return note;
}

[[gnu::section(".note.XVekK4.version"), gnu::used,
  gnu::aligned(4)]] constexpr VersionNote kVersionNote = MakeVersionNote();

}  // namespace
