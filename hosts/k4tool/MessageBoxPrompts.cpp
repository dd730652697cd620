/*
 * Shows each prompt as a modal box over the active window, so a call returns only after the
 * operator has closed it.
 */
#include "hosts/k4tool/MessageBoxPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace k4tool {
namespace {

QString FromLatin1(std::string_view text) {
    // The size is passed because a string_view need not end in a null.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void MessageBoxPrompts::ShowMessage(std::string_view text, std::string_view caption) {
    QMessageBox::information(QApplication::activeWindow(), FromLatin1(caption), FromLatin1(text));
}

automation::Answer MessageBoxPrompts::AskYesNo(std::string_view text, std::string_view caption) {
    const auto button =
        QMessageBox::question(QApplication::activeWindow(), FromLatin1(caption), FromLatin1(text));
    // Closing the box with Escape counts as No.
    return button == QMessageBox::Yes ? automation::Answer::kYes : automation::Answer::kNo;
}

}  // namespace k4tool
