/*
 * Creates the Qt application, shows the main window and runs the event loop until the application
 * quits.
 */
#include <QApplication>

#include "shell/gui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quillav::MainWindow window;
    window.show();
    return app.exec();
}
