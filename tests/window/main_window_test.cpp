// The window on the offscreen platform: start, pages, message panel, tray menu, closing, and
// the scheduler as the window drives it.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <deque>
#include <vector>

#include "assistant/gui/backup_pages.h"
#include "assistant/gui/schedule_page.h"
#include "assistant/gui/task_assistant.h"
#include "assistant/gui/user_prompts.h"
#include "scheduling/gui/scheduler.h"
#include "scheduling/gui/task_list.h"
#include "scheduling/gui/task_page.h"
#include "scheduling/task_list_rows.h"
#include "window/message_panel.h"
#include "window/tray.h"
#include "window/welcome_page.h"
#include "window_rig.h"

using namespace quillav;
using namespace quillav::test;

namespace {

// A page without a "pageTitle" label yields an empty string, so the comparison fails instead of
// dereferencing null.
QString TitleOf(QWidget* page) {
    const auto* title = page->findChild<QLabel*>(QStringLiteral("pageTitle"));
    return title ? title->text() : QString();
}

// The expected cell text is formatted with the same function and regional format as the task list,
// so the comparison holds under any locale.
QString Moment(DateTime moment) {
    return QString::fromStdString(FormatTaskListMoment(moment, RegionalFormat()));
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void withoutTasksTheWelcomePageShowsAndTheStartIsLogged() {
        WindowRig rig;
        MainWindow& window = rig.Start();
        // With no task stored, the start picks the welcome page and checks its navigation button.
        QCOMPARE(TitleOf(window.CurrentPage()), QStringLiteral("Willkommen in Quillaverendorix"));
        QVERIFY(window.Button(NavButton::Welcome)->isChecked());
        QCOMPARE(window.TaskCount(), 0);
        QCOMPARE(window.Tasks()->topLevelItemCount(), 0);  // no groups either
        QVERIFY(!window.TaskScheduler()->Active());
        // The start creates the reports and temp folders under the rig's data folder.
        QVERIFY(std::filesystem::is_directory(rig.dir / "reports"));
        QVERIFY(std::filesystem::is_directory(rig.dir / "temp"));
        QVERIFY(rig.store.OpenKey(kProductKey)->ValueExists("Handle"));
        QCOMPARE(window.VersionLabel()->text().contains(QStringLiteral("Version 3.001")), true);
        const std::string log = rig.LogText();
        // The log begins with a ruler of 77 '=' characters followed by the moment line. The start
        // entry closes with a ruler of 77 '-' characters.
        QVERIFY(log.starts_with(std::string(77, '=') + "\r\nZeitpunkt:          "));
        QVERIFY(log.find("\r\nProgrammaktion:     Quillaverendorix gestartet\r\n"
                         "Versionsinfo:       Quillaverendorix Standard Edition v3.001\r\n" +
                         std::string(77, '-') + "\r\n") != std::string::npos);
        // Destroying the window writes the closing entry, so the log is read again only after the
        // reset.
        rig.window.reset();
        QVERIFY(rig.LogText().ends_with("\r\nProgrammaktion:     Quillaverendorix beendet\r\n"));
    }

    void withTasksTheTaskPageShowsBothGroups() {
        WindowRig rig;
        const DateTime next = EncodeDateTime({2026, 12, 13}, {10, 0, 0, 0});
        rig.AddDailySync("Webseite", next);
        // The backup gets the same name as the sync task; the names are kept per kind, so both
        // tasks exist side by side.
        BackupTask backup;
        backup.name = "Webseite";
        TaskStore(rig.store).WriteTask(backup);
        MainWindow& window = rig.Start();
        // With tasks stored, the start shows the task page instead of the welcome page.
        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(window.TasksPage()));
        QVERIFY(window.Button(NavButton::Tasks)->isChecked());
        QCOMPARE(window.TaskCount(), 2);
        // The Backup group comes before Synchronisation.
        QCOMPARE(window.Tasks()->topLevelItem(0)->text(0), QStringLiteral("Backup"));
        QCOMPARE(window.Tasks()->topLevelItem(1)->text(0), QStringLiteral("Synchronisation"));
        // A backup without a schedule shows "manuell", and a task that has never run shows "n/a".
        QCOMPARE(window.Tasks()->RowTexts(TaskKind::Backup, "Webseite"),
                 (QStringList{"Webseite", "manuell", "n/a"}));
        QCOMPARE(window.Tasks()->RowTexts(TaskKind::Sync, "Webseite"),
                 (QStringList{"Webseite", Moment(next), "n/a"}));
        QVERIFY(window.TaskScheduler()->Active());
        // MultiExec is the moment the scheduler waits for, here the only scheduled task's next
        // moment.
        QCOMPARE(window.TaskScheduler()->MultiExec(), next);

        // The selection survives a rebuild; "Auftrag durchführen" without one does nothing.
        window.Tasks()->Select(TaskKind::Sync, "Webseite");
        // Rebuilding the list after Select must keep the row selected.
        window.FillTaskList();
        QCOMPARE(window.Tasks()->Selected()->kind, TaskKind::Sync);
        window.Tasks()->clearSelection();
        // With no row selected, executing does nothing: the page stays and no run start appears in
        // the log.
        window.ExecuteSelectedTask();
        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(window.TasksPage()));
        QVERIFY(rig.LogText().find("gestartet\r\nAuftragsname") == std::string::npos);
    }

    void theAssistantOpensLockedAndTheDeleteKeyAsksFirst() {
        WindowRig rig;
        rig.AddDailySync("Web", rig.clock.Now() + 1);
        MainWindow& window = rig.Start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first delete question gets No and the second gets Yes. The stub answers in place of
        // a modal box, which would block the test.
        std::deque<bool> answers{false, true};
        std::vector<QString> questions;
        Prompts().askYesNo = [&](QWidget*, const QString& text) {
            questions.push_back(text);
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        };

        // Editing: the assistant takes the window over with "Aufträge" pressed, the scheduler
        // waits, and no navigation button leads out of it; Abbrechen returns.
        window.Tasks()->Select(TaskKind::Sync, "Web");
        // Editing opens the assistant in place of the page.
        window.EditSelectedTask();
        auto* assistant = qobject_cast<TaskAssistant*>(window.CurrentPage());
        QVERIFY(assistant != nullptr);
        QCOMPARE(assistant->Kind(), TaskKind::Sync);
        QVERIFY(window.Button(NavButton::Tasks)->isChecked());
        // Every navigation button except the pressed Tasks button is disabled while the assistant
        // is open.
        for (NavButton button :
             {NavButton::Welcome, NavButton::Settings, NavButton::Protocol, NavButton::Support}) {
            QVERIFY(!window.Button(button)->isEnabled());
        }
        // Clicking any button, disabled or the checked Tasks button, leaves the assistant showing
        // and Tasks checked.
        for (NavButton button : {NavButton::Welcome, NavButton::Tasks, NavButton::Settings,
                                 NavButton::Protocol, NavButton::Support}) {
            QTest::mouseClick(window.Button(button), Qt::LeftButton);
            QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(assistant));
            QVERIFY(window.Button(NavButton::Tasks)->isChecked());
        }
        // The update page is refused too, so the version label cannot lead out of the assistant.
        window.ShowUpdatePage();  // the version label
        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(assistant));
        // The scheduler is disarmed while a task is being edited.
        QVERIFY(!window.TaskScheduler()->Active());
        // Cancel returns to the task page, enables every button again and re-arms the scheduler.
        QTest::mouseClick(assistant->CancelButton(), Qt::LeftButton);
        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(window.TasksPage()));
        for (NavButton button : {NavButton::Welcome, NavButton::Tasks, NavButton::Settings,
                                 NavButton::Protocol, NavButton::Support}) {
            QVERIFY(window.Button(button)->isEnabled());
        }
        QVERIFY(window.TaskScheduler()->Active());

        // Delete: No keeps the task, Yes deletes it; the task page stays, also when empty.
        window.Tasks()->Select(TaskKind::Sync, "Web");
        // The first Delete press gets No and keeps the task; the second gets Yes and removes it.
        // That makes two questions in all.
        QTest::keyClick(window.Tasks(), Qt::Key_Delete);
        QCOMPARE(window.TaskCount(), 1);
        QTest::keyClick(window.Tasks(), Qt::Key_Delete);
        QCOMPARE(questions.size(), std::size_t{2});
        QCOMPARE(window.TaskCount(), 0);
        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(window.TasksPage()));
        QVERIFY(window.Button(NavButton::Tasks)->isChecked());
        QVERIFY(rig.LogText().find("gelöscht") != std::string::npos);

        // Leaving the assistant with no task stored shows the task page too.
        window.NewTask(TaskKind::Backup);
        // The new-task assistant is the same widget object as the one opened for editing.
        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(assistant));
        QTest::mouseClick(assistant->CancelButton(), Qt::LeftButton);
        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(window.TasksPage()));
        QVERIFY(window.Button(NavButton::Tasks)->isChecked());
        // The stub captures local variables by reference, so the default prompts are restored
        // before those variables go away.
        Prompts() = UserPrompts{};
    }

    void theMessagePanelHidesAfterItsTimeAtAClickOrAKey() {
        WindowRig rig;
        MainWindow& window = rig.Start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MessagePanel* panel = window.Panel();

        // A carriage return in the text becomes a line break in the panel.
        window.ShowMessagePanel(QStringLiteral("Erste Zeile\rZweite Zeile"), 5000);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->Text(), QStringLiteral("Erste Zeile\nZweite Zeile"));
        // The panel keeps at least 380 by 88 pixels.
        QVERIFY(panel->width() >= 380 && panel->height() >= 88);
        // The panel is centred in the central widget. The one-pixel tolerance absorbs the rounding
        // when the sizes differ by an odd number.
        QVERIFY(std::abs(panel->geometry().center().x() - window.centralWidget()->width() / 2) <=
                1);
        QVERIFY(std::abs(panel->geometry().center().y() - window.centralWidget()->height() / 2) <=
                1);
        // The 5000 ms timer hides the panel; the wait allows up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 10000);

        window.ShowMessagePanel(QStringLiteral("Klick"), 5000);
        // A click hides the panel at once and also stops its timer, so no late timeout can fire.
        QTest::mouseClick(panel, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QVERIFY(!panel->TimerActive());

        window.ShowMessagePanel(QStringLiteral("Taste"), 5000);
        // A second message replaces the text of the first instead of queueing behind it.
        window.ShowMessagePanel(QStringLiteral("Ersetzt"), 5000);
        QCOMPARE(panel->Text(), QStringLiteral("Ersetzt"));
        // A key press on the page beneath hides the panel as well.
        QTest::keyClick(window.TasksPage(), Qt::Key_A);
        QVERIFY(!panel->isVisible());
        QVERIFY(!panel->TimerActive());
    }

    // The assistant's messages float in the window's panel over the page, which does not move.
    void theAssistantsMessagesFloatInTheMessagePanel() {
        WindowRig rig;
        MainWindow& window = rig.Start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.NewTask(TaskKind::Backup);
        auto* assistant = qobject_cast<TaskAssistant*>(window.CurrentPage());
        QVERIFY(assistant != nullptr);
        QWidget* steps = assistant->BackupPickStep()->parentWidget();
        // Events are processed first so the layout has placed the steps before their geometry is
        // recorded.
        QCoreApplication::processEvents();  // the page's layout
        const QRect placed(steps->mapTo(&window, QPoint()), steps->size());
        assistant->FinishButton()->click();  // nothing picked
        QCoreApplication::processEvents();
        // The steps keep their exact place, so the message floats over the page instead of being
        // inserted into its layout.
        QCOMPARE(QRect(steps->mapTo(&window, QPoint()), steps->size()), placed);
        MessagePanel* panel = window.Panel();
        QVERIFY(panel->isVisible());
        QCOMPARE(
            panel->Text(),
            QStringLiteral("Bitte wählen Sie Dateien/Ordner aus,\ndie gesichert werden sollen!"));
        // Even a bare Shift press hides the panel.
        QTest::keyClick(assistant->NextButton(), Qt::Key_Shift);
        QVERIFY(!panel->isVisible());
        assistant->FinishButton()->click();
        QVERIFY(panel->isVisible());
        QTest::mouseClick(panel, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        // Clicking the panel only hides it; the assistant stays open.
        QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(assistant));
    }

    // "Neuer Auftrag" opens "Backup", a separator and "Synchronisation" at the button's right
    // edge plus 7 pixels, level with its top.
    void theNewTaskMenuOpensBesideItsButton() {
        // The task page is tested on its own, without a main window.
        TaskPage page;
        page.resize(700, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy requested(&page, &TaskPage::NewTaskRequested);
        auto* button = page.findChild<QPushButton*>(QStringLiteral("newTaskButton"));
        QVERIFY(button != nullptr);
        QPoint shownAt;
        QStringList items;
        // The zero-delay timer runs once the popup is open and events are processed, where it
        // reads and triggers the menu.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            shownAt = menu->pos();
            for (const QAction* action : menu->actions()) {
                items << (action->isSeparator() ? QStringLiteral("-") : action->text());
            }
            // The last action is Synchronisation, so the spied signal must carry the Sync kind.
            menu->actions().back()->trigger();
            menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // The signal may come only after the click returns, so its count is polled.
        QTRY_COMPARE(requested.count(), 1);
        QCOMPARE(items, (QStringList{"Backup", "-", "Synchronisation"}));
        // The menu's top-left corner sits 7 pixels right of the button's right edge and level with
        // its top.
        QCOMPARE(shownAt, button->mapToGlobal(QPoint(button->width() + 7, 0)));
        QCOMPARE(requested[0][0].value<TaskKind>(), TaskKind::Sync);
    }

    // Pictures of what the assistant changed in the window, for looking at (QT_SCALE_FACTOR=2
    // for 200 %): the message panel over a step, the "Neuer Auftrag" menu, the empty task page.
    void screenshotsOfTheAssistantInTheWindow() {
        // Without a target folder the test is skipped, so ordinary runs write no pictures.
        const QString folder = qEnvironmentVariable("QUILLAV_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            QSKIP("QUILLAV_SCREENSHOT_DIR names no folder");
        }
        // The suffix holds the scale in percent: QT_SCALE_FACTOR=2 gives "-200.png", and an unset
        // variable gives "-100.png".
        const QString suffix = QStringLiteral("-%1.png").arg(
            qRound(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble() * 100));
        const auto shoot = [&](QWidget& widget, const QString& name) {
            QCoreApplication::processEvents();
            QVERIFY(widget.grab().save(folder + "/" + name + suffix));
        };
        WindowRig rig;
        rig.AddDailySync("Fotos hochladen", rig.clock.Now() + 1);
        MainWindow& window = rig.Start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.NewTask(TaskKind::Sync);
        auto* assistant = qobject_cast<TaskAssistant*>(window.CurrentPage());
        // "24:00" is refused by the schedule step, which brings up the panel for the first
        // picture.
        assistant->ScheduleStep()->TimeField()->setText(QStringLiteral("24:00"));
        assistant->FinishButton()->click();  // the time is refused on step 5
        QVERIFY(window.Panel()->isVisible());
        shoot(window, QStringLiteral("fenster-assistent-meldung"));
        // The panel is hidden before Cancel so it does not appear in the later pictures.
        window.Panel()->HidePanel();
        QTest::mouseClick(assistant->CancelButton(), Qt::LeftButton);
        auto* button = window.TasksPage()->findChild<QPushButton*>(QStringLiteral("newTaskButton"));
        // The same zero-delay timer as in the menu test takes the picture while the popup is open.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            shoot(*menu, QStringLiteral("fenster-auftraege-neu-menue"));
            menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Every question is answered yes, so deleting the only task leaves the empty task page for
        // the last picture.
        Prompts().askYesNo = [](QWidget*, const QString&) { return true; };
        window.Tasks()->Select(TaskKind::Sync, "Fotos hochladen");
        window.DeleteSelectedTask();
        Prompts() = UserPrompts{};
        shoot(window, QStringLiteral("fenster-auftraege-leer"));
    }

    void closingHidesOrMinimisesAndTheTrayMenuBringsTheWindowBack() {
        WindowRig rig;
        MainWindow& window = rig.Start();
        window.ShowAtStart();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Tray* tray = window.TrayIcon();
        QCOMPARE(tray->Hint(), QStringLiteral("Quillaverendorix"));
        const QList<QAction*> menu = tray->Menu()->actions();
        // The tray menu holds exactly Anzeigen, a separator and Beenden.
        QCOMPARE(menu.size(), 3);
        QCOMPARE(menu[0]->text(), QStringLiteral("Anzeigen"));
        QVERIFY(menu[1]->isSeparator());
        QCOMPARE(menu[2]->text(), QStringLiteral("Beenden"));

        window.close();  // the close button, Alt+F4 and the window manager all end here
        // Closing hides the window when a tray is available and otherwise minimises it, so the
        // window cannot be lost.
        QVERIFY(tray->Available() ? !window.isVisible() : window.isMinimized());
        tray->ShowAction()->trigger();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());

        // Hiding directly stands for a window that went into the tray; Anzeigen brings it back all
        // the same.
        window.hide();  // hidden into the tray
        tray->ShowAction()->trigger();
        QVERIFY(window.isVisible());

        const auto* exitButton = window.findChild<QPushButton*>(QStringLiteral("exitButton"));
        // The exit button shows only when no tray is available.
        QCOMPARE(exitButton->isVisible(), !tray->Available());
        QVERIFY(!window.QuitRequested());
        // Beenden sets the quit request; only after that does close() return true instead of being
        // refused.
        tray->ExitAction()->trigger();
        QVERIFY(window.QuitRequested());
        QVERIFY(window.close());  // now a close request is no longer refused
    }

    void theRunsQuestionsAreMessageBoxes() {
        WindowRig rig;
        MainWindow& window = rig.Start();
        const struct {
            QMessageBox::StandardButton answer;
            SkipAnswer expected;
        } cases[] = {{QMessageBox::Abort, SkipAnswer::Abort},
                     {QMessageBox::Retry, SkipAnswer::Retry},
                     {QMessageBox::Ignore, SkipAnswer::Ignore}};
        for (const auto& c : cases) {
            // rig.boxAnswer stands for the button the user presses. Each answer must map to its
            // SkipAnswer.
            rig.boxAnswer = c.answer;
            QVERIFY(window.RunDisplay().AskSkipFile("Datei \"a.txt\" fehlt.") == c.expected);
        }
        window.RunDisplay().ShowRunError("Die Synchronisation wurde abgebrochen:\r\n\r\nkaputt");
        // The three skip questions plus the one error box make four recorded texts.
        QCOMPARE(rig.boxTexts.size(), 4);
        QCOMPARE(rig.boxTexts.back(),
                 QStringLiteral("Die Synchronisation wurde abgebrochen:\r\n\r\nkaputt"));
        // The stored text keeps its "\r\n" pairs; DisplayLines turns them into "\n" for showing.
        QCOMPARE(DisplayLines(rig.boxTexts.back()),
                 QStringLiteral("Die Synchronisation wurde abgebrochen:\n\nkaputt"));
    }

    // Offscreen there is no notification area, so the window starts minimised instead of
    // hidden (tray_test.cpp starts hidden into a real tray).
    void startingInvisibleWithoutATrayStartsMinimised() {
        // Starting invisible is asked for while the offscreen platform offers no tray.
        ProgramOptions options = WindowRig::QuietOptions();
        options.StartInvisible = true;
        WindowRig rig(options);
        MainWindow& window = rig.Start();
        QVERIFY(!window.TrayIcon()->Available());
        window.ShowAtStart();
        QVERIFY(window.isMinimized());
        // RestoreApp both shows the window and lifts the minimised state.
        window.RestoreApp();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }

    // The scheduler as the window runs it, with the clock set. A run against a port where
    // nothing listens fails its log-in at once and still takes the whole road of a run.
    void aMissedRunIsCaughtUpOrMovedOnAsTheOptionSays() {
        // The moment lies three days before the rig's clock. Port 1 makes the log-in fail at once,
        // so a run ends quickly.
        const DateTime threeDaysBack = EncodeDateTime({2026, 12, 10}, {10, 0, 0, 0});
        const DateTime todayAtTen = EncodeDateTime({2026, 12, 13}, {10, 0, 0, 0});
        // With FetchTasks off, the missed run is moved on without running. With it on, the run
        // happens once and the next moment follows.
        for (bool fetchTasks : {false, true}) {
            ProgramOptions options = WindowRig::QuietOptions();
            options.FetchTasks = fetchTasks;
            options.FTPPort = 1;
            WindowRig rig(options);
            rig.AddDailySync("Web", threeDaysBack);
            MainWindow& window = rig.Start();
            QCOMPARE(window.TaskScheduler()->MultiExec(), threeDaysBack);
            QVERIFY(window.TaskScheduler()->Active());
            // One explicit tick stands in for the timer, so the test does not wait on real time.
            window.TaskScheduler()->Tick();

            const QStringList row = window.Tasks()->RowTexts(TaskKind::Sync, "Web");
            // Either way, the next moment becomes the first daily one still ahead of the clock,
            // which is today at ten here.
            QCOMPARE(row[1], Moment(todayAtTen));
            // The fixed clock does not move during the run, so the last-run cell shows TestNow()
            // exactly.
            QCOMPARE(row[2], fetchTasks ? Moment(TestNow()) : QStringLiteral("n/a"));
            const SyncTask stored = TaskStore(rig.store).LoadSyncTask("Web");
            QCOMPARE(stored.nextExec, todayAtTen);
            QCOMPARE(stored.lastExec.has_value(), fetchTasks);
            const bool ran =
                rig.LogText().find("Synchronisations-Auftrag gestartet") != std::string::npos;
            QCOMPARE(ran, fetchTasks);
            QCOMPARE(window.TaskScheduler()->MultiExec(), todayAtTen);
            QVERIFY(window.TaskScheduler()->Active());
            QCOMPARE(window.CurrentPage(), static_cast<QWidget*>(window.TasksPage()));
            QVERIFY(window.Button(NavButton::Welcome)->isEnabled());
        }
    }

    // The program keeps running while the computer sleeps: the wall clock jumps, the timer's
    // next tick finds the moment long past, and the 2-second window decides.
    void afterSleepTheTwoSecondWindowDecides() {
        ProgramOptions options = WindowRig::QuietOptions();
        options.FetchTasks = false;
        options.FTPPort = 1;
        WindowRig rig(options);
        const DateTime todayAtTen = EncodeDateTime({2026, 12, 13}, {10, 0, 0, 0});
        rig.AddDailySync("Web", todayAtTen);
        MainWindow& window = rig.Start();
        Scheduler* scheduler = window.TaskScheduler();

        // DateTime counts days, so 1.0/86400 is one second: ten o'clock minus one second is
        // 09:59:59, which is not yet due.
        rig.clock.Set(todayAtTen - 1.0 / 86400);  // 09:59:59: not yet
        scheduler->Tick();
        QCOMPARE(scheduler->MultiExec(), todayAtTen);
        QVERIFY(!TaskStore(rig.store).LoadSyncTask("Web").lastExec);

        // 1.5 seconds late is inside the 2-second window, so the task runs. lastExec records the
        // tick's own time, and the next moment moves on one day.
        rig.clock.Set(todayAtTen + 1.5 / 86400);  // the tick comes 1.5 s late: it runs
        scheduler->Tick();
        QCOMPARE(*TaskStore(rig.store).LoadSyncTask("Web").lastExec, todayAtTen + 1.5 / 86400);
        QCOMPARE(scheduler->MultiExec(), todayAtTen + 1);

        // Asleep from 09:00 until 10:07 the next day: the moment is moved on, not run.
        rig.clock.Set(todayAtTen + 1 + 7.0 / 1440);
        scheduler->Tick();
        const SyncTask stored = TaskStore(rig.store).LoadSyncTask("Web");
        QCOMPARE(*stored.lastExec, todayAtTen + 1.5 / 86400);
        QCOMPARE(stored.nextExec, todayAtTen + 2);
        QCOMPARE(window.Tasks()->RowTexts(TaskKind::Sync, "Web")[1], Moment(todayAtTen + 2));
        QVERIFY(scheduler->Active());
    }

    // The settings page holds the scheduler: a moment that comes while it is open starts
    // nothing, and leaving the page arms the scheduler again, which catches the run up.
    void aTaskFallingDueWhileTheSettingsAreOpenWaitsUntilTheyAreLeft() {
        ProgramOptions options = WindowRig::QuietOptions();
        options.FetchTasks = true;
        options.FTPPort = 1;
        WindowRig rig(options);
        const DateTime todayAtTen = EncodeDateTime({2026, 12, 13}, {10, 0, 0, 0});
        rig.AddDailySync("Web", todayAtTen);
        // The clock starts ten seconds before the moment, so the start does not run the task.
        rig.clock.Set(todayAtTen - 10.0 / 86400);
        MainWindow& window = rig.Start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The settings page disarms the scheduler and disables the Tasks button.
        window.ShowSettingsPage();
        QVERIFY(!window.TaskScheduler()->Active());
        QVERIFY(!window.Button(NavButton::Tasks)->isEnabled());
        // The clock jumps 30 seconds past the moment, and 1.5 seconds of real waiting give the
        // real timer the chance to tick; nothing may start.
        rig.clock.Set(todayAtTen + 30.0 / 86400);
        QTest::qWait(1500);
        QVERIFY(rig.LogText().find("Synchronisations-Auftrag gestartet") == std::string::npos);

        auto* cancel =
            window.CurrentPage()->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QVERIFY(cancel != nullptr);
        // Cancel leaves the page and re-arms the scheduler. With FetchTasks on, the next tick runs
        // the missed task even though it is 30 seconds past the window.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(window.TaskScheduler()->Active());
        window.TaskScheduler()->Tick();
        QVERIFY(rig.LogText().find("Synchronisations-Auftrag gestartet") != std::string::npos);
        QCOMPARE(TaskStore(rig.store).LoadSyncTask("Web").nextExec, todayAtTen + 1);
    }

    void aTaskThatBreaksTheTickIsLoggedAndTheOthersStayScheduled() {
        WindowRig rig;
        const DateTime later = EncodeDateTime({2026, 12, 13}, {10, 0, 0, 0});
        // "Kaputt" falls due at the rig's current time, and "Gut" is scheduled later.
        rig.AddDailySync("Kaputt", TestNow());
        rig.AddDailySync("Gut", later);
        // A NextExec text that is no moment breaks this task's scheduling when the list is built.
        rig.store.OpenKey(TaskStore::TaskKeyPath(TaskKind::Sync, "Kaputt"))
            ->WriteString("NextExec", "morgen");
        MainWindow& window = rig.Start();
        const std::string log = rig.LogText();
        // The broken task is logged as suspended with its kind and name. The scheduler then waits
        // for "Gut", so one bad task does not stop the others.
        QVERIFY(log.find("Programmaktion:     Zeitplanung für einen Auftrag ausgesetzt\r\n"
                         "Grund:              Synchronisation \"Kaputt\": ") != std::string::npos);
        QCOMPARE(window.TaskScheduler()->MultiExec(), later);
        QVERIFY(window.TaskScheduler()->Active());
    }
};

// Each test's data lives under the private home created before the application object.
int main(int argc, char** argv) {
    PrivateHome home;
    QApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
