// The window's task list against what the store really holds: a task with an unreadable value,
// and tasks another process saves or runs while the window is open.

#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QTest>
#include <fstream>

#include "assistant/gui/task_assistant.h"
#include "scheduling/gui/scheduler.h"
#include "scheduling/gui/task_list.h"
#include "scheduling/gui/task_page.h"
#include "scheduling/task_list_rows.h"
#include "support/run_process.h"
#include "window/message_panel.h"
#include "window/store_watcher.h"
#include "window_rig.h"

using namespace quillav;
using namespace quillav::test;

namespace {

QString Moment(DateTime moment) {
    return QString::fromStdString(FormatTaskListMoment(moment, RegionalFormat()));
}

// quillav-cli save, as a user or a script runs it beside the window.
ProcessResult SaveWithCli(const WindowRig& rig, const std::string& taskFile) {
    return RunProcess({QUILLAV_CLI_PATH, "save", taskFile},
                      {{"QUILLAV_SETTINGS", (rig.dir / "settings.db").string()}});
}

// A daily synchronisation task a minute from now (the real clock, which quillav-cli uses).
std::string TaskFileDueInAMinute(const WindowRig& rig, const std::string& name) {
    const std::string file = (rig.dir / (name + ".ini")).string();
    std::ofstream(file) << "Kind=Synchronisation\nName=" << name
                        << "\nFTPHost=127.0.0.1\nLocalDir=/tmp\nFTPDir=/\nAutomaticEnabled=1\n"
                           "TypeMulti=0\nMultiTime="
                        << QTime::currentTime().addSecs(60).toString("HH:mm").toStdString() << "\n";
    return file;
}

DateTime StoredNextExec(SettingsStore& store, const std::string& name) {
    return TaskStore(store).LoadSyncTask(name).nextExec;
}

// Another process stores a run's times, as the end of a run with quillav-cli does.
void WriteRunTimesElsewhere(const std::filesystem::path& file, const std::string& name,
                            DateTime next, DateTime last) {
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 0;
        try {
            SettingsStore other(file);
            TaskStore(other).WriteRunTimes(TaskKind::Sync, name, next, last);
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

class TaskListWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // One value of the wrong kind: every task stays listed and scheduled, the broken one is
    // named once.
    void anUnreadableValueKeepsEveryTaskAndIsNamed() {
        WindowRig rig;
        const DateTime next = EncodeDateTime({2026, 12, 13}, {10, 0, 0, 0});
        rig.AddDailySync("Web", next);
        rig.AddManualBackup("Daten");
        rig.AddManualBackup("X");
        rig.store.OpenKey(TaskStore::TaskKeyPath(TaskKind::Backup, "X"))
            ->WriteString("LastExec", "gestern");

        MainWindow& window = rig.Start();

        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(window.TasksPage()));
        QCOMPARE(window.TaskCount(), 3);
        QCOMPARE(window.Tasks()->RowTexts(TaskKind::Backup, "X"),
                 (QStringList{"X", "manuell", "unlesbar"}));
        QCOMPARE(window.Tasks()->RowTexts(TaskKind::Sync, "Web"),
                 (QStringList{"Web", Moment(next), "n/a"}));
        QCOMPARE(window.TaskScheduler()->MultiExec(), next);
        MessagePanel* panel = window.Panel();
        QVERIFY(!panel->isHidden());
        QCOMPARE(panel->Text(),
                 QStringLiteral("Der gespeicherte Wert \"LastExec\" des Backup-Auftrags \"X\" ist "
                                "unlesbar.\nBitte löschen Sie den Auftrag und legen Sie ihn neu "
                                "an."));

        panel->HidePanel();
        window.FillTaskList();
        QVERIFY(panel->isHidden());  // said once
    }

    // quillav-cli saves a task while the window runs: listed and armed before the next tick;
    // its run times, stored by another process, show too.
    void aTaskSavedElsewhereIsListedAndArmed() {
        WindowRig rig;
        MainWindow& window = rig.Start();
        QVERIFY(window.Watcher()->Active());
        QCOMPARE(window.TaskCount(), 0);
        QVERIFY(!window.TaskScheduler()->Active());

        const ProcessResult saved = SaveWithCli(rig, TaskFileDueInAMinute(rig, "Fotos"));
        QVERIFY2(saved.exitCode == 0, saved.err.c_str());
        const DateTime next = StoredNextExec(rig.store, "Fotos");
        QVERIFY(next > 0);

        QTRY_COMPARE_WITH_TIMEOUT(window.TaskCount(), 1, 20000);
        QCOMPARE(window.Tasks()->RowTexts(TaskKind::Sync, "Fotos"),
                 (QStringList{"Fotos", Moment(next), "n/a"}));
        QVERIFY(window.TaskScheduler()->Active());
        QCOMPARE(window.TaskScheduler()->MultiExec(), next);

        const DateTime last = next - 1.0 / 24;
        const DateTime after = next + 1;
        WriteRunTimesElsewhere(rig.dir / "settings.db", "Fotos", after, last);
        QTRY_COMPARE_WITH_TIMEOUT(window.Tasks()->RowTexts(TaskKind::Sync, "Fotos"),
                                  (QStringList{"Fotos", Moment(after), Moment(last)}), 20000);
        QCOMPARE(window.TaskScheduler()->MultiExec(), after);
    }

    // While the assistant holds the window, what another process saved waits until it closes.
    void theAssistantIsNotDisturbed() {
        WindowRig rig;
        MainWindow& window = rig.Start();
        window.NewTask(TaskKind::Sync);
        auto* assistant = qobject_cast<TaskAssistant*>(window.CurrentPage());
        QVERIFY(assistant != nullptr);

        const ProcessResult saved = SaveWithCli(rig, TaskFileDueInAMinute(rig, "Neu"));
        QVERIFY2(saved.exitCode == 0, saved.err.c_str());
        window.Watcher()->Check();
        QCOMPARE(window.TaskCount(), 0);
        QVERIFY(!window.TaskScheduler()->Active());
        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(assistant));

        emit assistant->Closed();
        window.Watcher()->Check();
        QCOMPARE(window.TaskCount(), 1);
        QCOMPARE(window.TaskScheduler()->MultiExec(), StoredNextExec(rig.store, "Neu"));
    }
};

QTEST_MAIN(TaskListWindowTest)
#include "task_list_window_test.moc"
