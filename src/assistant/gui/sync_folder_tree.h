#pragma once

#include <QTreeWidget>
#include <string>

namespace quillav {

class RemoteBrowser;

// The FTP folder tree of step 2 (synchronisation): the top entry "[root]" for the server's
// "/", below it the folders, one level loaded when a folder is opened. Picking an entry
// picks its folder.
class SyncFolderTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit SyncFolderTree(RemoteBrowser& browser, QWidget* parent = nullptr);

    void Clear();
    // The top entry and the level "/", over the session's open connection. Throws when the
    // level cannot be listed.
    void LoadTop();
    // "/" for the top entry, otherwise the folder's path such as "/dir/sub".
    static QString PathOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* FindPath(const QString& path) const;

  signals:
    void FolderPicked(QString path);
    void LoadingChanged(bool loading);
    void LoadFailed();

  private:
    void Expanded(QTreeWidgetItem* item);
    void LoadLevel(QTreeWidgetItem* item);

    RemoteBrowser& browser_;
    bool loading_ = false;
};

}  // namespace quillav
