#pragma once

#include <QApplication>

namespace quillav {

// The application object. An exception that escapes an event handler is written to the crash
// log and the event is dropped, instead of taking the event loop down with it.
// Qt's own texts (standard buttons, file and folder dialogs, the edit fields' context menus)
// are German too, whatever language the desktop speaks.
class QuillavApplication : public QApplication {
    Q_OBJECT
  public:
    QuillavApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Installs Qt's German translations (Debian: qt6-translations-l10n) into the application;
// false when they are not installed, and the standard texts stay English.
bool InstallGermanQtTexts(QCoreApplication& application);

}  // namespace quillav
