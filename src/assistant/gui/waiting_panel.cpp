/*
 * Shows a label that lies over a widget as its sibling, because the label is created as a child of
 * the covered widget's parent. An event filter makes it follow the widget's moves and resizes, and
 * SetWaiting disables the covered widget while the label is shown.
 */
#include "assistant/gui/waiting_panel.h"

#include <QEvent>

namespace quillav {

WaitingPanel::WaitingPanel(QWidget* covered)
    : QLabel(QStringLiteral("Bitte warten..."), covered->parentWidget()), covered_(covered) {
    setObjectName(QStringLiteral("waitingPanel"));
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral(
        "QLabel#waitingPanel { background: rgba(255, 255, 255, 200); color: #00408f; "
        "font-size: 14pt; font-weight: bold; }"));
    // Without this filter, a resize during a load would leave the panel at the old size.
    covered_->installEventFilter(this);
    hide();
}

void WaitingPanel::SetWaiting(bool waiting) {
    covered_->setEnabled(!waiting);
    if (waiting) {
        setGeometry(covered_->geometry());
        raise();
        show();
    } else {
        hide();
    }
}

bool WaitingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == covered_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        setGeometry(covered_->geometry());
    }
    // Passing the event on to the base filter lets the covered widget still receive it.
    return QLabel::eventFilter(watched, event);
}

}  // namespace quillav
