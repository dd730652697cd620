/*
 * Shows the control's prompts as task-modal message boxes and common file dialogs, and turns their
 * return codes into the binding's own answers. Texts and filters are first copied into
 * NUL-terminated buffers that live until the dialog call returns. The wait cursor is a counted
 * pair: waitDepth_ and savedCursor_ carry its state from a begin to the matching end.
 */
#include "module/com/Win32Prompts_win32.h"

#include <windows.h>

#include <commdlg.h>

#include <string>
#include <vector>

namespace xvekk4::com {
namespace {

// The control's texts are 8-bit; the ANSI functions take them as they are.
std::string Terminated(std::string_view text) {
    // A string_view need not end in NUL, so c_str() has to come from a copy; the callers'
    // temporaries last until MessageBoxA returns.
    return std::string(text);
}

// "Camera setup (*.cam)|*.cam||" as the common dialogs want it: NUL for each '|'.
std::vector<char> DialogFilter(std::string_view filter) {
    std::vector<char> result(filter.begin(), filter.end());
    for (char& c : result)
        if (c == '|') c = '\0';
    // An empty string ends the filter list, so two NULs are added even when the text lacks its
    // closing "||".
    result.push_back('\0');
    result.push_back('\0');
    return result;
}

}  // namespace

void Win32Prompts::ShowMessage(std::string_view text, std::string_view caption) {
    MessageBoxA(GetActiveWindow(), Terminated(text).c_str(), Terminated(caption).c_str(),
                MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

automation::Answer Win32Prompts::AskYesNo(std::string_view text, std::string_view caption) {
    const int answer =
        MessageBoxA(GetActiveWindow(), Terminated(text).c_str(), Terminated(caption).c_str(),
                    MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
    // Anything but IDYES counts as no, including the 0 of a message box that could not be shown.
    return answer == IDYES ? automation::Answer::kYes : automation::Answer::kNo;
}

automation::FileDialogResult Win32Prompts::AskFileName(
    const automation::FileDialogRequest& request) {
    const bool save = request.kind == automation::FileDialogKind::kSave;
    std::vector<char> filter = DialogFilter(request.filter);
    // The leading NUL means no file name is proposed. A path that does not fit makes the dialog
    // fail.
    std::vector<char> path(MAX_PATH * 4, '\0');
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = filter.data();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrDefExt =
        request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    if (chosen) return automation::FileDialogResult::Chosen(path.data());
    // The dialogs return FALSE both for a cancel and for an error; only a cancel leaves the
    // extended error at 0.
    return CommDlgExtendedError() == 0 ? automation::FileDialogResult::Cancelled()
                                       : automation::FileDialogResult::Failed();
}

void Win32Prompts::BeginWaitCursor() {
    // Only the outermost begin saves the cursor; a nested one would save the wait cursor itself.
    if (waitDepth_++ == 0) savedCursor_ = SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

void Win32Prompts::EndWaitCursor() {
    // Two begins and two ends count 1, 2, 1, 0, and the cursor returns at 0. An end without a
    // begin changes nothing.
    if (waitDepth_ > 0 && --waitDepth_ == 0) SetCursor(static_cast<HCURSOR>(savedCursor_));
}

}  // namespace xvekk4::com
