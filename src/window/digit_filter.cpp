/*
 * Strips every character other than 0 to 9 from a line edit after each change, keeping the caret
 * at the same place among the kept characters.
 */
#include "window/digit_filter.h"

#include <QApplication>
#include <QLineEdit>

namespace quillav {

DigitFilterResult FilterDigits(const QString& text, int caret) {
    DigitFilterResult result;
    result.caret = caret;
    result.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            result.text.append(c);
            continue;
        }
        result.rejected = true;
        // Example: "12a3" with the caret at 3 after typing 'a': index 2 is before it, so the caret
        // becomes 2 and the text "123".
        if (i < caret) {
            --result.caret;
        }
    }
    return result;
}

void AttachDigitFilter(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const DigitFilterResult filtered = FilterDigits(text, edit->cursorPosition());
        // setText fires textChanged again; that pass finds only digits and returns here, so the
        // handler does not loop.
        if (!filtered.rejected) {
            return;
        }
        edit->setText(filtered.text);
        edit->setCursorPosition(filtered.caret);
        QApplication::beep();
    });
}

}  // namespace quillav
