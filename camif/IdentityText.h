// The camera's identity texts (camera ID, model name, user ID) as the library reads
// them: which call, into how large a buffer. CCamIf and the data report both read them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "comm/VekK4Comm.h"

namespace camif {

struct IdentityTextQuery {
    int (*read)(int port, char* text);
    std::size_t bufferSize;  // terminator included
    CameraCommand command;
};

inline constexpr IdentityTextQuery kCameraIdQuery{VekK4GetCameraID, VEKK4_IDENTITY_TEXT_SIZE,
                                                  VEKK4_CMD_CAMERA_ID};
inline constexpr IdentityTextQuery kModelNameQuery{VekK4GetModelName, VEKK4_IDENTITY_TEXT_SIZE,
                                                   VEKK4_CMD_MODEL_NAME};
inline constexpr IdentityTextQuery kUserIdQuery{VekK4GetUserID, VEKK4_USER_ID_TEXT_SIZE,
                                                VEKK4_CMD_USER_ID};

// Runs the query on `port`: its result code, and in `text` what the buffer holds up to
// its terminator (the library leaves the buffer untouched, so empty, on failure).
inline int QueryIdentityText(const IdentityTextQuery& query, int port, std::string& text) {
    std::string buffer(query.bufferSize, '\0');
    const int result = query.read(port, buffer.data());
    buffer.resize(std::min(buffer.find('\0'), buffer.size()));
    text = std::move(buffer);
    return result;
}

}  // namespace camif
