#pragma once

#include <QApplication>

namespace quillav {

// The application object. An exception that escapes an event handler is written to the crash
// log and the event is dropped, instead of taking the event loop down with it.
class QuillavApplication : public QApplication {
    Q_OBJECT
  public:
    QuillavApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quillav
