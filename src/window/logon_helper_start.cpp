#include "window/logon_helper_start.h"

#include <QDir>
#include <QProcess>

namespace quillav {

bool StartLogonHelper(const QString& programFolder, bool registerStart) {
    const QString program = QDir(programFolder).filePath(QString::fromLatin1(kLogonHelperName));
    const QStringList arguments{registerStart ? QStringLiteral("/create")
                                              : QStringLiteral("/delete")};
    return QProcess::startDetached(program, arguments);
}

}  // namespace quillav
