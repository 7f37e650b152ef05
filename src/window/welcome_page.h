#pragma once

#include <QWidget>

#include "store/task_records.h"

namespace quillav {

// The page shown while there are no tasks: the way to the assistant for a new task.
class WelcomePage : public QWidget {
    Q_OBJECT
  public:
    explicit WelcomePage(QWidget* parent = nullptr);

  signals:
    void NewTaskRequested(quillav::TaskKind kind);
};

}  // namespace quillav
