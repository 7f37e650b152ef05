#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

namespace quillav {

// Every message box of the window goes through here. A test puts a hook in place that answers
// at once instead of opening a modal window.
using MessageBoxHook = std::function<QMessageBox::StandardButton(
    QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)>;
void SetMessageBoxHook(MessageBoxHook hook);

// A box titled "Quillaverendorix"; texts may separate lines with "\r\n" or "\r".
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                           const QString& text,
                                           QMessageBox::StandardButtons buttons);

// The box ShowMessageBox opens, not shown yet.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons);

// "\r\n" and a lone "\r" become "\n": the stored texts break lines the old way.
QString DisplayLines(const QString& text);

}  // namespace quillav
