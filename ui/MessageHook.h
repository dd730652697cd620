// The keyboard handling that the control's dialogs (the toolbar panel, the tool
// windows and their pages) need inside any host: Tab and Backtab move the focus within
// the dialog, Enter clicks the dialog's default button, and the arrow keys, Esc and
// Alt+letter mnemonics reach the dialog's own controls (radio groups, the frame, the
// labels' buddies) before any shortcut of the host. A key that a dialog handles never
// reaches the host as well: neither a shortcut of the host nor its widgets see it.
// Tooltips need nothing from the filter: Qt delivers them to any window.
//
// One event filter per thread serves every control there: the first control window
// installs it, the last one removes it.
#pragma once

class QKeyEvent;
class QWidget;

namespace ui {

// Marks `root` (a tool window, the panel) as a dialog of the control: the filter
// handles the keys of `root` and everything inside it.
void MarkControlDialog(QWidget* root);

// Tab, Backtab, Enter, Esc or an arrow key, with Shift at most: the keys of dialog
// navigation.
bool IsDialogKey(const QKeyEvent& key);

class MessageHook {
public:
    // Counted per thread: the filter is installed by the first Install and removed by
    // the Remove that matches the last one.
    static void Install();
    static void Remove();
    // Whether the thread's filter is installed (for tests).
    static bool IsInstalled();
};

}  // namespace ui
