/*
 * Constructs the main window, setting only its title.
 */
#include "shell/gui/main_window.h"

namespace quillav {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Quillaverendorix"));
}

}  // namespace quillav
