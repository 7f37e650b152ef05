/*
 * A lazily loaded tree of the folders on one FTP server. A folder that has content gets a disabled
 * "..." placeholder child. Opening it runs Expanded, which opens a connection through the
 * RemoteBrowser, lists that one level in place of the placeholder and drops the connection again.
 * LoadTop builds the "[root]" entry and the "/" level on an already open connection, then
 * ShowFolder walks down to a given folder. Items store no paths: PathOf rebuilds them from item
 * texts up to the root. FolderPicked is emitted only for clicks and for key moves; loads block
 * signals while they change the tree.
 */
#include "assistant/gui/sync_folder_tree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <exception>

#include "assistant/gui/remote_browser.h"
#include "assistant/remote_levels.h"

namespace quillav {
namespace {

// Only placeholders set this role; for real folders the data is empty and toBool gives false.
constexpr int kPlaceholderRole = Qt::UserRole;

bool IsPlaceholder(const QTreeWidgetItem* item) {
    return item->data(0, kPlaceholderRole).toBool();
}

void AddPlaceholder(QTreeWidgetItem* item) {
    auto* placeholder = new QTreeWidgetItem(item, {QStringLiteral("...")});
    placeholder->setData(0, kPlaceholderRole, true);
    // No flags leave the placeholder disabled and unselectable; the click handler still checks for
    // it.
    placeholder->setFlags(Qt::NoItemFlags);
}

}  // namespace

SyncFolderTree::SyncFolderTree(RemoteBrowser& browser, QWidget* parent)
    : QTreeWidget(parent), browser_(browser) {
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this, &SyncFolderTree::Expanded);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!IsPlaceholder(item)) {
            emit FolderPicked(PathOf(item));
        }
    });
}

void SyncFolderTree::keyPressEvent(QKeyEvent* event) {
    // The current item is compared before and after the base handler, so only keys that really
    // move it emit. A move onto a placeholder emits nothing.
    const QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* after = currentItem();
    if (after != before && after != nullptr && !IsPlaceholder(after)) {
        emit FolderPicked(PathOf(after));
    }
}

void SyncFolderTree::Clear() {
    // Signals are blocked so emptying the tree fires none of its change signals.
    const QSignalBlocker blocker(this);
    clear();
}

void SyncFolderTree::LoadTop(const QString& shown) {
    Clear();
    auto* top = new QTreeWidgetItem(this, {QStringLiteral("[root]")});
    top->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon));
    // LoadLevel may throw here, which leaves LoadTop before ShowFolder with the bare top entry in
    // the tree.
    LoadLevel(top);
    ShowFolder(shown);
}

// Opens the levels down to the folder, on the connection still open, and makes it current.
// A folder no longer on the server leaves nothing current: the field keeps its text.
void SyncFolderTree::ShowFolder(const QString& path) {
    QTreeWidgetItem* item = topLevelItem(0);
    try {
        // SkipEmptyParts means "/" yields no names and leaves the top entry current; "/dir//sub/"
        // gives dir then sub.
        for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            // A level that still holds its placeholder is listed now, on the open connection,
            // before its children are searched.
            if (item->childCount() > 0 && IsPlaceholder(item->child(0))) {
                LoadLevel(item);
            }
            QTreeWidgetItem* child = nullptr;
            for (int i = 0; i < item->childCount() && child == nullptr; ++i) {
                // Names compare exactly, case included; the first match is taken.
                if (item->child(i)->text(0) == name && !IsPlaceholder(item->child(i))) {
                    child = item->child(i);
                }
            }
            if (child == nullptr) {
                // No folder of that name: nothing becomes current.
                return;
            }
            item = child;
        }
    } catch (const std::exception&) {
        return;  // a level on the way cannot be listed: opening it by hand tries again
    }
    // Expanding the ancestors emits itemExpanded, but Expanded returns at once because none of
    // these levels still starts with a placeholder.
    for (QTreeWidgetItem* above = item->parent(); above != nullptr; above = above->parent()) {
        above->setExpanded(true);
    }
    setCurrentItem(item);
    scrollToItem(item);
}

QString SyncFolderTree::PathOf(const QTreeWidgetItem* item) {
    QString path;
    // The loop stops below the top entry, whose "[root]" text is in no path: dir > sub yields
    // "/dir/sub", and the top entry alone gives an empty string, returned as "/".
    for (; item != nullptr && item->parent() != nullptr; item = item->parent()) {
        path = QLatin1Char('/') + item->text(0) + path;
    }
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QTreeWidgetItem* SyncFolderTree::FindPath(const QString& path) const {
    // The iterator needs a non-const tree. It visits every loaded item in order and returns the
    // first real one whose rebuilt path matches.
    for (QTreeWidgetItemIterator it(const_cast<SyncFolderTree*>(this)); *it; ++it) {
        if (!IsPlaceholder(*it) && PathOf(*it) == path) {
            return *it;
        }
    }
    return nullptr;
}

void SyncFolderTree::Expanded(QTreeWidgetItem* item) {
    // Does nothing during another load, and nothing for a folder already loaded or without
    // children.
    if (loading_ || item->childCount() == 0 || !IsPlaceholder(item->child(0))) {
        return;
    }
    loading_ = true;
    // loading_ and LoadingChanged bracket the whole load; the assistant connects LoadingChanged to
    // its busy state.
    emit LoadingChanged(true);
    {
        const QSignalBlocker blocker(this);
        delete item->takeChild(0);
    }
    bool loaded = false;
    // Each opened folder gets its own connection: Connect, list one level, then Drop whether the
    // listing worked or not.
    if (browser_.Connect()) {
        try {
            LoadLevel(item);
            loaded = true;
        } catch (const std::exception&) {
        }
    }
    browser_.Drop();
    loading_ = false;
    emit LoadingChanged(false);
    if (!loaded) {
        // Sent only after LoadingChanged(false), so the assistant is no longer busy when it shows
        // the message.
        emit LoadFailed();
    }
}

void SyncFolderTree::LoadLevel(QTreeWidgetItem* item) {
    // The listing comes before any change to the tree, so if LoadFolderLevel throws, the item
    // stays as it was.
    const auto entries = LoadFolderLevel(browser_.Session(), PathOf(item).toStdString());
    const QSignalBlocker blocker(this);
    // ShowFolder calls this with the placeholder still present, while Expanded has already removed
    // it; the check handles both.
    if (item->childCount() > 0 && IsPlaceholder(item->child(0))) {
        delete item->takeChild(0);
    }
    const QIcon folderIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    for (const RemoteLevelEntry& entry : entries) {
        auto* child = new QTreeWidgetItem(item, {QString::fromStdString(entry.name)});
        child->setIcon(0, folderIcon);
        // Only entries with content get a placeholder, so empty folders show no expand arrow.
        if (entry.hasContent) {
            AddPlaceholder(child);
        }
    }
}

}  // namespace quillav
