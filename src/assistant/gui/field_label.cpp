/*
 * Paints a field label red after a failed check and in its normal blue otherwise, keeping the flag
 * for Failed().
 */
#include "assistant/gui/field_label.h"

namespace quillav {

FieldLabel::FieldLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Sets the normal colour from the start.
    MarkFailed(false);
}

void FieldLabel::MarkFailed(bool failed) {
    failed_ = failed;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, failed ? QColor(Qt::red) : QColor(0, 102, 203));
    setPalette(palette);
}

}  // namespace quillav
