/*
 * Turns each library call into a command line, records it and hands it to one camera model shared
 * by the whole process. Numeric and text queries go through Query, which takes the value out of
 * the reply, and settings go through Set, which looks for the acknowledgement. The port number is
 * ignored. The model and the recorded lines are function-local statics, so they last from one test
 * to the next until a test resets them.
 */
#include "tests/camif/files/FakeCameraLibrary.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "comm/VekK4Comm.h"

namespace k4test::fake_library {

k4sim::CameraModel& Camera() {
    static k4sim::CameraModel camera;
    return camera;
}

std::vector<std::string>& SentLines() {
    static std::vector<std::string> lines;
    return lines;
}

namespace {

std::optional<std::string> Exchange(const std::string& line) {
    // Recorded before the model handles it, so a line that gets no reply is still listed.
    SentLines().push_back(line);
    return Camera().Handle(line);
}

// The text after "XX=" of a query's reply, or nothing when there is no such reply.
std::optional<std::string> Query(int code) {
    const std::string mnemonic = VekK4CommandMnemonic(code);
    const std::optional<std::string> reply = Exchange(mnemonic + "?");
    if (!reply || !reply->starts_with(mnemonic + "=") || !reply->ends_with("\r\n")) return {};
    // Drops three characters in front and the CR LF behind: "SU=33\r\n" has 7 characters, so 2 are
    // taken from position 3, giving "33". This relies on two-letter mnemonics.
    return reply->substr(3, reply->size() - 5);
}

int QueryText(int code, char* text, std::size_t size) {
    const std::optional<std::string> value = Query(code);
    if (!value) return VEKK4_NO_REPLY;
    // A value as long as the buffer is rejected too, because the terminating null copied below
    // needs the last place.
    if (value->size() >= size) return VEKK4_MALFORMED_REPLY;
    std::memcpy(text, value->c_str(), value->size() + 1);
    return VEKK4_OK;
}

int Set(const std::string& line) {
    const std::optional<std::string> reply = Exchange(line);
    // Silence and a refusal give the same code here.
    return reply && reply->find("COMPLETE") != std::string::npos ? VEKK4_OK
                                                                 : VEKK4_NOT_ACKNOWLEDGED;
}

}  // namespace
}  // namespace k4test::fake_library

using namespace k4test::fake_library;

extern "C" {

int VekK4InitComm(int) noexcept {
    return VEKK4_OK;
}

int VekK4ExitComm(int) noexcept {
    return VEKK4_OK;
}

int VekK4GetCameraData(int, int code, int* value) noexcept {
    if (!VekK4IsNumericQuery(code) || value == nullptr) return VEKK4_INVALID_ARGUMENT;
    const std::optional<std::string> text = Query(code);
    if (!text) return VEKK4_NO_REPLY;
    *value = std::stoi(*text);
    return VEKK4_OK;
}

int VekK4SendCameraData(int, int code, int value) noexcept {
    if (!VekK4IsNumericSet(code)) return VEKK4_INVALID_ARGUMENT;
    return Set(std::string(VekK4CommandMnemonic(code)) + "=" + std::to_string(value));
}

int VekK4GetCameraID(int, char* text) noexcept {
    return QueryText(VEKK4_CMD_CAMERA_ID, text, VEKK4_IDENTITY_TEXT_SIZE);
}

int VekK4GetModelName(int, char* text) noexcept {
    return QueryText(VEKK4_CMD_MODEL_NAME, text, VEKK4_IDENTITY_TEXT_SIZE);
}

int VekK4GetUserID(int, char* text) noexcept {
    return QueryText(VEKK4_CMD_USER_ID, text, VEKK4_USER_ID_TEXT_SIZE);
}

int VekK4SetUserID(int, const char* text) noexcept {
    return Set(std::string("UD=") + text);
}

}  // extern "C"
