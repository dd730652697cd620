// The buttons of the control's dialogs as a screen reader drives them: every action
// it offers (press, and toggle for a check box, a radio button or a toolbar button)
// is exactly a click, so the page reacts as it does to the mouse. Qt's own toggle
// action flips the checked state without a click, which no page hears.
#pragma once

class QAbstractButton;

namespace ui {

// Gives `button` accessible actions that click it. Other programs' buttons in the
// process keep Qt's own. On the application's thread.
void UseClickingActions(QAbstractButton* button);

}  // namespace ui
