#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quillav {

// Shows `widget`, lets it lay itself out, grabs it into the PNG file `path` and hides it
// again unless `keepShown`. Says on stderr when the widget needs more room than it has.
bool SavePicture(QWidget& widget, const QString& path, bool keepShown = false);

// One picture per tab of the QTabWidget named `tabsName` inside `page`, named folder + name +
// suffix + ".png" in the order of the tabs.
bool SaveTabPictures(QWidget& page, const char* tabsName, const QStringList& names,
                     const QString& folder, const QString& suffix, bool keepShown = false);

}  // namespace quillav
