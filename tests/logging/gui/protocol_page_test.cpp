/*
 * Tests the protocol page, a widget with a read-only log view and a report list, against real
 * files in a private folder tree. The Folders rig creates the data and reports folders, writes
 * event-log entries through the program's own EventLog, and writes report files with chosen
 * modification times. Each page is built from the rig's WorkingFolders and inspected through child
 * widgets found by object name. The page reads its files only on Refresh or when shown, so each
 * test writes the files first. Opening a report is observed through a UrlRecorder for file URLs.
 */
#include "logging/gui/protocol_page.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "logging/event_log.h"
#include "platform/regional_format.h"
#include "window/private_session.h"
#include "window/url_recorder.h"
#include "support/fixed_clock.h"

using namespace quillav;

namespace {

// Gives each test its own folder tree under a private session root; the temp folder is named but
// never created.
struct Folders {
    test::PrivateSession session;
    WorkingFolders folders{(session.Root() / "data/").string(),
                           (session.Root() / "reports/").string(),
                           (session.Root() / "temp/").string()};
    // The folders must exist first, since std::ofstream in Report does not create missing
    // directories.
    Folders() {
        std::filesystem::create_directories(folders.appDataPath);
        std::filesystem::create_directories(folders.reportsPath);
    }

    // Entries written by the program's own event log.
    void Log(const std::string& task, int entries = 1) {
        // A fixed format and clock give every entry the same timestamp, so the tests check only
        // the entry text.
        const RegionalFormat format("C.UTF-8");
        const test::FixedClock clock(46000.5);
        EventLog log(folders.appDataPath, format, clock);
        // Numbers each entry from zero; Log("Webseite", 300) writes "Webseite 0" through "Webseite
        // 299", which the first test checks at both ends of the view.
        for (int i = 0; i < entries; ++i) {
            log.WriteLog("Programmaktion:     Backup-Auftrag gestartet",
                         "Auftragsname:       " + task + " " + std::to_string(i), false, true,
                         false);
        }
    }

    // Backdates the file by minutesAgo minutes, e.g. 30 gives 1800 seconds before now, because the
    // page orders reports by this time and not by name.
    void Report(const std::string& name, int minutesAgo) {
        const std::string path = folders.reportsPath + name;
        // The temporary stream is flushed and closed at the end of this statement, so QFile below
        // opens the finished file.
        std::ofstream(path) << "Auftrag:           " << name << "\r\n";
        QFile file(QString::fromStdString(path));
        // On failure QVERIFY records it and returns from this helper only; setFileTime needs the
        // open file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                 QFileDevice::FileModificationTime));
    }

    // The log file the page reads, used by a test to delete it.
    QString LogFile() const {
        return QString::fromStdString(folders.appDataPath + kEventLogFileName);
    }
};

// Returns null if the page has no child of that class and name.
QPlainTextEdit* LogView(ProtocolPage& page) {
    return page.findChild<QPlainTextEdit*>(QStringLiteral("logView"));
}

QTreeWidget* ReportList(ProtocolPage& page) {
    return page.findChild<QTreeWidget*>(QStringLiteral("reportList"));
}

// Column 0 of the top-level rows in display order, so a comparison checks both which reports are
// listed and their order.
QStringList Names(QTreeWidget* list) {
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        names << list->topLevelItem(i)->text(0);
    }
    return names;
}

}  // namespace

