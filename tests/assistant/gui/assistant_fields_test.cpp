// The assistant's fields, checks, saving, editing and deleting, without a server: "Fertig"
// works on any step, so these tests press it where the pages' values are set.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "assistant/gui/backup_check_tree.h"
#include "assistant/gui/backup_pages.h"
#include "assistant/gui/field_label.h"
#include "assistant/gui/filter_list.h"
#include "assistant/gui/filter_page.h"
#include "assistant/gui/name_field.h"
#include "assistant/gui/path_field.h"
#include "assistant/gui/schedule_page.h"
#include "assistant/gui/server_page.h"
#include "assistant/gui/sync_pages.h"
#include "assistant/gui/task_deletion.h"
#include "assistant/task_locks.h"
#include "assistant/task_saving.h"
#include "assistant_rig.h"
#include "shell/working_folders.h"
#include "store/task_store.h"

namespace quillav::test {
namespace {

// A sync task with fixed folders and a connection braced in FtpConnection's member order.
SyncTask StoredSync(const std::string& name) {
    SyncTask task;
    task.name = name;
    task.localDir = "/home/anna/web/";
    task.ftpDir = "/htdocs";
    task.connection = {"ftp.example.org", "anna", "geheim", true, false, 1, ""};
    return task;
}

BackupTask StoredBackup(const std::string& name) {
    BackupTask task;
    task.name = name;
    task.create = "/srv/sicherung/";
    task.folders = {"/web/"};
    task.connection = {"ftp.example.org", "anna", "geheim", true, false, 1, ""};
    return task;
}

// Saves through SaveTask with the rig's store, clock and log, answering false to its callback, and
// returns whether the save succeeded.
template <typename Task>
bool Store(AssistantRig& rig, const Task& task) {
    TaskSaveContext context{rig.store, rig.clock, rig.log};
    return SaveTask(context, task, "", [] { return false; });
}

// Turns stored entries into a QStringList so they compare against the data rows.
QStringList Texts(const std::vector<std::string>& entries) {
    QStringList texts;
    for (const std::string& entry : entries) {
        texts << QString::fromStdString(entry);
    }
    return texts;
}

}  // namespace

class AssistantFieldsTest : public QObject {
    Q_OBJECT
  private slots:
    // Working folders go to a private temporary folder before any test runs.
    void initTestCase() { UsePrivateFolders(folders_.Path()); }

    void nameFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("keptCursor");
        QTest::addColumn<int>("beeps");
        // Each refused character is dropped with one beep, and the cursor moves back by one for
        // each refused character before it: in "ab/cd" at 3 the slash goes and the cursor becomes
        // 2.
        QTest::newRow("allowed") << "Web 1.0_neu-x" << 13 << "Web 1.0_neu-x" << 13 << 0;
        QTest::newRow("slash") << "Web/" << 4 << "Web" << 3 << 1;
        QTest::newRow("slash and umlaut, one beep each") << "a/ä/b" << 5 << "ab" << 2 << 2;
        QTest::newRow("typed in the middle") << "ab/cd" << 3 << "abcd" << 2 << 1;
        // The emoji is a surrogate pair of two UTF-16 units yet one character: cursor 3 falls to 1
        // with a single beep.
        QTest::newRow("one character outside the plane")
            << QStringLiteral("a\U0001F600b") << 3 << "ab" << 1 << 1;
        QTest::newRow("backspace character") << "a\bb" << 2 << "ab" << 1 << 1;
    }
    void nameFilter() {
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        // Changes `typed` and `cursor` in place and returns the number of beeps.
        const int beeps = FilterTaskName(typed, cursor);
        QTEST(typed, "kept");
        QTEST(cursor, "keptCursor");
        QTEST(beeps, "beeps");
    }

