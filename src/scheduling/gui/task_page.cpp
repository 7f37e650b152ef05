/*
 * Builds the task page: a heading, then the task list, which takes all spare height, then a row of
 * buttons with Execute pushed to the right by a stretch. The buttons and the list's signals are
 * only forwarded as the page's own signals. The New button opens a popup menu whose two actions
 * emit NewTaskRequested with the matching kind.
 */
#include "scheduling/gui/task_page.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "scheduling/gui/task_list.h"
#include "widgets/page_heading.h"

namespace quillav {

TaskPage::TaskPage(QWidget* parent)
    : QWidget(parent),
      list_(new TaskList(this)),
      new_(new QPushButton(QStringLiteral("Neuer Auftrag"), this)),
      edit_(new QPushButton(QStringLiteral("Auftrag bearbeiten"), this)),
      delete_(new QPushButton(QStringLiteral("Auftrag löschen"), this)),
      execute_(new QPushButton(QStringLiteral("Auftrag durchführen"), this)) {
    new_->setObjectName(QStringLiteral("newTaskButton"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageHeading(
        QStringLiteral("Aufträge"),
        QStringLiteral("Zeigt eine Übersicht aller Backup- und Synchronisationsaufträge an."),
        this));
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {new_, edit_, delete_}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    buttons->addWidget(execute_);
    layout->addLayout(buttons);

    // The menu is a child of the New button, so Qt deletes it together with the button.
    auto* menu = new QMenu(new_);
    connect(menu->addAction(QStringLiteral("Backup")), &QAction::triggered, this,
            [this] { emit NewTaskRequested(TaskKind::Backup); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Synchronisation")), &QAction::triggered, this,
            [this] { emit NewTaskRequested(TaskKind::Sync); });
    // Beside the button, not below it: the menu opens to its right, level with its top.
    connect(new_, &QPushButton::clicked, this,
            [this, menu] { menu->popup(new_->mapToGlobal(QPoint(new_->width() + 7, 0))); });
    connect(edit_, &QPushButton::clicked, this, &TaskPage::EditRequested);
    connect(delete_, &QPushButton::clicked, this, &TaskPage::DeleteRequested);
    connect(execute_, &QPushButton::clicked, this, &TaskPage::ExecuteRequested);
    // A double click and the Delete key in the list end in the same signals as the Edit and Delete
    // buttons, so the window handles both paths alike.
    connect(list_, &TaskList::EditRequested, this, &TaskPage::EditRequested);
    connect(list_, &TaskList::DeleteRequested, this, &TaskPage::DeleteRequested);
}

}  // namespace quillav
