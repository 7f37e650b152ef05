#pragma once

#include <QString>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QWidget;

namespace quillav {

// The heading every page begins with: a large title and, when given, one line saying what the
// page is for.
QWidget* MakePageHeading(const QString& title, const QString& subtitle);

// A word-wrapped text that explains the control above it, indented to line up with a check
// box's text.
QLabel* MakeExplanation(const QString& text, bool indented);

// Adds a check box and its explanation below it to `layout`.
void AddExplainedOption(QBoxLayout* layout, QCheckBox* option, const QString& explanation);

}  // namespace quillav
