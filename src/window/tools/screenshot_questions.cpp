/*
 * Saves pictures of three things Qt draws for the window: the yes/no question raised when the
 * selected task is deleted, a non-native folder dialog, and an edit field's standard context menu.
 * Each function builds or catches the widget, hands it to SavePicture and returns that result. The
 * delete question is caught by swapping the shared prompt hooks only for the length of
 * DeleteSelectedTask, so the order is: keep the hooks, replace them, delete, restore them.
 */
#include "screenshot_questions.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <memory>

#include "assistant/gui/user_prompts.h"
#include "picture_file.h"
#include "window/main_window.h"

namespace quillav {
namespace {

// Upper bound for the folder listing; once it passes, the dialog is drawn with whatever entries
// have arrived.
constexpr int kFolderListWaitMs = 5000;

}  // namespace

bool SaveDeleteQuestion(MainWindow& window, const QString& path) {
    // Kept by value and put back once the deletion returns, so later questions reach the earlier
    // hooks again.
    const UserPrompts before = Prompts();
    bool saved = false;
    // Draws the box instead of showing it and returns false, the "Nein" of the header, so no click
    // is needed; `saved` and `path` are captured by reference, which holds because the hook is
    // replaced before they go out of scope.
    Prompts().askYesNo = [&](QWidget* parent, const QString& text) {
        const auto box = MakeQuestionBox(parent, text);
        saved = SavePicture(*box, path);
        return false;
    };
    // If the deletion asks nothing, the hook never runs and the function returns false.
    window.DeleteSelectedTask();
    Prompts() = before;
    return saved;
}

bool SaveFolderDialog(QWidget& parent, const QString& start, const QString& path) {
    // As the settings page asks for its folder, in Qt's own dialog.
    QFileDialog dialog(&parent, QStringLiteral("Temporärer Ordner"), start);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    // The folder's entries arrive from a thread of their own: the picture waits for them.
    if (auto* model = dialog.findChild<QFileSystemModel*>()) {
        QEventLoop loaded;
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &loaded, &QEventLoop::quit);
        // Both the first directoryLoaded and the timeout quit the same loop; with `loaded` as the
        // context object, the timer cannot reach a loop that is gone.
        QTimer::singleShot(kFolderListWaitMs, &loaded, &QEventLoop::quit);
        dialog.show();
        loaded.exec();
    }
    // Also reached when no QFileSystemModel was found, then without any wait.
    return SavePicture(dialog, path);
}

bool SaveEditMenu(QLineEdit& field, const QString& path) {
    field.setFocus();
    // The menu from createStandardContextMenu belongs to the caller; the unique_ptr deletes it on
    // return.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    return SavePicture(*menu, path);
}

}  // namespace quillav
