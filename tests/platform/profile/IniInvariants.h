// What must hold for the INI parser and editor on any input, shared by the fuzz
// harness and the replay of its findings in the unit tests.
#pragma once

#include <string>
#include <string_view>

namespace k4test {

// Splits `input` into a section, a key, a value, a second key and an INI text (four
// length bytes first), runs the reader and the editor on them and checks: a write is
// read back as written; it changes no other key of the section; a new key removes no
// byte; writing again changes nothing; nothing reads outside the text. Returns the
// first broken rule, or an empty text.
std::string CheckIniInvariants(std::string_view input);

}  // namespace k4test
