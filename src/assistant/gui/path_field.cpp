/*
 * A line edit with a browse button that opens Qt's own, non-native file dialog. Browse sets up the
 * dialog by the pick kind. For a folder it starts at the typed folder or else the home folder. For
 * a certificate file it starts at the typed file's folder and preselects that file. An accepted
 * choice is written back with native separators.
 */
#include "assistant/gui/path_field.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace quillav {

PathField::PathField(Pick pick, QString dialogTitle, QWidget* parent)
    : QWidget(parent),
      pick_(pick),
      title_(std::move(dialogTitle)),
      edit_(new QLineEdit),
      browse_(new QToolButton) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_, 1);
    browse_->setText(QStringLiteral("…"));
    browse_->setToolTip(QStringLiteral("Durchsuchen"));
    layout->addWidget(browse_);
    // Focus given to the widget goes on to the line edit.
    setFocusProxy(edit_);
    connect(browse_, &QToolButton::clicked, this, &PathField::Browse);
}

QString PathField::Text() const {
    return edit_->text();
}

void PathField::SetText(const QString& text) {
    edit_->setText(text);
}

void PathField::Browse() {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QFileInfo start(Text());
    if (pick_ == Pick::Folder) {
        dialog.setWindowTitle(title_ + QStringLiteral(" – Quillaverendorix"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // Text that names no existing folder starts the dialog in the home folder.
        dialog.setDirectory(start.isDir() ? start.absoluteFilePath() : HomeFolder());
    } else {
        dialog.setWindowTitle(title_);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("PEM-Zertifikate (*.pem *.crt *.cer *.key)"),
                               QStringLiteral("Alle Dateien (*)")});
        // Hidden files are listed too, so they can be picked.
        dialog.setFilter(dialog.filter() | QDir::Hidden);
        // For text naming a file or a path that does not exist, absolutePath gives the containing
        // folder; relative text resolves against the working directory.
        dialog.setDirectory(start.isDir() ? start.absoluteFilePath() : start.absolutePath());
        if (start.isFile()) {
            dialog.selectFile(start.absoluteFilePath());
        }
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // Only the first selected path is taken, with native separators (backslashes on Windows).
        SetText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    }
}

QString HomeFolder() {
    // QDir::homePath uses "/" on every platform, so the trailing separator matches it.
    return QDir::homePath() + QLatin1Char('/');
}

}  // namespace quillav
