// What an operator may type into a dialog's field: digits only, or a text of limited
// length. Plain checks instead of regular expressions, which Qt compiles (and
// translates to machine code) once for every field.
#pragma once

#include <QValidator>

namespace ui {

// Accepts a text of the digits 0-9 only, the empty text included.
class DigitsValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

// Accepts a text of at most `maxLength` characters. Unlike a field's own maximum
// length, it leaves a longer text that the program sets whole.
class LengthValidator final : public QValidator {
public:
    LengthValidator(qsizetype maxLength, QObject* parent) : QValidator(parent), max_(maxLength) {}
    State validate(QString& input, int& position) const override;

private:
    qsizetype max_;
};

}  // namespace ui
