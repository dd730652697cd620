// The k4tool program: its command line, the application and the main window.
//   k4tool [-h|--help] [-V|--version]
#pragma once

namespace k4tool {

// Runs the operator's program on the full XVekK4 control. Returns the
// exit status: 0, 1 without a display, 2 for a bad command line, 3 when the control cannot be
// created.
int Main(int argc, char** argv);

}  // namespace k4tool
