#pragma once

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "logging/event_log.h"
#include "platform/clock.h"
#include "platform/regional_format.h"
#include "platform/run_lock.h"
#include "platform/settings_store.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_session.h"
#include "scheduling/scheduler_core.h"
#include "shell/program_options.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "shell/working_folders.h"
#include "window/pages.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QStackedWidget;

namespace quillav {

class ExecutionPage;
class ExecutionRunView;
class MessagePanel;
class Scheduler;
class StoreWatcher;
class TaskAssistant;
class TaskList;
class TaskPage;
class Tray;
class WelcomePage;

// The navigation buttons, left to right.
enum class NavButton { Welcome, Tasks, Settings, Protocol, Support };

// The program's one window: its pages, the navigation, the tray icon, the message panel, the
// scheduler, and the run state of the task running now. Runs show themselves through its
// ExecutionRunView.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(SettingsStore& store, const Clock& clock, QWidget* parent = nullptr);
    // The event log's end entry, once Start has run.
    ~MainWindow() override;

    // The start sequence of the first instance: working folders, "Handle", options, the event
    // log's start entry, the task list (which arms the scheduler), the first page and the
    // update check. Then ShowAtStart shows the window unless it is to start invisible.
    void Start();
    void ShowAtStart();

    // Operations other parts of the window use.
    void ShowMessagePanel(const QString& text, int milliseconds);
    void HideAllPages();
    void ShowWelcomePage();
    void ShowTaskPage();  // only while "Willkommen" is enabled
    void ShowSettingsPage();
    void ShowProtocolPage();
    void ShowSupportPage();
    void ShowUpdatePage();
    void FillTaskList();
    int TaskCount() const;

    // "Auftrag durchführen": the selected task, by hand.
    void ExecuteSelectedTask();
    // The assistant's entries: a new task, the selected one changed, the selected one deleted.
    void NewTask(TaskKind kind);
    void EditSelectedTask();
    void DeleteSelectedTask();

    // The tray icon, "Anzeigen" and a second start: the window comes back, also from the task
    // bar (without a tray a minimised window is where closing leaves it).
    void RestoreApp();
    // "Beenden", the end of the session, SIGTERM: the program ends in order (after a run that
    // is going on has returned).
    void ExitProgram();
    bool QuitRequested() const { return mayClose_; }
    bool RunActive() const { return runActive_; }

    const WorkingFolders& Folders() const { return folders_; }
    const ProgramOptions& Options() const { return options_; }
    RunState& State() { return state_; }
    EventLog& Log() { return *eventLog_; }

    // Parts a test looks at or drives.
    TaskList* Tasks() const;
    TaskPage* TasksPage() const { return taskPage_; }
    ExecutionPage* Execution() const { return executionPage_; }
    MessagePanel* Panel() const { return messagePanel_; }
    Tray* TrayIcon() const { return tray_; }
    Scheduler* TaskScheduler() const { return scheduler_.get(); }
    StoreWatcher* Watcher() const { return storeWatcher_; }
    QWidget* CurrentPage() const;
    QAbstractButton* Button(NavButton button) const;
    QLabel* VersionLabel() const { return versionLabel_; }
    // Where the companion program Ombrelquist is looked for; the program's own folder unless a
    // test says otherwise. Set before Start.
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
    // Where reports and the help are opened (QDesktopServices unless a test says otherwise).
    void SetUrlOpener(std::function<void(const QUrl&)> opener) { openUrl_ = std::move(opener); }

    // What a run shows: the execution page (or the task page again) with the navigation held.
    void ShowRunPage(bool running);
    void StopScheduler();
    void ArmScheduler();
    void OpenUrl(const QUrl& url) { openUrl_(url); }
    RunView& RunDisplay();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class SchedulerHooks;
    friend class SchedulerHooks;

    QWidget* BuildNavigation();
    QWidget* BuildFooter();
    void BuildPages();
    void AddPage(QWidget* page);
    void ShowPage(QWidget* page, NavButton button);
    // While the settings, the assistant or a run hold the window, every navigation button but
    // theirs is disabled.
    void SetNavigationLocked(bool locked, NavButton holder);
    void CancelRun();
    void OpenHelpFile();
    TaskAssistant* Assistant();
    void EnterAssistant();
    void LeaveAssistant();
    void HideOrMinimise();
    void FitToScreen();
    void RegisterLogonStartIfMissing();
    void TrayChanged(bool available);

    // A run of the task whose run lock the caller holds.
    void RunLockedTask(TaskKind kind, const std::string& name);
    void RunTaskByHand(TaskKind kind, const std::string& name);
    // The task's run lock, or a message on the panel why there is none.
    std::optional<RunLock> LockTaskOrSay(TaskKind kind, const std::string& name);
    void MovedOn(TaskKind kind, const std::string& name, DateTime next);
    void SchedulingFailed(TaskKind kind, const std::string& name, const std::string& message);
    // Whether the window can take changes other processes made to the store now: not during
    // a run, the assistant, the settings page or an open question.
    bool MayTakeOthersChanges() const;
    void TakeOthersChanges();

    SettingsStore& store_;
    const Clock& clock_;
    RegionalFormat format_;
    WorkingFolders folders_;
    ProgramOptions options_;
    RunState state_;
    std::unique_ptr<ExecutionRunView> runView_;
    std::unique_ptr<EventLog> eventLog_;
    CertificateTrust trust_;
    FtpSession session_;
    std::unique_ptr<SchedulerCore> schedulerCore_;
    std::unique_ptr<SchedulerHooks> schedulerHooks_;
    std::unique_ptr<Scheduler> scheduler_;
    StoreWatcher* storeWatcher_ = nullptr;
    std::function<void(const QUrl&)> openUrl_;
    QString programFolder_;
    std::string reportedUnreadable_;  // what the panel said about unreadable task values
    bool started_ = false;
    bool mayClose_ = false;
    bool runActive_ = false;

    QButtonGroup* navigation_ = nullptr;
    QAbstractButton* navButtons_[5] = {};
    QStackedWidget* pages_ = nullptr;
    WelcomePage* welcomePage_ = nullptr;
    TaskPage* taskPage_ = nullptr;
    ExecutionPage* executionPage_ = nullptr;
    TaskAssistant* assistant_ = nullptr;
    PageParts settingsPage_;
    PageParts protocolPage_;
    PageParts supportPage_;
    PageParts updatePage_;
    MessagePanel* messagePanel_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QAbstractButton* exitButton_ = nullptr;
    Tray* tray_ = nullptr;
};

}  // namespace quillav
