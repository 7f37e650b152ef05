/*
 * Sends every message box of the window through one function. When a hook is set, ShowMessageBox
 * passes the icon, text and buttons to it and returns its answer without building a window.
 * Otherwise it builds the box with MakeMessageBox, brings it to the front and runs it modally.
 * DisplayLines turns every line break into "\n" before the text reaches the box.
 */
#include "window/message_boxes.h"

namespace quillav {
namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

QString DisplayLines(const QString& text) {
    QString lines = text;
    // "\r\n" is replaced before a lone "\r", so the pair becomes one "\n" rather than two.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                           const QString& text,
                                           QMessageBox::StandardButtons buttons) {
    if (Hook()) {
        return Hook()(icon, text, buttons);
    }
    const auto box = MakeMessageBox(parent, icon, text, buttons);
    box->raise();
    box->activateWindow();
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, QStringLiteral("Quillaverendorix"),
                                             DisplayLines(text), buttons, parent);
    box->setTextFormat(Qt::PlainText);  // a run's errors may carry a server's own words
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

}  // namespace quillav
