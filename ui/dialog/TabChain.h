// The keyboard's way through a window's controls.
#pragma once

#include <span>

class QWidget;

namespace ui {

// Tab goes through `widgets` in the order given, Shift+Tab back.
void SetTabChain(std::span<QWidget* const> widgets);

}  // namespace ui
