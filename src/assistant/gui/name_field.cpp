/*
 * Filters the task name field. FilterTaskName strips disallowed code points and reports how many
 * distinct ones it removed. NameField runs it on each textChanged, writes the result back with
 * signals blocked, and beeps once per distinct character removed.
 */
#include "assistant/gui/name_field.h"

#include <QSignalBlocker>
#include <algorithm>

#include "assistant/gui/user_prompts.h"

namespace quillav {
namespace {

constexpr int kMaxNameLength = 30;

bool Allowed(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '.' || c == '_';
}

}  // namespace

int FilterTaskName(QString& text, int& cursor) {
    // Code points, so that a character outside the basic plane is one character, one beep.
    std::u32string points = text.toStdU32String();
    // The cursor counts UTF-16 units; converting the text before it to UCS-4 gives the caret in
    // code points.
    std::size_t caret = QStringView(text).left(cursor).toUcs4().size();
    int rounds = 0;
    for (;;) {
        // Searching from the end finds the last disallowed character; all of its occurrences go in
        // one round.
        const auto bad = std::find_if_not(points.rbegin(), points.rend(), Allowed);
        if (bad == points.rend()) {
            break;
        }
        const char32_t removed = *bad;
        // Example: in "a!b!c" with the caret at 4, just before "c", two "!" precede it, so the
        // caret becomes 2 in "abc", still before "c".
        caret -= std::count(points.begin(), points.begin() + static_cast<long>(caret), removed);
        std::erase(points, removed);
        ++rounds;
    }
    if (rounds > 0) {
        text = QString::fromStdU32String(points);
        // Only ASCII survives the filter, so the caret in code points equals the UTF-16 position
        // QLineEdit uses.
        cursor = static_cast<int>(caret);
    }
    return rounds;
}

NameField::NameField(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(kMaxNameLength);
    connect(this, &QLineEdit::textChanged, this, &NameField::Filter);
}

void NameField::Filter() {
    QString filtered = text();
    int cursor = cursorPosition();
    const int rounds = FilterTaskName(filtered, cursor);
    if (rounds == 0) {
        return;
    }
    {
        // Blocking signals keeps setText from emitting textChanged and running Filter again on its
        // own result.
        const QSignalBlocker blocker(this);
        setText(filtered);
        setCursorPosition(cursor);
    }
    // One beep per round, so "a!b!c?" beeps twice: once for "?" and once for both "!".
    for (int i = 0; i < rounds; ++i) {
        Beep();
    }
}

}  // namespace quillav
