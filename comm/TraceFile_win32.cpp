#include "comm/TraceFile.h"

#include <cerrno>

#include <windows.h>

namespace vekk4 {

TraceFile OpenTraceFile(const char* path) noexcept {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of the
    // file as a whole, as with O_APPEND. Other processes may append beside us.
    const HANDLE file =
        CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return kNoTraceFile;
    }
    return reinterpret_cast<TraceFile>(file);
}

void AppendToTraceFile(TraceFile file, std::string_view entry) noexcept {
    DWORD written = 0;
    WriteFile(reinterpret_cast<HANDLE>(file), entry.data(), static_cast<DWORD>(entry.size()),
              &written, nullptr);
}

}  // namespace vekk4
