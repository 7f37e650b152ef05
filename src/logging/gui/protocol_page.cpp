/*
 * Builds the "Protokoll" page, which shows a read-only fixed-font view of the event log in one tab
 * and a sortable list of the reports folder's .txt files in another. Each time the page is shown,
 * showEvent calls Refresh, which reloads the log from the application-data folder and rebuilds the
 * report list from scratch. A report opens with the desktop's default handler, either by
 * activating its row or through the button, which is enabled only while a row is selected. Each
 * row keeps its absolute path and the numbers behind its date and size in extra data roles.
 */
#include "logging/gui/protocol_page.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "logging/event_log.h"
#include "widgets/padded_cells.h"
#include "widgets/page_parts.h"

namespace quillav {
namespace {

enum Column { kNameColumn, kChangedColumn, kSizeColumn };
// kSortRole holds the raw number behind a shown date or size. kPathRole holds the file's absolute
// path and is set on the name column only.
constexpr int kSortRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;

// Sorts by the number behind each column rather than by the shown text, so that dates and
// sizes order as values.
class ReportItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        // An item that is not yet in a tree has no sort column, so it falls back to comparing by
        // name.
        const int column = treeWidget() ? treeWidget()->sortColumn() : kNameColumn;
        if (column == kNameColumn) {
            return text(column).localeAwareCompare(other.text(column)) < 0;
        }
        // Example: a 2048-byte file sorts before a 10240-byte one, although their shown texts "2
        // KB" and "10 KB" would compare the other way round. Dates compare as milliseconds since
        // the epoch.
        return data(column, kSortRole).toLongLong() < other.data(column, kSortRole).toLongLong();
    }
};

QTreeWidgetItem* MakeReportItem(const QFileInfo& file) {
    // A default-constructed QLocale is the application's default locale, which gives the shown
    // date and size texts.
    const QLocale locale;
    auto* item = new ReportItem;
    item->setText(kNameColumn, file.fileName());
    item->setData(kNameColumn, kPathRole, file.absoluteFilePath());
    const QDateTime changed = file.lastModified();
    item->setText(kChangedColumn, locale.toString(changed, QLocale::ShortFormat));
    item->setData(kChangedColumn, kSortRole, changed.toMSecsSinceEpoch());
    item->setText(kSizeColumn,
                  locale.formattedDataSize(file.size(), 0, QLocale::DataSizeTraditionalFormat));
    item->setData(kSizeColumn, kSortRole, file.size());
    item->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

ProtocolPage::ProtocolPage(const WorkingFolders& folders, QWidget* parent)
    : QWidget(parent), folders_(folders) {
    log_ = new QPlainTextEdit;
    log_->setObjectName(QStringLiteral("logView"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);  // the log's labels line up in columns
    log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    reports_ = new QTreeWidget;
    reports_->setObjectName(QStringLiteral("reportList"));
    reports_->setRootIsDecorated(false);
    reports_->setUniformRowHeights(true);
    reports_->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Geändert am"), QStringLiteral("Größe")});
    reports_->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    reports_->header()->setSectionResizeMode(kChangedColumn, QHeaderView::ResizeToContents);
    reports_->header()->setSectionResizeMode(kSizeColumn, QHeaderView::ResizeToContents);
    // Without this the size column, being last, would also stretch and compete with the name
    // column's Stretch mode.
    reports_->header()->setStretchLastSection(false);
    PadCells(reports_);
    reports_->setSortingEnabled(true);
    // Sorting is switched on before any row exists, so every fill by ListReports comes out newest
    // first.
    reports_->sortByColumn(kChangedColumn, Qt::DescendingOrder);
    connect(reports_, &QTreeWidget::itemActivated, this, &ProtocolPage::OpenReport);

    open_ = new QPushButton(QStringLiteral("Bericht öffnen"));
    open_->setObjectName(QStringLiteral("openReport"));
    open_->setEnabled(false);
    connect(open_, &QPushButton::clicked, this, &ProtocolPage::OpenSelectedReport);
    // The button is enabled exactly while at least one row is selected.
    connect(reports_, &QTreeWidget::itemSelectionChanged, this,
            [this] { open_->setEnabled(!reports_->selectedItems().isEmpty()); });

    auto* reportsTab = new QWidget;
    auto* reportsLayout = new QVBoxLayout(reportsTab);
    reportsLayout->addWidget(reports_, 1);
    auto* reportButtons = new QHBoxLayout;
    reportButtons->addStretch(1);
    reportButtons->addWidget(open_);
    reportsLayout->addLayout(reportButtons);

    auto* logTab = new QWidget;
    auto* logLayout = new QVBoxLayout(logTab);
    logLayout->addWidget(log_);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("protocolTabs"));
    tabs_->addTab(logTab, QStringLiteral(" Logfile "));
    tabs_->addTab(reportsTab, QStringLiteral(" Berichte "));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakePageHeading(
        QStringLiteral("Protokoll"),
        QStringLiteral(
            "Zeigt das Logfile und erstellte Berichte von Backups und Synchronisationen an.")));
    layout->addWidget(tabs_, 1);
}

void ProtocolPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Because the page reloads on every show, it is never older than its last showing; nothing
    // watches the files in between.
    Refresh();
}

void ProtocolPage::Refresh() {
    LoadLog();
    ListReports();
}

void ProtocolPage::LoadLog() {
    // The folder and the file name are joined with no separator, so appDataPath must already end
    // in "/".
    QFile file(QString::fromStdString(folders_.appDataPath + kEventLogFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return;  // no log yet: the view keeps what it showed
    }
    QString text = QString::fromUtf8(file.readAll());
    // Turning CR LF into LF keeps stray carriage returns out of the view; inside a line a CR was
    // already escaped as text by the event log.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n'))) {
        // Dropping the final line break avoids an empty last line, so the cursor steps below end
        // on the newest entry's line.
        text.chop(1);
    }
    log_->setPlainText(text);
    log_->moveCursor(QTextCursor::End);
    // Moving to the start of the line keeps the unwrapped view scrolled to the left; the scroll
    // bar is then pushed to its maximum so the newest entries are in view.
    log_->moveCursor(QTextCursor::StartOfLine);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void ProtocolPage::ListReports() {
    reports_->clear();
    QDir folder(QString::fromStdString(folders_.reportsPath));
    folder.setNameFilters({QStringLiteral("*.txt")});
    // QDir::Files leaves folders out, and Hidden adds hidden files, which the filter would
    // otherwise skip.
    folder.setFilter(QDir::Files | QDir::Hidden);
    // A missing or unreadable folder gives an empty list, which leaves the tree empty after the
    // clear above.
    for (const QFileInfo& file : folder.entryInfoList()) {
        reports_->addTopLevelItem(MakeReportItem(file));
    }
}

void ProtocolPage::OpenReport(QTreeWidgetItem* item) {
    if (item) {
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(item->data(kNameColumn, kPathRole).toString()));
    }
}

void ProtocolPage::OpenSelectedReport() {
    const auto selected = reports_->selectedItems();
    if (!selected.isEmpty()) {
        // Only the first selected row opens; under the tree's default single selection there is at
        // most one.
        OpenReport(selected.first());
    }
}

}  // namespace quillav
