#include "ui/dialog/ResourceImages.h"

namespace ui {

QPixmap ResourceImage(int) {
    return {};
}
QIcon ResourceIcon(int) {
    return {};
}
QCursor ResourceCursor(int) {
    return QCursor(Qt::ArrowCursor);
}
QString ResourceImageDescription(int) {
    return {};
}

}  // namespace ui
