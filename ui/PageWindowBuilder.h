// How a page's window comes from its dialog template: the one dialog builder, with the
// controls it made listed by their IDs.
#pragma once

#include <QSize>
#include <QWidget>
#include <utility>
#include <vector>

namespace ui {

struct PageWindow {
    QWidget* window = nullptr;  // owned by its parent
    std::vector<std::pair<int, QWidget*>> controls;
};

// Builds the window of dialog template `templateId` as a child of `parent`; no window
// when the template is unknown.
PageWindow BuildPageWindow(int templateId, QWidget* parent);

// The size of the screen that `window` is on (the primary screen without one), in
// device-independent pixels.
QSize PageScreenSize(const QWidget* window);

}  // namespace ui
