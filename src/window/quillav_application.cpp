#include "window/quillav_application.h"

#include <QProxyStyle>
#include <QStyleOption>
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
            result.rwidth() += 2 * option->fontMetrics.averageCharWidth();
        }
        return result;
    }
};

}  // namespace

QuillavApplication::QuillavApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setStyle(new RoomyButtons(style()->name()));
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
