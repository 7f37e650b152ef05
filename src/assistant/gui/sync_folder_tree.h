#pragma once

#include <QTreeWidget>
#include <string>

namespace quillav {

class RemoteBrowser;

// The FTP folder tree of step 2 (synchronisation): the top entry "[root]" for the server's
// "/", below it the folders, one level loaded when a folder is opened. Only the user picks a
// folder: a click on it, or a key that moves the current entry. Qt's own moves (the first
// entry made current when the tree gets the focus) pick nothing, so a stored folder is never
// replaced behind the user's back.
class SyncFolderTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit SyncFolderTree(RemoteBrowser& browser, QWidget* parent = nullptr);

    void Clear();
    // The top entry and the level "/", over the session's open connection, then the levels down
    // to `shown` (the folder the field names), which becomes the current entry. Throws when the
    // level "/" cannot be listed; a folder that cannot be shown is simply not current.
    void LoadTop(const QString& shown);
    // "/" for the top entry, otherwise the folder's path such as "/dir/sub".
    static QString PathOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* FindPath(const QString& path) const;

  signals:
    void FolderPicked(QString path);  // the user's picks only
    void LoadingChanged(bool loading);
    void LoadFailed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Expanded(QTreeWidgetItem* item);
    void ShowFolder(const QString& path);
    void LoadLevel(QTreeWidgetItem* item);

    RemoteBrowser& browser_;
    bool loading_ = false;
};

}  // namespace quillav
