#pragma once

#include <QTreeWidget>
#include <string>

#include "assistant/gui/backup_picks.h"

namespace quillav {

class RemoteBrowser;
struct RemoteLevelEntry;

// The backup tree of step 2: the server as root, its folders and files loaded one level at a
// time when a folder is opened, each with a check box. Ticking a node ticks everything below
// it; a node above shows ticked, unticked or partly ticked after its children. The picks of
// an edited task appear as their folders are opened.
class BackupCheckTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit BackupCheckTree(RemoteBrowser& browser, QWidget* parent = nullptr);

    void Clear();
    // The root node for the server, its state from the set-aside picks, and the level "/".
    void LoadRoot(const QString& host);
    // Turns the tree's ticks into `Picks().files` and `.folders`, dropping the set-aside
    // picks that the tree now decides.
    void CollectPicks();
    BackupPicks& Picks() { return picks_; }

    // The remote path of a node: folders (and the root, "/") end with "/".
    static std::string PathOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* FindPath(const std::string& path) const;

  signals:
    void LoadingChanged(bool loading);
    void LoadFailed();

  private:
    enum Kind { Root, Folder, File, Placeholder };
    static Kind KindOf(const QTreeWidgetItem* item);
    static bool HasPlaceholder(const QTreeWidgetItem* item);

    void Expanded(QTreeWidgetItem* item);
    bool LoadLevel(QTreeWidgetItem* node);
    void AddEntry(QTreeWidgetItem* node, const RemoteLevelEntry& entry);
    void ApplyStoredPicks(QTreeWidgetItem* node);
    void UserToggled(QTreeWidgetItem* item, int column);
    void SetStateBelow(QTreeWidgetItem* item, Qt::CheckState state);
    void RecomputeFrom(QTreeWidgetItem* item);
    void Collect(QTreeWidgetItem* item);

    RemoteBrowser& browser_;
    BackupPicks picks_;
    bool loading_ = false;
};

}  // namespace quillav
