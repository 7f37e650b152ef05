/*
 * Shows the tasks as a two-level tree. Each task kind gets one bold top-level group item, tagged
 * with the kind's number under kKindRole. The task rows beneath a group hold the name, the next
 * run and the last run. Select, UpdateRow, UpdateNextRun and RowTexts all find their row through
 * FindRow, which first finds the group through Group and then matches the caption. Groups carry
 * only the enabled flag, and Selected, the double-click handler and the Delete key act only on
 * items that have a parent, so a group header never counts as a task.
 */
#include "scheduling/gui/task_list.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "widgets/padded_cells.h"

namespace quillav {
namespace {

constexpr int kNameColumn = 0;
constexpr int kNextColumn = 1;
constexpr int kLastColumn = 2;
// The kind's number is stored in this role on each group item and read back by Group and Selected.
constexpr int kKindRole = Qt::UserRole;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

TaskList::TaskList(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(3);
    PadCells(this);  // the date columns fit their texts exactly
    setHeaderLabels({QStringLiteral("Auftragsname"), QStringLiteral("Nächste Durchführung"),
                     QStringLiteral("Letzte Durchführung")});
    headerItem()->setTextAlignment(kNextColumn, Qt::AlignCenter);
    headerItem()->setTextAlignment(kLastColumn, Qt::AlignCenter);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(kNextColumn, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(kLastColumn, QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setUniformRowHeights(true);
    // Only task rows, which are items with a parent, ask for editing; a double click on a group
    // header does nothing.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent()) {
            emit EditRequested();
        }
    });
}

QTreeWidgetItem* TaskList::Group(TaskKind kind) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = topLevelItem(i);
        if (group->data(kNameColumn, kKindRole).toInt() == static_cast<int>(kind)) {
            return group;
        }
    }
    return nullptr;
}

QTreeWidgetItem* TaskList::GroupOrNew(TaskKind kind) {
    if (QTreeWidgetItem* group = Group(kind)) {
        return group;
    }
    // The new group is appended after the existing ones, so groups appear in the order in which
    // their first rows arrive.
    auto* group = new QTreeWidgetItem(this, {Text(TaskGroupName(kind))});
    group->setData(kNameColumn, kKindRole, static_cast<int>(kind));
    // Enabled but not selectable, so clicking a group header selects nothing.
    group->setFlags(Qt::ItemIsEnabled);
    group->setFirstColumnSpanned(true);
    QFont font = group->font(kNameColumn);
    font.setBold(true);
    group->setFont(kNameColumn, font);
    group->setExpanded(true);
    return group;
}

void TaskList::Fill(const std::vector<TaskListRow>& rows) {
    // Taken before the rows are deleted, because it reads the selected item. Matching the new rows
    // by kind and name then restores the selection.
    const std::optional<ListedTask> selected = Selected();
    // Only the rows are deleted. A group that gets no rows in this fill stays as a header without
    // children.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        qDeleteAll(topLevelItem(i)->takeChildren());
    }
    for (const TaskListRow& row : rows) {
        auto* item = new QTreeWidgetItem(GroupOrNew(row.kind),
                                         {Text(row.name), Text(row.nextRun), Text(row.lastRun)});
        QFont bold = item->font(kNameColumn);
        bold.setBold(true);
        item->setFont(kNameColumn, bold);
        item->setTextAlignment(kNextColumn, Qt::AlignCenter);
        item->setTextAlignment(kLastColumn, Qt::AlignCenter);
        // When several rows share the same kind and name, the last of them becomes current.
        if (selected && selected->kind == row.kind && selected->name == row.name) {
            setCurrentItem(item);
        }
    }
}

int TaskList::TaskCount() const {
    int count = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        count += topLevelItem(i)->childCount();
    }
    return count;
}

std::optional<ListedTask> TaskList::Selected() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    // A selected group header, should one be selected, counts as no task.
    if (items.isEmpty() || !items.front()->parent()) {
        return std::nullopt;
    }
    const QTreeWidgetItem* item = items.front();
    // The kind comes from the parent group's role value, not from the row itself.
    return ListedTask{static_cast<TaskKind>(item->parent()->data(kNameColumn, kKindRole).toInt()),
                      item->text(kNameColumn).toStdString()};
}

void TaskList::Select(TaskKind kind, const std::string& name) {
    if (QTreeWidgetItem* item = FindRow(kind, name)) {
        setCurrentItem(item);
    }
}

QTreeWidgetItem* TaskList::FindRow(TaskKind kind, const std::string& name) const {
    const QTreeWidgetItem* group = Group(kind);
    const QString caption = Text(name);
    // A kind with no group yet gives a null group, which ends the loop at once and returns null.
    for (int i = 0; group && i < group->childCount(); ++i) {
        // Exact, case-sensitive match on the caption; the first matching row wins.
        if (group->child(i)->text(kNameColumn) == caption) {
            return group->child(i);
        }
    }
    return nullptr;
}

bool TaskList::UpdateRow(TaskKind kind, const std::string& name, const std::string& nextRun,
                         const std::string& lastRun) {
    QTreeWidgetItem* item = FindRow(kind, name);
    if (item) {
        item->setText(kNextColumn, Text(nextRun));
        item->setText(kLastColumn, Text(lastRun));
    }
    return item != nullptr;
}

bool TaskList::UpdateNextRun(TaskKind kind, const std::string& name, const std::string& nextRun) {
    QTreeWidgetItem* item = FindRow(kind, name);
    if (item) {
        item->setText(kNextColumn, Text(nextRun));
    }
    return item != nullptr;
}

QStringList TaskList::RowTexts(TaskKind kind, const std::string& name) const {
    const QTreeWidgetItem* item = FindRow(kind, name);
    if (!item) {
        return {};
    }
    return {item->text(kNameColumn), item->text(kNextColumn), item->text(kLastColumn)};
}

void TaskList::keyPressEvent(QKeyEvent* event) {
    // Delete is consumed even when nothing is selected, so the base class never sees it. The page
    // is told only when a task is selected.
    if (event->key() == Qt::Key_Delete) {
        if (Selected()) {
            emit DeleteRequested();
        }
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace quillav
