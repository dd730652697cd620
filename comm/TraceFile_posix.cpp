#include "comm/TraceFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace vekk4 {

TraceFile OpenTraceFile(const char* path) noexcept {
    return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
}

void AppendToTraceFile(TraceFile file, std::string_view entry) noexcept {
    // O_APPEND: each write lands at the end as a whole.
    [[maybe_unused]] const ssize_t written =
        ::write(static_cast<int>(file), entry.data(), entry.size());
}

}  // namespace vekk4
