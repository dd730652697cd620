// The string table of the XVekK4 module: every text that the control shows or hands
// to its host, by number. Numbers below 40000 are those of the original module, which
// hosts and documents may quote; the texts that had no number of their own take one
// from 41000 on.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace resources {

enum class StringId : std::uint16_t {
    // Type names of the module's classes.
    kControlTypeName = 1,
    kPropertyPageTypeName = 203,
    kSecondPropertyPageTypeName = 206,
    // The toolbar's commands: the button's tooltip, a line feed, its short name.
    kCameraControlCommand = 32771,
    kCommunicationCommand = 32784,
    kAboutCommand = 32785,
    // Errors of the file methods.
    kErrorWritingToFile = 32805,
    kNotAValidIniFile = 32807,  // %s: the file name as the caller gave it
    // Errors of properties and methods.
    kInvalidInputParameter = 41001,
    kInvalidInputParameterNull = 41002,
    kOnlyCom1To16 = 41003,
    kCameraNotFound = 41004,  // %d: the port number
    kUnknownCommand = 41005,
    kNotImplemented = 41006,
    // The port search and its progress window.
    kProgressTitle = 41101,
    kCheckingComPort = 41102,  // %d: the port number
    kUseCameraFound = 41103,   // %d: the port number
    kNoCameraFound = 41104,
};

struct StringEntry {
    StringId id;
    std::string_view text;
};

// Every entry, in ascending order of its number.
std::span<const StringEntry> StringTable() noexcept;

// The text of an entry. Every StringId has one (the table's test checks it).
std::string_view LoadString(StringId id);

// The text of an entry with its one placeholder ("%d" or "%s") replaced by
// `argument`, verbatim: the argument is never read as a format of its own.
std::string FormatString(StringId id, std::string_view argument);

}  // namespace resources
