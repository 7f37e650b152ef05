/*
 * Builds the page's heading and two buttons, each emitting NewTaskRequested with its task kind
 * when clicked. The object names let tests and tools find the buttons.
 */
#include "window/welcome_page.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/page_heading.h"

namespace quillav {

WelcomePage::WelcomePage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageHeading(QStringLiteral("Willkommen in Quillaverendorix"),
                                  QStringLiteral("Was möchten Sie als Nächstes tun?"), this));
    auto* backup = new QPushButton(QStringLiteral("Neuen Backup-Auftrag erstellen"), this);
    auto* sync = new QPushButton(QStringLiteral("Neuen Synchronisations-Auftrag erstellen"), this);
    backup->setObjectName(QStringLiteral("newBackupButton"));
    sync->setObjectName(QStringLiteral("newSyncButton"));
    for (QPushButton* button : {backup, sync}) {
        // Twice their natural height; the stretch below keeps both at the top of the page.
        button->setMinimumHeight(button->sizeHint().height() * 2);
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(backup, &QPushButton::clicked, this,
            [this] { emit NewTaskRequested(TaskKind::Backup); });
    connect(sync, &QPushButton::clicked, this, [this] { emit NewTaskRequested(TaskKind::Sync); });
}

}  // namespace quillav
