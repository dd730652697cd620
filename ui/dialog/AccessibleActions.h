// The buttons and lists of the control's dialogs as a screen reader drives them: every
// action it offers (press, and toggle for a check box, a radio button or a toolbar
// button; the selection of a list entry) is exactly a click, so the page reacts as it
// does to the mouse. Qt's own toggle action flips the checked state without a click,
// and its selection of an entry chooses nothing; no page hears either.
#pragma once

class QAbstractButton;
class QComboBox;

namespace ui {

// Gives `button` accessible actions that click it. Other programs' buttons in the
// process keep Qt's own. On the application's thread.
void UseClickingActions(QAbstractButton* button);

// A screen reader's selection of an entry of `list` while its popup is closed chooses
// that entry, as a click on it does. The popup's own selection (the mouse over it,
// the arrow keys) still only highlights.
void ChooseOnReaderSelection(QComboBox* list);

}  // namespace ui
