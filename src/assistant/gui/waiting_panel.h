#pragma once

#include <QLabel>

namespace quillav {

// "Bitte warten..." laid over its parent while a remote load runs; the parent is disabled
// meanwhile, so nothing below can start a second load.
class WaitingPanel : public QLabel {
    Q_OBJECT
  public:
    explicit WaitingPanel(QWidget* covered);
    void SetWaiting(bool waiting);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* covered_;
};

}  // namespace quillav
