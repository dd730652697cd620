/*
 * Carries out a choice in a combo box from code: the popup is closed and the row current before
 * either signal goes out.
 */
#include "ui/dialog/ListChoice.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace ui {

void ChooseListEntry(QComboBox& list, int row) {
    const QModelIndex entry = list.model()->index(row, list.modelColumn(), list.rootModelIndex());
    if (!entry.isValid() || !entry.flags().testFlag(Qt::ItemIsEnabled)) return;
    list.hidePopup();
    list.setCurrentIndex(row);
    Q_EMIT list.activated(row);
    Q_EMIT list.textActivated(list.itemText(row));
}

}  // namespace ui
