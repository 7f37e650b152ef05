#pragma once

#include <QString>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace quillav {

// The building blocks every assistant page is made of, so that all pages look alike.
QLabel* InstructionLabel(const QString& text);
// A grey, wrapped line that explains the control above it.
QLabel* ExplanationLabel(const QString& text);
// A check box or radio button with its explanation below it, indented.
void AddExplained(QBoxLayout* layout, QAbstractButton* option, const QString& explanation);
// A horizontal line between the sections of a page.
QWidget* SectionLine();
// Overwrites a password field's text before emptying it, so the text does not linger.
void ForgetText(QLineEdit* field);

}  // namespace quillav
