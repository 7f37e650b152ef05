/*
 * Builds each page of the window and wraps it in a PageParts that tells the window what to call on
 * that page. onShow runs when the page comes to the front. connect hooks the page's leave and
 * applied signals to the window's handlers. The update page also fills startCheck and
 * followVersionLabel. Each connection uses the page itself as context, so it ends when the page is
 * deleted.
 */
#include "window/pages.h"

#include "logging/gui/protocol_page.h"
#include "update/gui/update_page.h"
#include "window/program_icon.h"
#include "window/settings_page.h"
#include "window/support_page.h"

namespace quillav {

PageParts MakeSettingsPage(SettingsStore& store, ProgramOptions& options, QWidget* parent) {
    auto* page = new SettingsPage(store, options, parent);
    PageParts parts;
    parts.widget = page;
    // Load rereads the store each time the page comes to the front, so the page never shows values
    // from an earlier visit.
    parts.onShow = [page] { page->Load(); };
    // Of the pages built here, only the settings page sets this flag.
    parts.locksNavigation = true;
    parts.connect = [page](std::function<void()> left, std::function<void()> applied) {
        QObject::connect(page, &SettingsPage::Left, page, std::move(left));
        QObject::connect(page, &SettingsPage::OptionsApplied, page, std::move(applied));
    };
    return parts;
}

PageParts MakeProtocolPage(const WorkingFolders& folders, QWidget* parent) {
    PageParts parts;
    parts.widget = new ProtocolPage(folders, parent);  // it reads both lists when shown
    return parts;
}

PageParts MakeSupportPage(QWidget* parent) {
    PageParts parts;
    parts.widget = new SupportPage(parent);
    return parts;
}

PageParts MakeUpdatePage(SettingsStore& store,
                         std::function<void(QString title, QString text)> balloon,
                         std::function<void(const QString& file)> openInstaller, QWidget* parent) {
    auto* page = new UpdatePage(store, std::move(openInstaller), parent);
    QObject::connect(page, &UpdatePage::BalloonRequested, page, std::move(balloon));
    PageParts parts;
    parts.widget = page;
    parts.onShow = [page] { page->StartCheck(); };
    parts.startCheck = [page] { page->StartStartupCheck(); };
    // `applied` is not connected to anything for this page.
    parts.connect = [page](std::function<void()> left, std::function<void()> /*applied*/) {
        QObject::connect(page, &UpdatePage::Left, page, std::move(left));
    };
    parts.followVersionLabel = [page](std::function<void(QString, bool)> show) {
        QObject::connect(page, &UpdatePage::VersionLabelChanged, page, std::move(show));
    };
    return parts;
}

QIcon WindowIcon() {
    return ProgramIcon();
}

}  // namespace quillav
