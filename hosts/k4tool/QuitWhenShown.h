// For start-up measurements: once a window is exposed on its screen and `complete`
// says that all it holds is there, print the line "shown" on standard output and quit
// the application.
#pragma once

#include <functional>

class QWidget;

namespace k4tool {

void QuitWhenShown(QWidget& window, std::function<bool()> complete = {});

}  // namespace k4tool
