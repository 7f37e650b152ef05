/*
 * Wraps event delivery so that an exception escaping any event handler is written to the crash log
 * instead of ending the program. The event then counts as not handled (false).
 */
#include "shell/gui/quillav_application.h"

#include <exception>

#include "shell/crash_log.h"

namespace quillav {

QuillavApplication::QuillavApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuillavApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        WriteCrashEntry(error.what());
    } catch (...) {
        WriteCrashEntry("Ausnahme unbekannter Art");
    }
    return false;
}

}  // namespace quillav
