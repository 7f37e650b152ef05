/*
 * Shows a remote server as a tree of check boxes that loads lazily, and turns the ticks into
 * backup picks. Each item stores its Kind under kKindRole. A folder not yet opened carries one
 * placeholder child, and opening it runs LoadLevel, which asks the browser for that path and then
 * applies any set-aside picks to the new children. Every check change made in code runs under a
 * QSignalBlocker, because itemChanged is wired to UserToggled and would otherwise cascade again.
 * CollectPicks reads the final ticks, and picks below folders that were never opened stay in the
 * set-aside sets.
 */
#include "assistant/gui/backup_check_tree.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyle>
#include <exception>
#include <optional>

#include "assistant/gui/remote_browser.h"
#include "assistant/remote_levels.h"

namespace quillav {
namespace {

// An item's Kind lives in this data role on column 0, and every item this class creates sets it.
constexpr int kKindRole = Qt::UserRole;

QIcon StandardIcon(QStyle::StandardPixmap pixmap) {
    return QApplication::style()->standardIcon(pixmap);
}

}  // namespace

BackupCheckTree::BackupCheckTree(RemoteBrowser& browser, QWidget* parent)
    : QTreeWidget(parent), browser_(browser) {
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this, &BackupCheckTree::Expanded);
    connect(this, &QTreeWidget::itemChanged, this, &BackupCheckTree::UserToggled);
}

BackupCheckTree::Kind BackupCheckTree::KindOf(const QTreeWidgetItem* item) {
    return static_cast<Kind>(item->data(0, kKindRole).toInt());
}

bool BackupCheckTree::HasPlaceholder(const QTreeWidgetItem* item) {
    return item->childCount() > 0 && KindOf(item->child(0)) == Placeholder;
}

std::string BackupCheckTree::PathOf(const QTreeWidgetItem* item) {
    // The path starts with its tail, "" for files and "/" otherwise, and the loop prepends "/name"
    // for each level up to the root, which adds nothing. Example: file b.txt in folder a gives
    // "/b.txt", then "/a/b.txt"; folder a gives "/a/"; the root alone gives "/".
    std::string path = KindOf(item) == File ? "" : "/";
    for (; item != nullptr && KindOf(item) != Root; item = item->parent()) {
        path = "/" + item->text(0).toStdString() + path;
    }
    return path;
}

QTreeWidgetItem* BackupCheckTree::FindPath(const std::string& path) const {
    // Walks every item depth first, building each path, and the first match wins. The const_cast
    // is needed because the iterator takes a non-const tree. Placeholders are skipped, so their
    // "..." text never matches.
    for (QTreeWidgetItemIterator it(const_cast<BackupCheckTree*>(this)); *it; ++it) {
        if (KindOf(*it) != Placeholder && PathOf(*it) == path) {
            return *it;
        }
    }
    return nullptr;
}

void BackupCheckTree::Clear() {
    // Clears the tree without firing itemChanged for the removed items.
    const QSignalBlocker blocker(this);
    clear();
}

void BackupCheckTree::LoadRoot(const QString& host) {
    {
        const QSignalBlocker blocker(this);
        clear();
        auto* root = new QTreeWidgetItem(this, {host});
        root->setData(0, kKindRole, Root);
        root->setIcon(0, StandardIcon(QStyle::SP_DriveNetIcon));
        QFont bold = root->font(0);
        bold.setBold(true);
        root->setFont(0, bold);
        root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        root->setCheckState(0, Qt::Unchecked);
        // The placeholder gives the root an expand arrow; its kind, not its "..." text, marks it
        // as a placeholder.
        new QTreeWidgetItem(root, {QStringLiteral("...")});
        root->child(0)->setData(0, kKindRole, Placeholder);
        // The root has no parent, so its state comes from the set-aside picks for "/".
        ApplyStoredPicks(root);
    }
    // Expanded outside the blocker, so itemExpanded fires and Expanded loads the level "/".
    topLevelItem(0)->setExpanded(true);
}

void BackupCheckTree::Expanded(QTreeWidgetItem* item) {
    // Only folders still holding a placeholder are loaded, and never while another level is
    // loading.
    if (loading_ || !HasPlaceholder(item)) {
        return;
    }
    if (!LoadLevel(item)) {
        {
            // Collapses with signals blocked; the placeholder stays, so opening the folder again
            // retries.
            const QSignalBlocker blocker(this);
            item->setExpanded(false);
        }
        emit LoadFailed();
    }
}

bool BackupCheckTree::LoadLevel(QTreeWidgetItem* node) {
    loading_ = true;
    emit LoadingChanged(true);
    std::optional<std::vector<RemoteLevelEntry>> entries;
    if (browser_.Connect()) {
        try {
            entries = LoadBackupLevel(browser_.Session(), PathOf(node));
        } catch (const std::exception&) {
            // the placeholder stays: opening the folder again tries again
        }
    }
    // Drop runs whether or not Connect succeeded, so every attempt releases the session.
    browser_.Drop();
    if (entries) {
        const QSignalBlocker blocker(this);
        setUpdatesEnabled(false);
        // The placeholder is always child 0, as HasPlaceholder checks. An empty level still counts
        // as loaded and leaves the folder without children.
        delete node->takeChild(0);
        for (const RemoteLevelEntry& entry : *entries) {
            AddEntry(node, entry);
        }
        for (int i = 0; i < node->childCount(); ++i) {
            ApplyStoredPicks(node->child(i));
        }
        // A checked or unchecked node passes its state to every new child, so only a partly ticked
        // node can change once its real children are known.
        if (node->checkState(0) == Qt::PartiallyChecked) {
            RecomputeFrom(node);
        }
        setUpdatesEnabled(true);
    }
    loading_ = false;
    emit LoadingChanged(false);
    return entries.has_value();
}

