#pragma once

#include <QTreeWidget>
#include <optional>
#include <string>
#include <vector>

#include "scheduling/task_list_rows.h"

namespace quillav {

// A task as the list names it.
struct ListedTask {
    TaskKind kind;
    std::string name;
};

// The list of every task, grouped "Backup" / "Synchronisation", with next and last run. A group
// appears with its first row and stays; the rows mirror the store and are changed in place.
class TaskList : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TaskList(QWidget* parent = nullptr);

    // Rebuilds every row; the task that was selected stays selected.
    void Fill(const std::vector<TaskListRow>& rows);
    int TaskCount() const;
    std::optional<ListedTask> Selected() const;
    void Select(TaskKind kind, const std::string& name);

    // The first row of that caption in the kind's group; false when there is none.
    bool UpdateRow(TaskKind kind, const std::string& name, const std::string& nextRun,
                   const std::string& lastRun);
    bool UpdateNextRun(TaskKind kind, const std::string& name, const std::string& nextRun);
    // The texts of a row (caption, next, last); empty when there is no such row.
    QStringList RowTexts(TaskKind kind, const std::string& name) const;
    QTreeWidgetItem* Group(TaskKind kind) const;

  signals:
    void EditRequested();    // double click on a task
    void DeleteRequested();  // the Delete key

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QTreeWidgetItem* GroupOrNew(TaskKind kind);
    QTreeWidgetItem* FindRow(TaskKind kind, const std::string& name) const;
};

}  // namespace quillav
