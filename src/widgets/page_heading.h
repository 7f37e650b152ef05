#pragma once

#include <QString>
#include <QWidget>

namespace quillav {

// The heading of a page: a large title and, when given, one line that says what the page shows.
QWidget* PageHeading(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

}  // namespace quillav
