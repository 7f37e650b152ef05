#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillav {

// The progress of the running task: its title, the current step with its bar, the whole run's
// bar, the speed, and "Abbrechen".
class ExecutionPage : public QWidget {
    Q_OBJECT
  public:
    explicit ExecutionPage(QWidget* parent = nullptr);

    void SetTitle(const QString& text);        // RzLabelExecuteName
    void SetActualText(const QString& text);   // RzLabelActual
    void SetActualSpeed(const QString& text);  // RzLabelActualSpeed
    void SetActualProgress(int percent);       // RzProgressBarActual
    void SetTotalProgress(int percent);        // RzProgressBarTotal

    QString Title() const;
    QString ActualText() const;
    QString SpeedText() const;
    int ActualProgress() const;
    int TotalProgress() const;
    QPushButton* CancelButton() const { return cancel_; }

  signals:
    void CancelClicked();

  private:
    QLabel* title_;
    QLabel* actual_;
    QLabel* speed_;
    QProgressBar* actualBar_;
    QProgressBar* totalBar_;
    QPushButton* cancel_;
};

}  // namespace quillav
