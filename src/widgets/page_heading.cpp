/*
 * Builds a page heading: a bold title at 1.6 times the label's font size and, only for a non-empty
 * subtitle, a word-wrapped line below it, with 8 pixels of margin underneath.
 */
#include "widgets/page_heading.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillav {

QWidget* PageHeading(const QString& title, const QString& subtitle, QWidget* parent) {
    auto* heading = new QWidget(parent);
    auto* layout = new QVBoxLayout(heading);
    layout->setContentsMargins(0, 0, 0, 8);
    auto* titleLabel = new QLabel(title, heading);
    QFont font = titleLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    titleLabel->setFont(font);
    // Object names let style sheets and findChild reach the title and subtitle.
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    layout->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = new QLabel(subtitle, heading);
        subtitleLabel->setWordWrap(true);
        subtitleLabel->setObjectName(QStringLiteral("pageSubtitle"));
        layout->addWidget(subtitleLabel);
    }
    return heading;
}

}  // namespace quillav
