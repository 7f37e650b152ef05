/*
 * Keeps a notification area icon with eight frames drawn up front, a menu of two actions and a
 * tooltip. The constructor wires the actions to signals, sets up a 125 ms frame timer, shows the
 * icon when an area exists and starts a one-second poll that shows or hides the icon as the area
 * comes and goes. The QSystemTrayIcon is created on first show and reused after; every method that
 * uses it checks that it exists, and balloons and geometry also need the area to be there.
 */
#include "window/tray.h"

#include <QPainter>
#include <QSystemTrayIcon>
#include <QTransform>

namespace quillav {
namespace {

constexpr int kFrameCount = 8;
constexpr int kFrameMs = 125;
constexpr int kFrameSize = 64;
constexpr int kWatchMs = 1000;

// The icon turned step by step, for the animation while a run lasts.
std::vector<QIcon> AnimationFrames(const QIcon& icon) {
    // Frame 0 is the icon unchanged; the other seven are copies rotated 45° apart, e.g. i = 2
    // gives 90°.
    std::vector<QIcon> frames{icon};
    const QPixmap base = icon.pixmap(kFrameSize, kFrameSize);
    for (int i = 1; i < kFrameCount; ++i) {
        QPixmap frame(kFrameSize, kFrameSize);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving to the centre, rotating and moving back turns the image about its centre rather
        // than its top-left corner.
        painter.translate(kFrameSize / 2.0, kFrameSize / 2.0);
        painter.rotate(360.0 * i / kFrameCount);
        painter.translate(-kFrameSize / 2.0, -kFrameSize / 2.0);
        painter.drawPixmap(0, 0, base);
        painter.end();
        frames.emplace_back(frame);
    }
    return frames;
}

}  // namespace

Tray::Tray(const QIcon& icon, QObject* parent)
    : QObject(parent),
      showAction_(QStringLiteral("Anzeigen")),
      exitAction_(QStringLiteral("Beenden")),
      frames_(AnimationFrames(icon)),
      hint_(QStringLiteral("Quillaverendorix")) {
    menu_.addAction(&showAction_);
    menu_.addSeparator();
    menu_.addAction(&exitAction_);
    connect(&showAction_, &QAction::triggered, this, &Tray::RestoreRequested);
    connect(&exitAction_, &QAction::triggered, this, &Tray::ExitRequested);
    animation_.setInterval(kFrameMs);
    connect(&animation_, &QTimer::timeout, this, &Tray::NextFrame);
    available_ = QSystemTrayIcon::isSystemTrayAvailable();
    if (available_) {
        ShowIcon();
    }
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, &Tray::WatchTray);
    watch_.start();
}

void Tray::ShowIcon() {
    if (!icon_) {
        // Created with the current frame so a running animation carries on; parented to this
        // object, which deletes it.
        icon_ = new QSystemTrayIcon(frames_[frame_], this);
        icon_->setToolTip(hint_);
        icon_->setContextMenu(&menu_);
        connect(icon_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Only a plain click restores the window; double and context clicks emit
                    // nothing.
                    if (reason == QSystemTrayIcon::Trigger) {
                        emit RestoreRequested();
                    }
                });
    }
    icon_->show();
}

void Tray::WatchTray() {
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    // Nothing is shown, hidden or emitted unless availability changed since the last poll.
    if (available == available_) {
        return;
    }
    available_ = available;
    if (available) {
        ShowIcon();
    } else if (icon_) {
        icon_->hide();  // shown again into the next notification area
    }
    emit AvailabilityChanged(available);
}

QRect Tray::IconGeometry() const {
    return icon_ && available_ ? icon_->geometry() : QRect();
}

void Tray::SetHint(const QString& hint) {
    hint_ = hint;
    if (icon_) {
        icon_->setToolTip(hint);
    }
}

void Tray::StartAnimation() {
    animation_.start();
}

void Tray::StopAnimation() {
    animation_.stop();
    frame_ = 0;
    if (icon_) {
        // The first frame is the icon unrotated.
        icon_->setIcon(frames_.front());
    }
}

void Tray::NextFrame() {
    // Wraps from 7 back to 0; frames_ is never empty since it starts with the icon.
    frame_ = (frame_ + 1) % frames_.size();
    if (icon_) {
        icon_->setIcon(frames_[frame_]);
    }
}

void Tray::ShowBalloon(const QString& title, const QString& text) {
    // Without an area a balloon is dropped silently.
    if (icon_ && available_) {
        icon_->showMessage(title, text);
    }
}

}  // namespace quillav
