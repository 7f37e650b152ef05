/*
 * An editable, sorted one-column list of filter patterns. Its items are FilterEntry objects whose
 * ordering defers to the list's SortsBefore, so Qt's sorting follows the collator. Append sets
 * changing_ around item creation so that EntryEdited ignores it. EntryEdited handles an entry
 * edited to empty text: it resets a lone include entry to "*.*" and otherwise deletes the entry on
 * a later event loop turn. SetEntries and RemoveSelected finish with KeepIncludeFilled, so the
 * include list keeps at least one entry.
 */
#include "assistant/gui/filter_list.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QTimer>

namespace quillav {
namespace {

const QString kEverything = QStringLiteral("*.*");

class FilterEntry : public QTreeWidgetItem {
  public:
    FilterEntry(FilterList* list, const QString& text) : QTreeWidgetItem(list, {text}) {}
    // Qt calls this while sorting; delegating to the owning list makes every item compare with the
    // same collator.
    bool operator<(const QTreeWidgetItem& other) const override {
        const auto* list = static_cast<const FilterList*>(treeWidget());
        return list->SortsBefore(text(0), other.text(0));
    }
};

}  // namespace

FilterList::FilterList(Role role, QWidget* parent) : QTreeWidget(parent), role_(role) {
    // The collator ignores case; SortsBefore breaks its ties by exact text.
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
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

// Entries equal but for case keep their order by exact text, the same in every locale.
bool FilterList::SortsBefore(const QString& a, const QString& b) const {
    const int order = collator_.compare(a, b);
    // Example: "Abc" and "abc" collate equal, so the plain QString comparison decides and puts
    // "Abc" first, since 'A' has the lower code.
    return order != 0 ? order < 0 : a < b;
}

void FilterList::SetEntries(const std::vector<std::string>& entries) {
    // Existing entries are deleted first, so loading replaces the list rather than adding to it.
    clear();
    for (const std::string& entry : entries) {
        Append(QString::fromStdString(entry));
    }
    KeepIncludeFilled();
}

QTreeWidgetItem* FilterList::Append(const QString& text) {
    // Creating and flagging an item may emit itemChanged; changing_ keeps EntryEdited from
    // treating that as a user's edit.
    changing_ = true;
    auto* item = new FilterEntry(this, text);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    changing_ = false;
    return item;
}

void FilterList::AddEntry() {
    // The new entry starts as "filter", is the only one selected, and has its editor opened at
    // once.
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
    // While an editor is open, Delete goes to the editor, so it removes characters rather than
    // entries.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        RemoveSelected();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FilterList::EntryEdited(QTreeWidgetItem* item) {
    // Only an edit that leaves the text empty matters; non-empty texts and changes made under
    // changing_ pass through.
    if (changing_ || !item->text(0).isEmpty()) {
        return;
    }
    // The only include entry is not removed but reset to "*.*", so the include list never empties.
    if (role_ == Role::Include && topLevelItemCount() == 1) {
        changing_ = true;
        item->setText(0, kEverything);
        changing_ = false;
        return;
    }
    // The editor still belongs to the entry until the view has closed it.
    const QPersistentModelIndex index = indexFromItem(item);
    // If the entry is gone by the time this runs, for example removed by RemoveSelected, the
    // persistent index is invalid and nothing is deleted twice.
    QTimer::singleShot(0, this, [this, index] {
        if (index.isValid()) {
            delete itemFromIndex(index);
        }
    });
}

void FilterList::KeepIncludeFilled() {
    // "*.*" goes in through Append, so EntryEdited ignores its insertion.
    if (role_ == Role::Include && topLevelItemCount() == 0) {
        Append(kEverything);
    }
}

}  // namespace quillav
