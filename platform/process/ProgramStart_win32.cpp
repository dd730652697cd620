#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/process/ProgramStart.h"

namespace platform {
namespace {

bool HasStandardHandle(DWORD which) noexcept {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

// Windows has no file-size signal, and a handle opened later never takes the place of
// a missing standard handle, so only a missing standard output is reported. Standard
// output is binary, so that a program writes the very bytes it writes on Linux (lines
// end with LF alone). A missing standard output is left alone: its C stream has no
// descriptor (_fileno gives -2), which _setmode would take as an invalid parameter.
ProgramStart PrepareProgram() noexcept {
    ProgramStart start;
    start.standardOutputWasClosed = !HasStandardHandle(STD_OUTPUT_HANDLE);
    if (!start.standardOutputWasClosed) _setmode(_fileno(stdout), _O_BINARY);
    return start;
}

bool SetEnvironmentValue(const char* name, const char* value) noexcept {
    // The C runtime's copy, which getenv reads, and the process's, which children get.
    return _putenv_s(name, value) == 0 && SetEnvironmentVariableA(name, value) != 0;
}

}  // namespace platform
