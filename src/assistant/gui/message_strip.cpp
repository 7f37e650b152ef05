/*
 * A label that shows a message and is hidden again by a single-shot timer. DisplayText applies the
 * same carriage-return to newline conversion for text shown elsewhere.
 */
#include "assistant/gui/message_strip.h"

namespace quillav {

MessageStrip::MessageStrip(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("messagePanel"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);  // messages may carry a server's own words
    setAlignment(Qt::AlignCenter);
    setMargin(8);
    setStyleSheet(QStringLiteral(
        "QLabel#messagePanel { background: #fff4ce; border: 1px solid #d9b43a; color: #3b2f00; "
        "font-weight: bold; }"));
    timer_.setSingleShot(true);
    // One timeout hides the strip; there is no repeat.
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void MessageStrip::Show(const QString& text, int milliseconds) {
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setText(shown);
    show();
    // start() restarts a running timer, so each new message gets its full time even if the
    // previous one had not yet timed out.
    timer_.start(milliseconds);
}

QString DisplayText(const std::string& message) {
    return QString::fromStdString(message).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace quillav