    void nameFieldFiltersTypingAndKeepsThirtyCharacters() {
        PromptRecorder prompts;
        NameField field;
        field.clear();
        // The slash is refused by typing, the "ä" sent as a key event with text is the second
        // beep.
        QTest::keyClicks(&field, QStringLiteral("Da/t"));
        QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QStringLiteral("ä"),
                            Qt::NoModifier);
        QCOMPARE(field.text(), QStringLiteral("Dat"));
        QCOMPARE(prompts.beeps, 2);
        field.clear();
        // 40 characters inserted at once are cut to 30.
        field.insert(QString(40, QLatin1Char('x')));
        QCOMPARE(field.text(), QString(30, QLatin1Char('x')));
    }

    void filterLists_data() {
        QTest::addColumn<bool>("include");
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("after");
        // Sorted as the user reads a list, without regard to case; entries that differ only
        // in case keep one order in every locale.
        QTest::newRow("sorted") << true << QStringList{"b", "a", "C"} << ""
                                << QStringList{"a", "b", "C"};
        // "B" and "b" differ only in case, and "B" comes first.
        QTest::newRow("sorted, case apart")
            << true << QStringList{"b", "B", "a"} << "" << QStringList{"a", "B", "b"};
        // An include list is never left empty: removing, deleting or clearing its last entry
        // leaves "*.*", while an exclude list may end empty.
        QTest::newRow("include: remove last")
            << true << QStringList{"*.txt"} << "remove 0" << QStringList{"*.*"};
        QTest::newRow("include: Delete key on last")
            << true << QStringList{"*.txt"} << "delete 0" << QStringList{"*.*"};
        QTest::newRow("include: clear the only one")
            << true << QStringList{"*.txt"} << "clear 0" << QStringList{"*.*"};
        QTest::newRow("include: clear one of two")
            << true << QStringList{"a", "b"} << "clear 0" << QStringList{"b"};
        QTest::newRow("exclude: remove last")
            << false << QStringList{"tmp"} << "remove 0" << QStringList{};
        QTest::newRow("exclude: remove two selected")
            << false << QStringList{"a", "b", "c"} << "remove 0,2" << QStringList{"b"};
        // "add" opens an editor on a new entry "filter"; Return commits it as it is, and it sorts
        // ahead of "tmp".
        QTest::newRow("exclude: add")
            << false << QStringList{"tmp"} << "add" << QStringList{"filter", "tmp"};
        QTest::newRow("edit in place")
            << true << QStringList{"a"} << "edit 0 z*" << QStringList{"z*"};
    }
    void filterLists() {
        QFETCH(bool, include);
        QFETCH(QStringList, start);
        QFETCH(QString, action);
        FilterList list(include ? FilterList::Role::Include : FilterList::Role::Exclude);
        std::vector<std::string> entries;
        for (const QString& entry : start) {
            entries.push_back(entry.toStdString());
        }
        list.SetEntries(entries);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Action words: a verb, then rows separated by commas, and for "edit" the new text.
        const QStringList words = action.split(QLatin1Char(' '));
        const auto select = [&](const QString& rows) {
            list.clearSelection();
            for (const QString& row : rows.split(QLatin1Char(','))) {
                list.topLevelItem(row.toInt())->setSelected(true);
            }
        };
        if (words[0] == QLatin1String("remove")) {
            select(words[1]);
            list.RemoveSelected();
        } else if (words[0] == QLatin1String("delete")) {
            select(words[1]);
            list.setFocus();
            QTest::keyClick(&list, Qt::Key_Delete);
        } else if (words[0] == QLatin1String("clear") || words[0] == QLatin1String("edit")) {
            QTreeWidgetItem* item = list.topLevelItem(words[1].toInt());
            list.setCurrentItem(item);
            list.editItem(item, 0);
            auto* editor = list.findChild<QLineEdit*>();
            QVERIFY(editor != nullptr);
            // "clear" has no third word, so the editor is emptied and the entry goes.
            editor->setText(words.size() > 2 ? words[2] : QString());
            QTest::keyClick(editor, Qt::Key_Return);
        } else if (words[0] == QLatin1String("add")) {
            list.AddEntry();
            QVERIFY(list.findChild<QLineEdit*>() != nullptr);
            QTest::keyClick(list.findChild<QLineEdit*>(), Qt::Key_Return);
        }
        // The editor commits, and an emptied entry goes, through queued calls.
        QCoreApplication::processEvents();
        // A second pass runs the removal that the first pass queued.
        QCoreApplication::processEvents();
        QTEST(Texts(list.Entries()), "after");
    }

    // In a German locale umlauts sort beside their letters, not after "z".
    void filterListsSortInTheUsersLocale() {
        // Restores the previous default locale when the test leaves, even through a failed check.
        const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        FilterList list(FilterList::Role::Exclude);
        list.SetEntries({"Zebra", "äpfel", "b", "Apfel", "*.tmp"});
        // "Apfel" comes before "äpfel" and both before "b"; "*.tmp" sorts first.
        QCOMPARE(Texts(list.Entries()), (QStringList{"*.tmp", "Apfel", "äpfel", "b", "Zebra"}));
        list.topLevelItem(0)->setText(0, QStringLiteral("Ähre"));  // edited in place
        QCoreApplication::processEvents();                         // the list sorts itself again
        QCOMPARE(Texts(list.Entries()), (QStringList{"Ähre", "Apfel", "äpfel", "b", "Zebra"}));
    }

    void theFolderPickerReplacesTheFieldAndCancelKeepsIt() {
        PathField field(PathField::Pick::Folder, QStringLiteral("Zielort"));
        const QString chosen = QDir::homePath() + QStringLiteral("/gewählt");
        QDir().mkpath(chosen);
        field.SetText(QDir::homePath());
        const auto answer = [&](bool accept) {
            // The zero timer fires inside the modal dialog's own loop, after the click opened it;
            // a failed QVERIFY there only leaves the lambda.
            QTimer::singleShot(0, [&, accept] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog != nullptr);
                // The dialog title starts with the field's label.
                QVERIFY(dialog->windowTitle().startsWith(QStringLiteral("Zielort")));
                if (accept) {
                    dialog->selectFile(chosen);
                    QMetaObject::invokeMethod(dialog, "accept");
                } else {
                    dialog->reject();
                }
            });
        };
        // Rejecting keeps the old text; accepting replaces it with the chosen folder.
        answer(false);
        field.BrowseButton()->click();
        QCOMPARE(field.Text(), QDir::homePath());
        answer(true);
        field.BrowseButton()->click();
        QCOMPARE(field.Text(), chosen);
    }

    void newTaskStartsWithTheDefaults() {
        AssistantRig rig;
        rig.assistant.StartNew(TaskKind::Backup);
        // The trailing space belongs to the step label's text.
        QCOMPARE(rig.assistant.StepLabel()->text(), QStringLiteral("Schritt 1 von 6 "));
        ServerPage* server = rig.assistant.ServerStep();
        QVERIFY(server->Passive()->isChecked());
        QVERIFY(!server->Ssl()->isChecked());
        QCOMPARE(server->Method()->currentText(), QStringLiteral("SSL v2"));
        QCOMPARE(server->Password()->echoMode(), QLineEdit::Password);
        // Path fields start at the home folder with a trailing slash.
        QCOMPARE(server->Certificate()->Text(), QDir::homePath() + "/");
        QCOMPARE(Texts(rig.assistant.FilterStep()->Include()->Entries()), QStringList{"*.*"});
        QVERIFY(rig.assistant.FilterStep()->Exclude()->Entries().empty());
        SchedulePage* schedule = rig.assistant.ScheduleStep();
        QCOMPARE(schedule->TimeText(), QStringLiteral("08:00"));
        QCOMPARE(schedule->YearlyDate()->date(), QDate::currentDate());
        QCOMPARE(rig.assistant.BackupTypeStep()->Generations()->currentText(), QStringLiteral("3"));
        QCOMPARE(rig.assistant.BackupFinishStep()->Name()->text(), QStringLiteral("unbenannt"));
        QCOMPARE(rig.assistant.BackupFinishStep()->Target()->Text(), QDir::homePath() + "/");
        QCOMPARE(server->ServerLabel()->palette().color(QPalette::WindowText), QColor(0, 102, 203));
    }

    // "24:00" is refused: message, back to the schedule step, label marked, nothing saved; "23:59"
    // is accepted.
    void aTimeOf2400IsRefusedOnStep5() {
        AssistantRig rig;
        QVERIFY(Store(rig, StoredSync("Web")));
        rig.assistant.StartEdit(TaskKind::Sync, "Web");
        rig.assistant.ScheduleStep()->TimeField()->setText(QStringLiteral("24:00"));
        rig.assistant.FinishButton()->click();
        QCOMPARE(rig.Message(), QStringLiteral("Bitte geben Sie eine gültige Uhrzeit ein!"));
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::Schedule);
        QVERIFY(rig.assistant.ScheduleStep()->TimeLabel()->Failed());
        QCOMPARE(rig.saved.count(), 0);
        rig.assistant.ScheduleStep()->TimeField()->setText(QStringLiteral("23:59"));
        rig.assistant.FinishButton()->click();
        QCOMPARE(rig.saved.count(), 1);
        // The stored time is exactly what EncodeTime gives for the typed value.
        QCOMPARE(TaskStore(rig.store).LoadSyncTask("Web").schedule.multiTime, EncodeTime(23, 59));
    }

    void aBackupWithoutPicksShowsStep2AndMismatchedPasswordsAreMarked() {
        AssistantRig rig;
        rig.assistant.StartNew(TaskKind::Backup);
        // "Fertig" on step 1 checks all steps; the first failure, no picks, sends the assistant to
        // step 2.
        rig.assistant.FinishButton()->click();
        QCOMPARE(
            rig.Message(),
            QStringLiteral("Bitte wählen Sie Dateien/Ordner aus,\ndie gesichert werden sollen!"));
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::BackupPick);

        // Picks go straight into the tree's temporary sets, as if chosen in the tree.
        rig.assistant.BackupPickStep()->Tree()->Picks().tempFolders.insert("/web/");
        BackupFinishPage* finish = rig.assistant.BackupFinishStep();
        finish->Encryption()->setChecked(true);
        rig.assistant.FinishButton()->click();
        QCOMPARE(rig.Message(),
                 QStringLiteral("Bitte wählen Sie zwei übereinstimmende Passwörter!"));
        QVERIFY(finish->Password1Label()->Failed() && finish->Password2Label()->Failed());
        finish->Password1()->setText(QStringLiteral("pw"));
        finish->Password2()->setText(QStringLiteral("pw"));
        // A target of just "C" is refused once the passwords match, and only its label is marked.
        finish->Target()->SetText(QStringLiteral("C"));
        rig.assistant.FinishButton()->click();
        QVERIFY(!finish->Password1Label()->Failed());
        QVERIFY(finish->TargetLabel()->Failed());
        QCOMPARE(rig.saved.count(), 0);
        // Neither the saved signal nor the store shows a task.
        QVERIFY(TaskStore(rig.store).ListTasks(TaskKind::Backup).empty());
    }

    // The clash check ignores case, "daten" against "Daten", and kind: the sync task of the same
    // name is left alone.
    void nameClashAsksNoKeepsEverythingYesReplaces() {
        AssistantRig rig;
        BackupTask other = StoredBackup("Daten");
        QVERIFY(Store(rig, other));
        QVERIFY(Store(rig, StoredSync("Daten")));
        rig.assistant.StartNew(TaskKind::Backup);
        rig.assistant.BackupPickStep()->Tree()->Picks().tempFiles.insert("/neu.txt");
        rig.assistant.BackupFinishStep()->Name()->setText(QStringLiteral("daten"));
        // One answer is queued for each question the rig's prompts receive.
        rig.prompts.answers = {false};
        rig.assistant.FinishButton()->click();
        QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
        QCOMPARE(rig.prompts.questions[0],
                 QStringLiteral("Es existiert bereits ein Auftrag mit dieser Bezeichnung!\n\nSoll "
                                "der bestehende Auftrag überschrieben werden?"));
        // After "Nein" the name is marked and selected, and the stored task keeps its folders.
        QVERIFY(rig.assistant.BackupFinishStep()->NameLabel()->Failed());
        QCOMPARE(rig.assistant.BackupFinishStep()->Name()->selectedText(), QStringLiteral("daten"));
        QCOMPARE(TaskStore(rig.store).LoadBackupTask("Daten").folders,
                 std::vector<std::string>{"/web/"});
        QCOMPARE(rig.saved.count(), 0);

        rig.prompts.answers = {true};
        rig.assistant.FinishButton()->click();
        QCOMPARE(rig.saved.count(), 1);
        QCOMPARE(rig.closed.count(), 1);
        TaskStore tasks(rig.store);
        // After "Ja" the old task is replaced and the list shows the new spelling.
        QCOMPARE(Texts(tasks.ListTasks(TaskKind::Backup)), QStringList{"daten"});
        QCOMPARE(tasks.LoadBackupTask("daten").files, std::vector<std::string>{"/neu.txt"});
        QCOMPARE(Texts(tasks.ListTasks(TaskKind::Sync)), QStringList{"Daten"});
    }

    void editingLoadsEveryControl() {
        AssistantRig rig;
        BackupTask task = StoredBackup("Archiv");
        task.instances = 12;
        task.fullBackup = false;
        task.combineEnabled = false;
        task.combineCount = 7;
        task.archivePassword = "zip-geheim";
        task.connection.ssl = true;
        task.connection.sslMethod = 3;
        task.connection.passive = false;
        // The yearly date is a leap day, 2020-02-29, which the date field must show as is.
        task.schedule = {true, 4, EncodeTime(6, 5), 2, 1, 3, 31, EncodeDateTime({2020, 2, 29}, {})};
        task.includes = {"*.php", "*.html"};
        task.excludes = {"cache"};
        task.files = {"/a.txt"};
        QVERIFY(Store(rig, task));
        rig.assistant.StartEdit(TaskKind::Backup, "Archiv");
        ServerPage* server = rig.assistant.ServerStep();
        QCOMPARE(server->Server()->currentText(), QStringLiteral("ftp.example.org"));
        QCOMPARE(server->User()->text(), QStringLiteral("anna"));
        QCOMPARE(server->Password()->text(), QStringLiteral("geheim"));
        QVERIFY(!server->Passive()->isChecked());
        QVERIFY(server->Ssl()->isChecked());
        QCOMPARE(server->Method()->currentIndex(), 3);
        QVERIFY(rig.assistant.BackupTypeStep()->Update()->isChecked());
        // 12 generations is not in the list, so no entry is selected, yet saving keeps 12.
        QCOMPARE(rig.assistant.BackupTypeStep()->Generations()->currentIndex(), -1);
        // Includes come back sorted, not in stored order.
        QCOMPARE(Texts(rig.assistant.FilterStep()->Include()->Entries()),
                 (QStringList{"*.html", "*.php"}));
        QCOMPARE(Texts(rig.assistant.FilterStep()->Exclude()->Entries()), QStringList{"cache"});
        SchedulePage* schedule = rig.assistant.ScheduleStep();
        QVERIFY(schedule->Automatic()->isChecked());
        QCOMPARE(schedule->Rules()->checkedId(), 4);
        QCOMPARE(schedule->TimeText(), QStringLiteral("06:05"));
        QCOMPARE(schedule->MonthDay()->currentText(), QStringLiteral("Letzten"));
        QCOMPARE(schedule->YearlyDate()->date(), QDate(2020, 2, 29));
        BackupFinishPage* finish = rig.assistant.BackupFinishStep();
        QVERIFY(finish->Encryption()->isChecked());
        QCOMPARE(finish->Password1()->text(), QStringLiteral("zip-geheim"));
        QCOMPARE(finish->Password2()->text(), QStringLiteral("zip-geheim"));
        QCOMPARE(finish->Name()->text(), QStringLiteral("Archiv"));
        QCOMPARE(finish->Target()->Text(), QStringLiteral("/srv/sicherung/"));

        // Saved again unchanged: the generations outside the list stay, the picks too.
        rig.assistant.FinishButton()->click();
        QCOMPARE(rig.saved.count(), 1);
        const BackupTask again = TaskStore(rig.store).LoadBackupTask("Archiv");
        QCOMPARE(again.instances, 12);
        QCOMPARE(again.files, std::vector<std::string>{"/a.txt"});
        QCOMPARE(again.folders, std::vector<std::string>{"/web/"});
        QCOMPARE(again.archivePassword, std::string("zip-geheim"));
        // No password stays in a field after saving.
        QVERIFY(server->Password()->text().isEmpty());
        QVERIFY(finish->Password1()->text().isEmpty());
    }

    void renamingKeepsTheLastRunAndIsRefusedWhileTheTaskRuns() {
        AssistantRig rig;
        QVERIFY(Store(rig, StoredSync("Alt")));
        // The last run time must survive the rename unchanged.
        TaskStore(rig.store).WriteRunTimes(TaskKind::Sync, "Alt", 0, 46000.25);
        rig.assistant.StartEdit(TaskKind::Sync, "Alt");
        rig.assistant.SyncFinishStep()->Name()->setText(QStringLiteral("Neu"));
        {
            const WorkingFolders folders = SettleWorkingFolders(rig.store);
            // Locked as "ALT": the refusal shows that the lock matches the task "Alt" regardless
            // of case.
            auto running = TryLockTaskRun(folders.appDataPath, TaskKind::Sync, "ALT");
            QVERIFY(running.has_value());
            rig.assistant.FinishButton()->click();
            QVERIFY(rig.Message().contains(QStringLiteral("wird gerade durchgeführt")));
            QCOMPARE(rig.saved.count(), 0);
            QVERIFY(TaskStore(rig.store).TaskExists(TaskKind::Sync, "Alt"));
        }
        rig.assistant.FinishButton()->click();
        QCOMPARE(rig.saved.count(), 1);
        // The saved signal carries the new name at index 1 and the old name at index 2.
        const QList<QVariant> signal = rig.saved.takeFirst();
        QCOMPARE(signal[1].toString(), QStringLiteral("Neu"));
        QCOMPARE(signal[2].toString(), QStringLiteral("Alt"));
        TaskStore tasks(rig.store);
        QCOMPARE(Texts(tasks.ListTasks(TaskKind::Sync)), QStringList{"Neu"});
        QCOMPARE(tasks.LoadSyncTask("Neu").lastExec, std::optional<DateTime>(46000.25));
        QCOMPARE(tasks.LoadSyncTask("Neu").localDir, std::string("/home/anna/web/"));
        QVERIFY(QString::fromStdString(rig.Log()).contains(
            QStringLiteral("Synchronisations-Auftrag bearbeitet")));
    }

    // Cancel drops the edits, clears the password, returns to the first filter tab and writes
    // nothing to the log or the store.
    void cancelResetsEverythingAndTouchesNothing() {
        AssistantRig rig;
        QVERIFY(Store(rig, StoredSync("Web")));
        const std::string logBefore = rig.Log();
        rig.assistant.StartEdit(TaskKind::Sync, "Web");
        rig.assistant.FilterStep()->Exclude()->SetEntries({"tmp"});
        rig.assistant.FilterStep()->Tabs()->setCurrentIndex(1);
        rig.assistant.CancelButton()->click();
        QCOMPARE(rig.closed.count(), 1);
        QVERIFY(rig.assistant.ServerStep()->Password()->text().isEmpty());
        QVERIFY(rig.assistant.FilterStep()->Exclude()->Entries().empty());
        QCOMPARE(rig.assistant.FilterStep()->Tabs()->currentIndex(), 0);
        QCOMPARE(rig.Log(), logBefore);
        QCOMPARE(TaskStore(rig.store).LoadSyncTask("Web").localDir, std::string("/home/anna/web/"));
        // A new task after a cancel starts from the defaults, not from the edited values.
        rig.assistant.StartNew(TaskKind::Sync);
        QCOMPARE(Texts(rig.assistant.FilterStep()->Include()->Entries()), QStringList{"*.*"});
        QCOMPARE(rig.assistant.SyncFoldersStep()->FtpFolder()->text(), QStringLiteral("/"));
    }

    void deleteAsksAndLogsOnlyOnYes() {
        AssistantRig rig;
        QVERIFY(Store(rig, StoredBackup("Daten")));
        QVERIFY(Store(rig, StoredSync("Daten")));
        const std::string logBefore = rig.Log();
        rig.prompts.answers = {false};
        // With "Nein" nothing is deleted and nothing is logged.
        QVERIFY(!DeleteTaskAsked(nullptr, rig.store, rig.log, TaskKind::Backup, "Daten"));
        QCOMPARE(
            rig.prompts.questions.back(),
            QStringLiteral("Sind Sie sicher, dass Sie den Auftrag\n\"Daten\" löschen möchten?"));
        QCOMPARE(rig.Log(), logBefore);
        QVERIFY(TaskStore(rig.store).TaskExists(TaskKind::Backup, "Daten"));

        rig.prompts.answers = {true};
        QVERIFY(DeleteTaskAsked(nullptr, rig.store, rig.log, TaskKind::Backup, "Daten"));
        QVERIFY(!TaskStore(rig.store).TaskExists(TaskKind::Backup, "Daten"));
        QVERIFY(TaskStore(rig.store).TaskExists(TaskKind::Sync, "Daten"));
        QVERIFY(
            rig.Log().ends_with("Programmaktion:     Backup-Auftrag gelöscht\r\n"
                                "Auftragsname:       Daten\r\n" +
                                std::string(77, '-') + "\r\n"));
        // Gone: nothing asked.
        const std::size_t asked = rig.prompts.questions.size();
        // A task that no longer exists gives false without a question.
        QVERIFY(!DeleteTaskAsked(nullptr, rig.store, rig.log, TaskKind::Backup, "Daten"));
        QCOMPARE(rig.prompts.questions.size(), asked);
    }

  private:
    TempDir folders_;
};

}  // namespace quillav::test

// QTEST_MAIN creates the QApplication that the widget tests need.
QTEST_MAIN(quillav::test::AssistantFieldsTest)
#include "assistant_fields_test.moc"
