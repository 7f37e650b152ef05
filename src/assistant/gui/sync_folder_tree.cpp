#include "assistant/gui/sync_folder_tree.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>
#include <exception>

#include "assistant/gui/remote_browser.h"
#include "assistant/remote_levels.h"

namespace quillav {
namespace {

constexpr int kPlaceholderRole = Qt::UserRole;

bool IsPlaceholder(const QTreeWidgetItem* item) {
    return item->data(0, kPlaceholderRole).toBool();
}

void AddPlaceholder(QTreeWidgetItem* item) {
    auto* placeholder = new QTreeWidgetItem(item, {QStringLiteral("...")});
    placeholder->setData(0, kPlaceholderRole, true);
    placeholder->setFlags(Qt::NoItemFlags);
}

}  // namespace

SyncFolderTree::SyncFolderTree(RemoteBrowser& browser, QWidget* parent)
    : QTreeWidget(parent), browser_(browser) {
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this, &SyncFolderTree::Expanded);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr && !IsPlaceholder(item)) {
            emit FolderPicked(PathOf(item));
        }
    });
}

void SyncFolderTree::Clear() {
    const QSignalBlocker blocker(this);
    clear();
}

void SyncFolderTree::LoadTop() {
    Clear();
    auto* top = new QTreeWidgetItem(this, {QStringLiteral("[root]")});
    top->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon));
    LoadLevel(top);
}

QString SyncFolderTree::PathOf(const QTreeWidgetItem* item) {
    QString path;
    for (; item != nullptr && item->parent() != nullptr; item = item->parent()) {
        path = QLatin1Char('/') + item->text(0) + path;
    }
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QTreeWidgetItem* SyncFolderTree::FindPath(const QString& path) const {
    for (QTreeWidgetItemIterator it(const_cast<SyncFolderTree*>(this)); *it; ++it) {
        if (!IsPlaceholder(*it) && PathOf(*it) == path) {
            return *it;
        }
    }
    return nullptr;
}

void SyncFolderTree::Expanded(QTreeWidgetItem* item) {
    if (loading_ || item->childCount() == 0 || !IsPlaceholder(item->child(0))) {
        return;
    }
    loading_ = true;
    emit LoadingChanged(true);
    {
        const QSignalBlocker blocker(this);
        delete item->takeChild(0);
    }
    bool loaded = false;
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
        emit LoadFailed();
    }
}

void SyncFolderTree::LoadLevel(QTreeWidgetItem* item) {
    const auto entries = LoadFolderLevel(browser_.Session(), PathOf(item).toStdString());
    const QSignalBlocker blocker(this);
    const QIcon folderIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    for (const RemoteLevelEntry& entry : entries) {
        auto* child = new QTreeWidgetItem(item, {QString::fromStdString(entry.name)});
        child->setIcon(0, folderIcon);
        if (entry.hasContent) {
            AddPlaceholder(child);
        }
    }
}

}  // namespace quillav
