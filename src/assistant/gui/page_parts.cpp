/*
 * Factory helpers for the labels, explained options and separators that the assistant pages share.
 * The widgets they create have no parent until a layout takes them.
 */
#include "assistant/gui/page_parts.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace quillav {

QLabel* InstructionLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* ExplanationLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(96, 96, 96));
    label->setPalette(palette);
    return label;
}

void AddExplained(QBoxLayout* layout, QAbstractButton* option, const QString& explanation) {
    layout->addWidget(option);
    QLabel* label = ExplanationLabel(explanation);
    // A left indent of 24 pixels sets the explanation under the option's text; 4 pixels below
    // separate it from the next option.
    label->setContentsMargins(24, 0, 0, 4);
    layout->addWidget(label);
}

QWidget* SectionLine() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void ForgetText(QLineEdit* field) {
    // A string of spaces as long as the text replaces it before clear() empties the field.
    field->setText(QString(field->text().size(), QLatin1Char(' ')));
    field->clear();
}

}  // namespace quillav
