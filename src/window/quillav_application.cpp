/*
 * Sets up the application object: a proxy of the desktop's current style that widens push buttons,
 * Qt's German translations, and event dispatch that catches exceptions. notify wraps Qt's own
 * dispatch. An exception it catches becomes a crash-log entry, and the event counts as not
 * handled.
 */
#include "window/quillav_application.h"

#include <QLibraryInfo>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTranslator>
#include <exception>

#include "shell/crash_log.h"

namespace quillav {

namespace {

// The desktop's own style, with room beside every button's caption: with some styles the
// longer German captions ("Einstellungen", "Übernehmen") touch the button's edges.
class RoomyButtons : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_PushButton && option) {
            // The button grows by two average character widths, so with an 8-pixel average it is
            // 16 pixels wider, about one character on each side.
            result.rwidth() += 2 * option->fontMetrics.averageCharWidth();
        }
        return result;
    }
};

}  // namespace

bool InstallGermanQtTexts(QCoreApplication& application) {
    // The application owns the translator, so it lives as long as the application does. A failed
    // load deletes it at once instead.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QuillavApplication::QuillavApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setStyle(new RoomyButtons(style()->name()));
    InstallGermanQtTexts(*this);
}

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
