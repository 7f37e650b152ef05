// A synchronisation task run by hand from the window against a real vsftpd: the execution page
// during the run, the row and the report afterwards, and "Abbrechen" in the middle of a run.

#include <unistd.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "assistant/task_saving.h"
#include "scheduling/gui/scheduler.h"
#include "scheduling/gui/task_list.h"
#include "scheduling/gui/task_page.h"
#include "scheduling/task_list_rows.h"
#include "scheduling/task_run_lock.h"
#include "support/ftp_test_server.h"
#include "support/served_folder.h"
#include "window/execution_page.h"
#include "window/message_panel.h"
#include "window/tray.h"
#include "window_rig.h"

using namespace quillav;
using namespace quillav::test;

// Runs a saved synchronisation task by hand through the main window against a vsftpd that the test
// environment describes, with each test uploading into a server folder named after this process.
// RigWithTask stores one manual sync task in a fresh WindowRig before the window starts. A zero-
// or short-interval QTimer keeps firing while the run holds the event loop, which lets Sample
// record the window's state and a watcher press "Abbrechen" mid-upload. The last test holds the
// task's run lock itself and checks that the window refuses to start it.
class RunTest : public QObject {
    Q_OBJECT
  private:
    // What the window showed while the run went on, sampled by a timer of the event loop.
    struct DuringRun {
        // Stays false until Sample sees the execution page in front, so the checks below cannot
        // pass vacuously.
        bool sampled = false;
        // The three flags start true and are only ever ANDed, so a single sample where the
        // condition failed makes them false for good.
        bool navigationLocked = true;
        bool schedulerStopped = true;
        bool trayAnimated = true;
        // Overwritten on every sample, so the value from the last sample is the one checked.
        QString title;
        QString trayHint;
    };

    std::optional<FtpTestServer> server_;
    std::string folder_;

    // Builds a rig whose FTP port and report mode are set from the arguments and saves one task
    // uploading local into /folder_/ with automatic runs off. Returns nullptr when saving fails,
    // which each test catches with QVERIFY(rig).
    std::unique_ptr<WindowRig> RigWithTask(int showReports, const std::filesystem::path& local) {
        ProgramOptions options = WindowRig::QuietOptions();
        options.FTPPort = server_->port;
        options.ShowReports = showReports;
        auto rig = std::make_unique<WindowRig>(options);
        SyncTask task;
        task.name = "Webseite";
        task.localDir = local.string() + "/";
        task.ftpDir = "/" + folder_ + "/";
        task.localToFtp = true;
        task.connection.host = "127.0.0.1";
        task.connection.user = server_->user;
        task.connection.password = server_->password;
        task.schedule.automaticEnabled = false;
        const RegionalFormat format;  // the log keeps a reference to it
        EventLog log((rig->dir / "app").string() + "/", format, rig->clock);
        TaskSaveContext context{rig->store, rig->clock, log};
        // The callback passed here always answers true.
        const bool saved = SaveTask(context, task, "", [] { return true; });
        if (!saved) {
            return nullptr;
        }
        return rig;
    }

    // From the moment the execution page is in front (the frame lets messages through once
    // before that, while it prepares the page).
    static void Sample(MainWindow& window, DuringRun& seen) {
        if (window.CurrentPage() != window.Execution()) {
            return;
        }
        seen.sampled = true;
        seen.navigationLocked &= !window.Button(NavButton::Welcome)->isEnabled() &&
                                 !window.Button(NavButton::Settings)->isEnabled() &&
                                 !window.Button(NavButton::Protocol)->isEnabled() &&
                                 !window.Button(NavButton::Support)->isEnabled();
        seen.schedulerStopped &= !window.TaskScheduler()->Active();
        seen.trayAnimated &= window.TrayIcon()->Animating();
        seen.title = window.Execution()->Title();
        seen.trayHint = window.TrayIcon()->Hint();
    }

  private slots:
    void initTestCase() {
        server_ = FtpTestServerFromEnv("vsftpd");
        QVERIFY2(server_.has_value(), "run through ctest, whose fixture starts vsftpd");
        // The process id keeps this folder apart from folders used by other processes of the same
        // test.
        folder_ = "gui-run-" + std::to_string(::getpid());
    }

    // Runs after every test on this process's server folder, so each test starts without the
    // previous test's upload.
    void cleanup() { RestoreAndRemove(server_->data / folder_); }

