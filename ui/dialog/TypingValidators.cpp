/*
 * Checks the whole text on each call and answers Acceptable or Invalid, never Intermediate, so a
 * line edit refuses an edit that breaks the rule.
 */
#include "ui/dialog/TypingValidators.h"

#include <algorithm>

namespace ui {

QValidator::State DigitsValidator::validate(QString& input, int& /*position*/) const {
    const bool digits = std::all_of(input.cbegin(), input.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    return digits ? Acceptable : Invalid;
}

QValidator::State LengthValidator::validate(QString& input, int& /*position*/) const {
    return input.size() <= max_ ? Acceptable : Invalid;
}

}  // namespace ui
