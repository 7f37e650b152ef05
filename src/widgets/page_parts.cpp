/*
 * Builds shared page pieces: a heading at 1.5 times the font size with no margins and 2 pixels of
 * spacing, dimmed explanation labels, and a helper that stacks a check box, its indented
 * explanation and half a line of space. The widgets are created without a parent and belong to
 * whatever layout or widget receives them.
 */
#include "widgets/page_parts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>

namespace quillav {
namespace {

// The space a check box's indicator and its gap take, so explanations start under its text.
int CheckBoxTextIndent(const QWidget* reference) {
    // The metrics come from the given widget's style, so the indent matches a check box only when
    // both widgets use the same style.
    const QStyle* style = reference->style();
    return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, reference) +
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, reference);
}

}  // namespace

QWidget* MakePageHeading(const QString& title, const QString& subtitle) {
    // Without a parent, the caller must place the heading in a layout or it is never deleted.
    auto* heading = new QWidget;
    auto* layout = new QVBoxLayout(heading);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* titleLabel = new QLabel(title);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    layout->addWidget(titleLabel);

    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = new QLabel(subtitle);
        subtitleLabel->setWordWrap(true);
        subtitleLabel->setObjectName(QStringLiteral("pageSubtitle"));
        layout->addWidget(subtitleLabel);
    }
    return heading;
}

QLabel* MakeExplanation(const QString& text, bool indented) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    // The placeholder text color divided to 1/1.3 of its brightness gives the explanation color.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText).darker(130));
    label->setPalette(palette);
    if (indented) {
        // Only the left margin is set, so a wrapped line starts under the check box's text too.
        label->setContentsMargins(CheckBoxTextIndent(label), 0, 0, 0);
    }
    return label;
}

void AddExplainedOption(QBoxLayout* layout, QCheckBox* option, const QString& explanation) {
    layout->addWidget(option);
    layout->addWidget(MakeExplanation(explanation, true));
    // Example: a 16-pixel line height leaves 8 pixels before the next option.
    layout->addSpacing(option->fontMetrics().height() / 2);
}

}  // namespace quillav
