#pragma once

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QTimer>
#include <vector>

class QSystemTrayIcon;

namespace quillav {

// The icon in the notification area with its menu "Anzeigen" / "Beenden", its hint, and its
// animation while a run lasts. The icon appears only while the desktop has a notification
// area: one that comes up later (a panel starting after the program, at log-on) gets the icon
// then, and one that goes away takes it along. The menu's actions exist everywhere, so the
// window can be driven the same way.
class Tray : public QObject {
    Q_OBJECT
  public:
    Tray(const QIcon& icon, QObject* parent);

    // Whether the icon is in a notification area now.
    bool Available() const { return available_; }
    // Where the icon sits in the notification area; empty while it is in none.
    QRect IconGeometry() const;
    void SetHint(const QString& hint);
    QString Hint() const { return hint_; }
    void StartAnimation();
    void StopAnimation();  // back to the first image
    bool Animating() const { return animation_.isActive(); }
    void ShowBalloon(const QString& title, const QString& text);

    QAction* ShowAction() { return &showAction_; }
    QAction* ExitAction() { return &exitAction_; }
    QMenu* Menu() { return &menu_; }

  signals:
    void RestoreRequested();  // left click on the icon or "Anzeigen"
    void ExitRequested();     // "Beenden"
    void AvailabilityChanged(bool available);

  private:
    void NextFrame();
    // Qt tells of no notification area coming or going (it re-adds an icon only to a tray that
    // was there when the icon was shown), so the tray is looked for on a timer.
    void WatchTray();
    void ShowIcon();

    QSystemTrayIcon* icon_ = nullptr;
    bool available_ = false;
    QTimer watch_;
    QMenu menu_;
    QAction showAction_;
    QAction exitAction_;
    QTimer animation_;
    std::vector<QIcon> frames_;
    std::size_t frame_ = 0;
    QString hint_;
};

}  // namespace quillav
