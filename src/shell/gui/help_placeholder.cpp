// Opens the user guide until the help module of the window takes this function's place.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quillav {

void OpenHelp() {
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/hilfe.pdf");
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));  // a missing file is not reported
}

}  // namespace quillav
