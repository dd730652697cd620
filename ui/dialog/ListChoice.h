// Choosing an entry of a drop-down list as a click on it does, for the ways of
// choosing that the list does not handle itself (Enter or Space in its open popup, a
// screen reader's selection).
#pragma once

class QComboBox;

namespace ui {

// Closes the popup, selects row `row` and emits activated, as a click on the entry:
// the page acts on the choice, even when the row was selected already. Nothing for a
// row that cannot be chosen.
void ChooseListEntry(QComboBox& list, int row);

}  // namespace ui
