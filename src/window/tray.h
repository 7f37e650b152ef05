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
// animation while a run lasts. The icon appears only where the desktop has a notification
// area; the menu's actions exist everywhere, so the window can be driven the same way.
class Tray : public QObject {
    Q_OBJECT
  public:
    Tray(const QIcon& icon, QObject* parent);

    bool Available() const { return icon_ != nullptr; }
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

  private:
    void NextFrame();

    QSystemTrayIcon* icon_ = nullptr;
    QMenu menu_;
    QAction showAction_;
    QAction exitAction_;
    QTimer animation_;
    std::vector<QIcon> frames_;
    std::size_t frame_ = 0;
    QString hint_;
};

}  // namespace quillav
