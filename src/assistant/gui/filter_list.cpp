#include "assistant/gui/filter_list.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QTimer>

namespace quillav {
namespace {

const QString kEverything = QStringLiteral("*.*");

}  // namespace

FilterList::FilterList(Role role, QWidget* parent) : QTreeWidget(parent), role_(role) {
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Filter")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    connect(this, &QTreeWidget::itemChanged, this, &FilterList::EntryEdited);
}

std::vector<std::string> FilterList::Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        entries.push_back(topLevelItem(i)->text(0).toStdString());
    }
    return entries;
}

void FilterList::SetEntries(const std::vector<std::string>& entries) {
    clear();
    for (const std::string& entry : entries) {
        Append(QString::fromStdString(entry));
    }
    KeepIncludeFilled();
}

QTreeWidgetItem* FilterList::Append(const QString& text) {
    changing_ = true;
    auto* item = new QTreeWidgetItem(this, {text});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    changing_ = false;
    return item;
}

void FilterList::AddEntry() {
    QTreeWidgetItem* item = Append(QStringLiteral("filter"));
    clearSelection();
    setCurrentItem(item);
    scrollToItem(item);
    editItem(item, 0);
}

void FilterList::RemoveSelected() {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    for (QTreeWidgetItem* item : selected) {
        delete item;
    }
    KeepIncludeFilled();
}

void FilterList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        RemoveSelected();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FilterList::EntryEdited(QTreeWidgetItem* item) {
    if (changing_ || !item->text(0).isEmpty()) {
        return;
    }
    if (role_ == Role::Include && topLevelItemCount() == 1) {
        changing_ = true;
        item->setText(0, kEverything);
        changing_ = false;
        return;
    }
    // The editor still belongs to the entry until the view has closed it.
    const QPersistentModelIndex index = indexFromItem(item);
    QTimer::singleShot(0, this, [this, index] {
        if (index.isValid()) {
            delete itemFromIndex(index);
        }
    });
}

void FilterList::KeepIncludeFilled() {
    if (role_ == Role::Include && topLevelItemCount() == 0) {
        Append(kEverything);
    }
}

}  // namespace quillav