    void aSyncTaskRunByHandUpdatesItsRowAndWritesItsReport() {
        TempDir local;
        std::filesystem::create_directories(local / "sub");
        std::ofstream(local / "index.html") << "Hallo";
        std::ofstream(local / "sub" / "b.txt") << "Inhalt B";
        auto rig = RigWithTask(kShowReportsAlways, local.Path());
        QVERIFY(rig);
        MainWindow& window = rig->Start();
        window.show();
        // The third column, the last start, reads "n/a" before the task has ever run.
        QCOMPARE(window.Tasks()->RowTexts(TaskKind::Sync, "Webseite")[2], QStringLiteral("n/a"));
        window.Tasks()->Select(TaskKind::Sync, "Webseite");

        DuringRun seen;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] { Sample(window, seen); });
        // An interval of 0 fires on every pass of the event loop. Samples therefore arrive while
        // the click below is still being handled and the run goes on inside it.
        sampler.start(0);
        QTest::mouseClick(window.TasksPage()->ExecuteButton(), Qt::LeftButton);
        sampler.stop();

        QVERIFY(seen.sampled);
        QVERIFY(seen.navigationLocked);
        QVERIFY(seen.schedulerStopped);
        QVERIFY(seen.trayAnimated);
        QCOMPARE(seen.title,
                 QStringLiteral(
                     "Der Synchronisations-Auftrag \"Webseite\" wird momentan durchgeführt."));
        QVERIFY(seen.trayHint.startsWith(QStringLiteral("Webseite (")));

        QCOMPARE(ReadFile(server_->data / folder_ / "sub" / "b.txt"), std::string("Inhalt B"));
        // The expected start text is TestNow() in the list's format, so the run is stamped with
        // the rig's test time rather than the wall clock.
        const QString started =
            QString::fromStdString(FormatTaskListMoment(TestNow(), RegionalFormat()));
        QCOMPARE(window.Tasks()->RowTexts(TaskKind::Sync, "Webseite"),
                 (QStringList{"Webseite", "manuell", started}));
        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(window.TasksPage()));
        QVERIFY(window.Button(NavButton::Welcome)->isEnabled());
        QVERIFY(!window.TrayIcon()->Animating());
        QCOMPARE(window.TrayIcon()->Hint(), QStringLiteral("Quillaverendorix"));

        const auto report = rig->dir / "reports" / "report.txt";
        const std::string text = ReadFile(report);
        QVERIFY(text.find("Typ:               Synchronisation\r\n") != std::string::npos);
        QVERIFY(text.find("Hochgeladen:") != std::string::npos);
        // kShowReportsAlways makes the window open exactly one URL, the report file itself.
        QCOMPARE(rig->openedUrls.size(), 1);
        QCOMPARE(rig->openedUrls[0].toLocalFile(), QString::fromStdString(report.string()));
        QVERIFY(rig->LogText().find("Programmaktion:     Synchronisation abgeschlossen") !=
                std::string::npos);
    }

    void abbrechenCancelsTheRunAndTheReportSaysSo() {
        TempDir local;
        {
            // A sparse file reads fast but takes a while to send.
            std::ofstream big(local / "big.bin", std::ios::binary);
            // Seeking to 2 GiB minus one and writing one byte gives a file of 2147483648 bytes.
            big.seekp((2LL << 30) - 1);
            big.put('\0');
        }
        auto rig = RigWithTask(kShowReportsNever, local.Path());
        QVERIFY(rig);
        MainWindow& window = rig->Start();
        window.show();
        window.Tasks()->Select(TaskKind::Sync, "Webseite");

        // The upload first writes to this name on the server. Its appearance is the sign that the
        // transfer is under way.
        const auto temporary = server_->data / folder_ / "big.bin.quillav";
        bool clicked = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            // The clicked guard presses the cancel button only once, even though the watcher keeps
            // firing every 10 ms until the run returns.
            if (!clicked && std::filesystem::exists(temporary)) {
                clicked = true;
                QTest::mouseClick(window.Execution()->CancelButton(), Qt::LeftButton);
            }
        });
        watcher.start(10);
        window.ExecuteSelectedTask();
        watcher.stop();

        QVERIFY(clicked);
        const std::string report = ReadFile(rig->dir / "reports" / "report.txt");
        QVERIFY(report.find("Abbruch:           Manueller Benutzerabbruch") != std::string::npos);
        // After cancelling, the file never appears on the server under its final name.
        QVERIFY(!std::filesystem::exists(server_->data / folder_ / "big.bin"));
        QVERIFY(rig->LogText().find("Programmaktion:     Synchronisation abgebrochen\r\n"
                                    "Grund:              Manueller Benutzerabbruch") !=
                std::string::npos);
        QVERIFY(window.Button(NavButton::Welcome)->isEnabled());
        // The window has a scheduler again once the cancelled run is over.
        QVERIFY(window.TaskScheduler() != nullptr);
    }

    void aTaskRunningElsewhereIsNotStartedTwice() {
        TempDir local;
        auto rig = RigWithTask(kShowReportsNever, local.Path());
        QVERIFY(rig);
        MainWindow& window = rig->Start();
        // The lock taken here stays held until the test returns, so the window sees the task as
        // running elsewhere for the whole attempt.
        const auto lock =
            TryLockTaskRun((rig->dir / "app").string() + "/", TaskKind::Sync, "Webseite");
        QVERIFY(lock.has_value());
        window.Tasks()->Select(TaskKind::Sync, "Webseite");
        window.ExecuteSelectedTask();
        // The refusal is shown in the message panel and not as a run. No start is logged, and the
        // row keeps "n/a".
        QVERIFY(!window.Panel()->isHidden());
        QVERIFY(window.Panel()->Text().contains(QStringLiteral("anderen")));
        QVERIFY(rig->LogText().find("Auftrag gestartet") == std::string::npos);
        QCOMPARE(window.Tasks()->RowTexts(TaskKind::Sync, "Webseite")[2], QStringLiteral("n/a"));
    }
};

int main(int argc, char** argv) {
    // It is created before QApplication and destroyed only after qExec returns, so it spans the
    // whole test run.
    PrivateHome home;
    QApplication app(argc, argv);
    RunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "run_test.moc"
