#pragma once

#include <QString>

class QLineEdit;

namespace quillav {

struct DigitFilterResult {
    QString text;
    int caret = 0;
    bool rejected = false;  // something was removed: the caller beeps
};

// Keeps only the digits 0 to 9 of `text`. The caret moves left by the characters removed in
// front of it, so a typed letter leaves it where it was before the keystroke.
DigitFilterResult FilterDigits(const QString& text, int caret);

// Runs FilterDigits on every change of the edit's text and beeps when it removed something.
void AttachDigitFilter(QLineEdit* edit);

}  // namespace quillav