class ProtocolPageTest : public QObject {
    Q_OBJECT
  private slots:
    // 300 entries make the text taller than the 500-pixel page, so the scroll bar has a range, and
    // a value at its maximum shows the view was scrolled to the newest entry.
    void showsTheWholeLogWithTheNewestEntriesInView() {
        Folders rig;
        rig.Log("Webseite", 300);
        ProtocolPage page(rig.folders);
        page.resize(800, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QPlainTextEdit* view = LogView(page);
        QVERIFY(view->isReadOnly());
        const QString text = view->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("Zeitpunkt:          ")));
        QVERIFY(text.contains(QStringLiteral("Auftragsname:       Webseite 0\n")));
        QVERIFY(text.endsWith(QStringLiteral("Auftragsname:       Webseite 299")));
        // Carriage returns from the log file do not reach the view, and the text ends without a
        // trailing newline.
        QVERIFY(!text.contains(QLatin1Char('\r')));
        QCOMPARE(text.count(QStringLiteral("Programmaktion:")), 300);
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A missing log is not shown as empty: the view keeps the text it last showed, and starts
    // empty before any log exists.
    void aMissingLogLeavesTheViewAsItWas() {
        Folders rig;
        ProtocolPage page(rig.folders);
        page.Refresh();
        QCOMPARE(LogView(page)->toPlainText(), QString());
        rig.Log("Fotos");
        page.Refresh();
        const QString shown = LogView(page)->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("Fotos 0")));
        QVERIFY(QFile::remove(rig.LogFile()));
        page.Refresh();
        QCOMPARE(LogView(page)->toPlainText(), shown);
    }

    // Hiding and showing again rereads both the log and the report folder without an explicit
    // Refresh.
    void showingThePageAgainReadsTheLogAndTheReportsAfresh() {
        Folders rig;
        rig.Log("erster");
        ProtocolPage page(rig.folders);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!LogView(page)->toPlainText().contains(QStringLiteral("zweiter")));
        page.hide();
        rig.Log("zweiter");
        rig.Report("neu.txt", 0);
        page.show();
        QVERIFY(LogView(page)->toPlainText().contains(QStringLiteral("zweiter 0")));
        QCOMPARE(Names(ReportList(page)), QStringList{QStringLiteral("neu.txt")});
    }

    // Only .txt files are listed, whatever their case or a leading dot. The .log file and the
    // directory named ordner.txt are left out. Order is by age: 5, 10, 20, 30, 40 minutes.
    void listsTheReportsNewestFirst() {
        Folders rig;
        rig.Report("Webseite 12-12-2026 08-00.txt", 30);
        rig.Report("Fotos 12-12-2026 09-15.txt", 10);
        rig.Report(".versteckt.txt", 20);
        rig.Report("GROSS.TXT", 40);
        rig.Report("report.txt", 5);
        rig.Report("notizen.log", 1);
        std::filesystem::create_directories(rig.folders.reportsPath + "ordner.txt");
        ProtocolPage page(rig.folders);
        page.Refresh();
        QCOMPARE(
            Names(ReportList(page)),
            (QStringList{QStringLiteral("report.txt"), QStringLiteral("Fotos 12-12-2026 09-15.txt"),
                         QStringLiteral(".versteckt.txt"),
                         QStringLiteral("Webseite 12-12-2026 08-00.txt"),
                         QStringLiteral("GROSS.TXT")}));
        QTreeWidget* list = ReportList(page);
        // The list can still be re-sorted by name, which puts the dotted name first.
        list->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(Names(list).first(), QStringLiteral(".versteckt.txt"));
    }

    // Rows are newest first, so row 0 is Fotos (1 minute) and row 1 is Webseite (3 minutes). The
    // button opens Webseite. A single click on row 0 opens nothing. A double click and Return each
    // open Fotos, giving three recorded URLs.
    void opensAReportWithTheDesktopsViewer() {
        Folders rig;
        rig.Report("Webseite 12-12-2026 08-00.txt", 3);
        rig.Report("Fotos 12-12-2026 09-15.txt", 1);
        ProtocolPage page(rig.folders);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Switches to the report tab so the list is visible and the mouse clicks reach it.
        page.findChild<QTabWidget*>(QStringLiteral("protocolTabs"))->setCurrentIndex(1);
        QTreeWidget* list = ReportList(page);
        auto* open = page.findChild<QPushButton*>(QStringLiteral("openReport"));
        QVERIFY(!open->isEnabled());

        // Collects the file URLs the page asks to open, so the test can compare them.
        test::UrlRecorder recorder({QStringLiteral("file")});
        QTreeWidgetItem* second = list->topLevelItem(1);
        list->setCurrentItem(second);
        QVERIFY(open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
        // Clicks go to the viewport, so the row's centre is taken in viewport coordinates.
        const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::keyClick(list, Qt::Key_Return);
        const QString reports = QString::fromStdString(rig.folders.reportsPath);
        QCOMPARE(recorder.Opened(),
                 (QList<QUrl>{
                     QUrl::fromLocalFile(reports + QStringLiteral("Webseite 12-12-2026 08-00.txt")),
                     QUrl::fromLocalFile(reports + QStringLiteral("Fotos 12-12-2026 09-15.txt")),
                     QUrl::fromLocalFile(reports + QStringLiteral("Fotos 12-12-2026 09-15.txt"))}));
    }
};

QTEST_MAIN(ProtocolPageTest)
#include "protocol_page_test.moc"