void BackupCheckTree::AddEntry(QTreeWidgetItem* node, const RemoteLevelEntry& entry) {
    auto* item = new QTreeWidgetItem(node, {QString::fromStdString(entry.name)});
    item->setData(0, kKindRole, entry.folder ? Folder : File);
    item->setIcon(0, StandardIcon(entry.folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // Under a partly ticked parent this gives Unchecked, and ApplyStoredPicks then decides from
    // the stored picks.
    item->setCheckState(0, node->checkState(0) == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    if (entry.hasContent) {
        // The placeholder is only enabled and gets no check box.
        auto* placeholder = new QTreeWidgetItem(item, {QStringLiteral("...")});
        placeholder->setData(0, kKindRole, Placeholder);
        placeholder->setFlags(Qt::ItemIsEnabled);
    }
}

void BackupCheckTree::ApplyStoredPicks(QTreeWidgetItem* node) {
    const QTreeWidgetItem* parent = node->parent();
    // Under a fully ticked or unticked parent the stored picks are not consulted; they stay set
    // aside until Collect drops them.
    if (parent != nullptr && parent->checkState(0) != Qt::PartiallyChecked) {
        node->setCheckState(0, parent->checkState(0));
        return;
    }
    const std::string path = PathOf(node);
    if (KindOf(node) == File) {
        // Erasing the pick as it is applied means each stored pick is applied at most once.
        if (picks_.tempFiles.erase(path) > 0) {
            node->setCheckState(0, Qt::Checked);
        }
        return;
    }
    if (picks_.tempFolders.erase(path) > 0) {
        node->setCheckState(0, Qt::Checked);
    } else if (AnyBelow(picks_.tempFolders, path) || AnyBelow(picks_.tempFiles, path)) {
        node->setCheckState(0, Qt::PartiallyChecked);
    } else {
        node->setCheckState(0, Qt::Unchecked);
    }
}

void BackupCheckTree::UserToggled(QTreeWidgetItem* item, int /*column*/) {
    const QSignalBlocker blocker(this);
    // Signals are blocked so that the cascade below and the recompute above do not re-enter this
    // handler.
    SetStateBelow(item, item->checkState(0));
    RecomputeFrom(item->parent());
}

void BackupCheckTree::SetStateBelow(QTreeWidgetItem* item, Qt::CheckState state) {
    if (KindOf(item) == Placeholder) {
        return;
    }
    item->setCheckState(0, state);
    for (int i = 0; i < item->childCount(); ++i) {
        SetStateBelow(item->child(i), state);
    }
}

// Each node from `item` up shows checked when all its children are, unchecked when none is.
void BackupCheckTree::RecomputeFrom(QTreeWidgetItem* item) {
    // Stops at the root's null parent, at a node still holding a placeholder, or at a childless
    // node. Example: children Checked and Unchecked set both flags, giving PartiallyChecked; a
    // single PartiallyChecked child also sets both flags.
    for (; item != nullptr && !HasPlaceholder(item) && item->childCount() > 0;
         item = item->parent()) {
        bool anyChecked = false;
        bool anyUnchecked = false;
        for (int i = 0; i < item->childCount(); ++i) {
            const Qt::CheckState state = item->child(i)->checkState(0);
            anyChecked |= state != Qt::Unchecked;
            anyUnchecked |= state != Qt::Checked;
        }
        item->setCheckState(0, !anyUnchecked ? Qt::Checked
                               : !anyChecked ? Qt::Unchecked
                                             : Qt::PartiallyChecked);
    }
}

void BackupCheckTree::CollectPicks() {
    // Only the final sets are rebuilt; tempFiles and tempFolders keep what no node has decided
    // yet.
    picks_.files.clear();
    picks_.folders.clear();
    if (topLevelItemCount() > 0) {
        Collect(topLevelItem(0));
    }
}

void BackupCheckTree::Collect(QTreeWidgetItem* item) {
    if (KindOf(item) == Placeholder) {
        return;
    }
    const std::string path = PathOf(item);
    const Qt::CheckState state = item->checkState(0);
    // A fully ticked or unticked node decides everything under it, so set-aside picks below it are
    // dropped; an unticked node records nothing itself.
    if (state != Qt::PartiallyChecked) {
        // A file's path gets a trailing slash as well, e.g. "/a/x" becomes "/a/x/".
        const std::string below = path.ends_with('/') ? path : path + "/";
        RemoveBelow(picks_.tempFiles, below);
        RemoveBelow(picks_.tempFolders, below);
        if (state == Qt::Checked) {
            (KindOf(item) == File ? picks_.files : picks_.folders).insert(path);
        }
        return;
    }
    // A partly ticked folder that was never opened holds only its placeholder, which Collect
    // skips, so its stored picks stay set aside.
    for (int i = 0; i < item->childCount(); ++i) {
        Collect(item->child(i));
    }
}

}  // namespace quillav
