/*
 * Saves widgets as PNG pictures, either a single widget or a page once for each of its tabs.
 */
#include "picture_file.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>
#include <cstdio>

namespace quillav {

bool SavePicture(QWidget& widget, const QString& path, bool keepShown) {
    widget.show();
    // Lets the shown widget lay itself out and resize before it is measured and grabbed.
    QApplication::processEvents();
    const QSize needed = widget.minimumSizeHint();
    if (needed.width() > widget.width() || needed.height() > widget.height()) {
        std::fprintf(stderr, "%s: braucht %dx%d, hat %dx%d\n", qPrintable(path), needed.width(),
                     needed.height(), widget.width(), widget.height());
    }
    // Opaque and at the strongest compression: the pictures live in the repository.
    const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB888);
    // For PNG, quality 0 selects the strongest compression.
    const bool saved = picture.save(path, "PNG", 0);
    if (!keepShown) {
        widget.hide();
    }
    return saved;
}

bool SaveTabPictures(QWidget& page, const char* tabsName, const QStringList& names,
                     const QString& folder, const QString& suffix, bool keepShown) {
    auto* tabs = page.findChild<QTabWidget*>(QString::fromLatin1(tabsName));
    // Without a tab widget of that name, nothing is saved and the result is false.
    bool saved = tabs != nullptr;
    // Stops at whichever runs out first, the tabs or the names.
    for (int i = 0; tabs && i < tabs->count() && i < names.size(); ++i) {
        tabs->setCurrentIndex(i);
        // SavePicture comes before the &&, so every tab is still saved after an earlier one
        // failed.
        saved = SavePicture(page, folder + names[i] + suffix + QStringLiteral(".png"), keepShown) &&
                saved;
    }
    return saved;
}

}  // namespace quillav
