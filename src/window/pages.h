#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/settings_store.h"
#include "shell/program_options.h"
#include "shell/working_folders.h"

namespace quillav {

// A page of the window made elsewhere, with what the window does with it.
struct PageParts {
    QWidget* widget = nullptr;
    std::function<void()> onShow;  // when the page comes to the front
    // The settings page: the window stops the scheduler and locks the navigation until
    // `left` runs (the user left the page); `applied` runs after new options were stored.
    bool locksNavigation = false;
    std::function<void(std::function<void()> left, std::function<void()> applied)> connect;
    std::function<void()> startCheck;  // the update page: starts the check for a new version
    // The update page: the header's version label follows the check's result.
    std::function<void(std::function<void(QString text, bool newer)>)> followVersionLabel;
};

// One function per page, so that putting the finished page in is a change in one place.
PageParts MakeSettingsPage(SettingsStore& store, ProgramOptions& options, QWidget* parent);
PageParts MakeProtocolPage(const WorkingFolders& folders, QWidget* parent);
PageParts MakeSupportPage(QWidget* parent);
// `balloon` shows a message in the notification area (the update page's news);
// `openInstaller` opens the checked installer and ends the program.
PageParts MakeUpdatePage(SettingsStore& store,
                         std::function<void(QString title, QString text)> balloon,
                         std::function<void(const QString& file)> openInstaller, QWidget* parent);
// The program's icon.
QIcon WindowIcon();

}  // namespace quillav
