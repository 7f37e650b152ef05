#pragma once

#include <QWidget>

#include "shell/working_folders.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillav {

// The page "Protokoll": the event log in tab " Logfile " and the saved run reports of the
// reports folder in tab " Berichte ". Both are read afresh each time the page is shown.
class ProtocolPage : public QWidget {
    Q_OBJECT
  public:
    explicit ProtocolPage(const WorkingFolders& folders, QWidget* parent = nullptr);

    // Loads the whole log, newest entries in view (a missing log leaves the view as it was),
    // and lists the reports, newest first.
    void Refresh();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void LoadLog();
    void ListReports();
    void OpenReport(QTreeWidgetItem* item);
    void OpenSelectedReport();

    const WorkingFolders& folders_;  // the window settles them after building its pages
    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QTreeWidget* reports_ = nullptr;
    QPushButton* open_ = nullptr;
};

}  // namespace quillav
