/*
 * Builds the settings, protocol, support and update pages, each as a placeholder: a heading, an
 * optional subtitle and a fixed notice. Each is returned in a PageParts whose other members are
 * value-initialised. The store, options, folders and balloon arguments are accepted but not read.
 * WindowIcon falls back to a standard style icon when the application has none set.
 */
#include "shell/gui/pages.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/gui/page_heading.h"

namespace quillav {
namespace {

// A page whose contents come with a later version of the window.
QWidget* PlaceholderPage(const QString& title, const QString& subtitle, QWidget* parent) {
    // Parented to `parent`, and the layout and labels to the page, so Qt deletes them along with
    // it.
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(PageHeading(title, subtitle, page));
    auto* text = new QLabel(QStringLiteral("Diese Seite ist in Vorbereitung."), page);
    // The object name lets a style sheet address the notice.
    text->setObjectName(QStringLiteral("placeholderText"));
    layout->addWidget(text);
    // The stretch keeps the heading and the notice at the top of the page.
    layout->addStretch();
    return page;
}

}  // namespace

PageParts MakeSettingsPage(SettingsStore& /*store*/, ProgramOptions& /*options*/, QWidget* parent) {
    return {PlaceholderPage(QStringLiteral("Einstellungen"), {}, parent), {}, false, {}, {}};
}

PageParts MakeProtocolPage(const WorkingFolders& /*folders*/, QWidget* parent) {
    return {PlaceholderPage(QStringLiteral("Protokoll"),
                            QStringLiteral("Zeigt das Logfile und erstellte Berichte von Backups "
                                           "und Synchronisationen an."),
                            parent),
            {},
            false,
            {},
            {}};
}

PageParts MakeSupportPage(QWidget* parent) {
    return {PlaceholderPage(QStringLiteral("Support"), {}, parent), {}, false, {}, {}};
}

PageParts MakeUpdatePage(SettingsStore& /*store*/,
                         std::function<void(QString, QString)> /*balloon*/, QWidget* parent) {
    return {PlaceholderPage(QStringLiteral("Update-Assistent"), {}, parent), {}, false, {}, {}};
}

QIcon WindowIcon() {
    const QIcon own = QApplication::windowIcon();
    // A null application icon falls back to the style's network-drive icon.
    return own.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon) : own;
}

}  // namespace quillav
