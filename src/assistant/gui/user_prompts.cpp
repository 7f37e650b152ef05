/*
 * Prompts holds one static UserPrompts, created on first use with a real question box and
 * QApplication::beep. AskYesNo and Beep call whatever its members hold at that moment, so a test
 * that replaces them changes every later call.
 */
#include "assistant/gui/user_prompts.h"

#include <QApplication>
#include <QMessageBox>

namespace quillav {
namespace {

bool AskWithMessageBox(QWidget* parent, const QString& text) {
    const auto box = MakeQuestionBox(parent, text);
    // raise and activateWindow bring the box to the front before exec runs its modal loop. Any
    // result other than Yes counts as No.
    box->raise();
    box->activateWindow();
    return box->exec() == QMessageBox::Yes;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const QString& text) {
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Quillaverendorix"),
                                      text, QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::No);
    box->setTextFormat(Qt::PlainText);  // questions name remote folders and task names
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

UserPrompts& Prompts() {
    static UserPrompts prompts{AskWithMessageBox, [] { QApplication::beep(); }};
    return prompts;
}

bool AskYesNo(QWidget* parent, const QString& text) {
    return Prompts().askYesNo(parent, text);
}

void Beep() {
    Prompts().beep();
}

}  // namespace quillav
