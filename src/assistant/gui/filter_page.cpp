/*
 * Lays out the filter step: a tab widget with one tab per FilterList beside a column of pattern
 * examples. ListTab wraps a list with Hinzufügen and Entfernen buttons wired to that list's
 * AddEntry and RemoveSelected. Reset and Load hand the entries to each list's SetEntries, which
 * leaves the include list with "*.*" when it is given none.
 */
#include "assistant/gui/filter_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "assistant/gui/filter_list.h"
#include "assistant/gui/page_parts.h"

namespace quillav {

FilterPage::FilterPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        InstructionLabel(QStringLiteral("Bitte legen Sie hier Filteroptionen fest.")));
    auto* row = new QHBoxLayout;
    tabs_ = new QTabWidget;
    include_ = new FilterList(FilterList::Role::Include);
    exclude_ = new FilterList(FilterList::Role::Exclude);
    include_->setObjectName(QStringLiteral("includeList"));
    exclude_->setObjectName(QStringLiteral("excludeList"));
    tabs_->addTab(ListTab(include_), QStringLiteral(" Einschließen "));
    tabs_->addTab(ListTab(exclude_), QStringLiteral(" Ausschließen "));
    // Equal stretch factors split the row's width evenly between the tabs and the examples.
    row->addWidget(tabs_, 1);
    row->addWidget(Examples(), 1);
    layout->addLayout(row, 1);
    // Reset fills both lists and brings the include tab to the front, so a new page starts the
    // same as a reset one.
    Reset();
}

QWidget* FilterPage::ListTab(FilterList* list) {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Hinzufügen"));
    auto* remove = new QPushButton(QStringLiteral("Entfernen"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The buttons act on the list passed in, so the same builder serves both tabs.
    connect(add, &QPushButton::clicked, list, &FilterList::AddEntry);
    connect(remove, &QPushButton::clicked, list, &FilterList::RemoveSelected);
    return tab;
}

QWidget* FilterPage::Examples() {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->addWidget(InstructionLabel(QStringLiteral("Beispielhafte Eingaben:")), 0, 0, 1, 2);
    // Each pair is a pattern and its German explanation; the patterns are written with
    // backslashes, and the explanations name the "/" form as well.
    const std::pair<const char*, const char*> examples[] = {
        {"\\folder\\*",
         " Filtert alle Dateien und Ordner des Ordners \"\\folder\\\" bzw. \"/folder/\"."},
        {"\\folder\\*.ext",
         " Filtert alle \".ext\"-Dateien des Ordners \"\\folder\\\" bzw. \"/folder/\"."},
        {"\\folder\\file.*",
         " Filtert alle Dateien des Ordners \"\\folder\\\" bzw. \"/folder/\" mit Dateiname "
         "\"file\"."},
        {"filter", " Filtert alle Dateien und Ordner, die \"filter\" im Namen enthalten."}};
    // Row 0 holds the heading across both columns, so the examples start at row 1.
    int row = 1;
    for (const auto& [example, explanation] : examples) {
        auto* pattern = new QLabel(QString::fromUtf8(example));
        QFont mono = pattern->font();
        // A generic monospace family, so the patterns' characters line up.
        mono.setFamily(QStringLiteral("monospace"));
        pattern->setFont(mono);
        // Top alignment keeps a pattern level with the first line of its wrapped explanation.
        grid->addWidget(pattern, row, 0, Qt::AlignTop);
        grid->addWidget(ExplanationLabel(QString::fromUtf8(explanation)), row, 1);
        ++row;
    }
    // Column 1 takes the spare width for the wrapping explanations; the empty row after the last
    // example takes the spare height, keeping the examples at the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return box;
}

void FilterPage::Reset() {
    // With empty vectors the include list gets "*.*" and the exclude list stays empty.
    Load({}, {});
    tabs_->setCurrentIndex(0);
}

void FilterPage::Load(const std::vector<std::string>& includes,
                      const std::vector<std::string>& excludes) {
    // Each list replaces its entries; the tab in front is left as it was.
    include_->SetEntries(includes);
    exclude_->SetEntries(excludes);
}

}  // namespace quillav
