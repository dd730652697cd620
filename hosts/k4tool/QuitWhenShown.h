// For start-up measurements: once a window is exposed on its screen, print the line
// "shown" on standard output and quit the application.
#pragma once

class QWidget;

namespace k4tool {

void QuitWhenShown(QWidget& window);

}  // namespace k4tool
