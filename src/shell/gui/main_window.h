#pragma once

#include <QMainWindow>

namespace quillav {

// The program's one window.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace quillav
