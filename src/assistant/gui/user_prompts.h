#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace quillav {

// The assistant's questions and beeps go through here, so that tests answer them without a
// modal loop and count the beeps.
struct UserPrompts {
    // A question titled "Quillaverendorix" with Yes and No; true for Yes.
    std::function<bool(QWidget* parent, const QString& text)> askYesNo;
    std::function<void()> beep;
};

// The prompts in use; by default a real message box and the system's beep.
UserPrompts& Prompts();

bool AskYesNo(QWidget* parent, const QString& text);
// The question box the default prompt opens, not shown yet: "Quillaverendorix", a question
// mark, Yes and No with No the default.
std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const QString& text);
void Beep();

}  // namespace quillav
