#pragma once

#include <QWidget>

#include "store/task_records.h"

class QPushButton;

namespace quillav {

class TaskList;

// The page "Aufträge": the task list and its buttons. The page only reports what the user
// asked for; the window does it.
class TaskPage : public QWidget {
    Q_OBJECT
  public:
    explicit TaskPage(QWidget* parent = nullptr);

    TaskList* List() const { return list_; }
    QPushButton* ExecuteButton() const { return execute_; }
    QPushButton* EditButton() const { return edit_; }
    QPushButton* DeleteButton() const { return delete_; }

  signals:
    void NewTaskRequested(quillav::TaskKind kind);
    void EditRequested();
    void DeleteRequested();
    void ExecuteRequested();

  private:
    TaskList* list_;
    QPushButton* new_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* execute_;
};

}  // namespace quillav
