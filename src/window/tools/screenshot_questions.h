#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace quillav {

class MainWindow;

// Pictures of what Qt draws for the window, to see that it speaks German: the question the
// window asks before it deletes the selected task (answered "Nein"), the folder dialog of the
// settings opened at `start`, and the context menu of an edit field.
bool SaveDeleteQuestion(MainWindow& window, const QString& path);
bool SaveFolderDialog(QWidget& parent, const QString& start, const QString& path);
bool SaveEditMenu(QLineEdit& field, const QString& path);

}  // namespace quillav
