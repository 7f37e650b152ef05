/*
 * A framed, light-yellow panel that shows one plain-text message centred over its parent and then
 * hides itself. ShowText sets the text, sizes and centres the panel, shows it and starts a
 * single-shot timer whose timeout calls HidePanel. A click also calls HidePanel. HidePanel stops
 * the timer, so a pending timeout cannot fire after an earlier hide.
 */
#include "window/message_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "window/message_boxes.h"

namespace quillav {
namespace {

constexpr int kPanelWidth = 380;
constexpr int kPanelHeight = 88;

}  // namespace

MessagePanel::MessagePanel(QWidget* parent) : QFrame(parent), label_(new QLabel(this)) {
    setObjectName(QStringLiteral("messagePanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral(
        "#messagePanel { background: #fffbe6; border: 1px solid #b8a24a; border-radius: 6px; }"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);  // messages may carry a server's own words
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &MessagePanel::HidePanel);
    hide();
}

void MessagePanel::ShowText(const QString& text, int milliseconds) {
    label_->setText(DisplayLines(text));
    // The minimum size is set before adjustSize, so even a short message gets a panel of at least
    // 380 by 88 pixels.
    setMinimumSize(kPanelWidth, kPanelHeight);
    adjustSize();
    Recentre();
    show();
    raise();
    timer_.start(milliseconds);
}

void MessagePanel::HidePanel() {
    timer_.stop();
    hide();
}

QString MessagePanel::Text() const {
    return label_->text();
}

void MessagePanel::Recentre() {
    if (parentWidget()) {
        move(parentWidget()->width() / 2 - width() / 2,
             parentWidget()->height() / 2 - height() / 2);
    }
}

void MessagePanel::mousePressEvent(QMouseEvent* /*event*/) {
    HidePanel();
}

}  // namespace quillav
