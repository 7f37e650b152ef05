/*
 * Builds the user guide's path beside the executable and hands it to the desktop's viewer, but
 * only when that file exists.
 */
#include "window/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace quillav {

QString HelpFilePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("hilfe.pdf"));
}

void OpenHelp() {
    const QString path = HelpFilePath();
    if (QFileInfo::exists(path)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

}  // namespace quillav
