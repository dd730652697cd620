// What every program of the system does first in main, and how it tells that its
// output reached standard output.
#pragma once

namespace platform {

struct ProgramStart {
    bool standardOutputWasClosed = false;
};

// Puts the process in the state the file and serial layers rely on; call it first in
// main, before anything is opened:
// - SIGXFSZ is ignored, so that a write beyond the file-size limit fails with EFBIG
//   like any other write error, instead of killing the program with a temporary file
//   left behind;
// - standard input, output and error left closed by the caller are opened on
//   /dev/null, so that no file, lock or serial port opened later takes one of their
//   numbers and receives the program's output.
// A program whose output is its result reports a closed standard output as a write
// error (see StandardOutputError).
ProgramStart PrepareProgram() noexcept;

// Flushes standard output (std::cout writes through it, as it is synchronised with
// stdio) and tells whether all that was written to it arrived: 0, or the errno of the
// failure (EIO when it is no longer known). Checked after each line and at the end, as
// the standard tools do.
int StandardOutputError() noexcept;

// Sets the environment variable `name` to `value` for this process (getenv sees it)
// and the programs it starts. False, with errno set, when it cannot be set.
bool SetEnvironmentValue(const char* name, const char* value) noexcept;

}  // namespace platform
