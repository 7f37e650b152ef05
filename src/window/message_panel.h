#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;

namespace quillav {

// The floating panel for short messages: centred over its parent, hidden after the given time,
// at a click on it, or (through the window) at any key.
class MessagePanel : public QFrame {
    Q_OBJECT
  public:
    explicit MessagePanel(QWidget* parent);

    // A second call while visible replaces the text and restarts the time.
    void ShowText(const QString& text, int milliseconds);
    void HidePanel();
    QString Text() const;
    bool TimerActive() const { return timer_.isActive(); }
    // Centres the panel again, e.g. after the parent changed its size.
    void Recentre();

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QLabel* label_;
    QTimer timer_;
};

}  // namespace quillav
