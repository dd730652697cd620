/*
 * Links neighbouring widgets pair by pair from the front; fewer than two change nothing.
 */
#include "ui/dialog/TabChain.h"

#include <QWidget>

namespace ui {

void SetTabChain(std::span<QWidget* const> widgets) {
    for (std::size_t i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

}  // namespace ui
