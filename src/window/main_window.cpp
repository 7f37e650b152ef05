/*
 * Assembles and drives the program's one window: an exclusive row of five navigation buttons over
 * a scrolling page stack, a footer with the version link, the tray icon and a message panel. The
 * constructor only builds widgets; Start settles the folders and opens the event log, scheduler
 * and store watcher, and started_ keeps task creation, editing and deletion off until then. A run
 * goes through RunLockedTask with runActive_ set; while a run, the assistant or the settings hold
 * the window, only their navigation button stays enabled, so a disabled "Willkommen" means the
 * window is busy. ExitProgram sets mayClose_ and quits at once or when the run returns.
 */
#include "window/main_window.h"

#include <unistd.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>

#include "assistant/gui/task_assistant.h"
#include "assistant/gui/task_deletion.h"
#include "backup/backup_run.h"
#include "scheduling/gui/scheduler.h"
#include "scheduling/gui/task_list.h"
#include "scheduling/gui/task_page.h"
#include "scheduling/task_list_rows.h"
#include "scheduling/task_run_lock.h"
#include "shell/program_log.h"
#include "shell/program_version.h"
#include "shell/session_options.h"
#include "sync/sync_run.h"
#include "widgets/page_stack.h"
#include "window/execution_page.h"
#include "window/execution_run_view.h"
#include "window/help.h"
#include "window/logon_helper_start.h"
#include "window/message_boxes.h"
#include "window/message_panel.h"
#include "window/store_watcher.h"
#include "window/tray.h"
#include "window/welcome_page.h"

namespace quillav {

namespace {

constexpr QSize kWindowSize(800, 600);
// How long each panel message in this file stays visible, in milliseconds.
constexpr int kMessageMs = 5000;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Where the window is narrow (a small screen at 200 %), a button of the bar above the pages
// gives up the style's minimum width, down to room for its caption.
void ShrinkableToCaption(QAbstractButton* button) {
    const QFontMetrics metrics = button->fontMetrics();
    // Caption width plus three average characters of margin: a 60-pixel caption with a 7-pixel
    // average character gives a minimum of 81 pixels.
    button->setMinimumWidth(metrics.horizontalAdvance(button->text()) +
                            3 * metrics.averageCharWidth());
    // Preferred lets the layout shrink the button horizontally down to that minimum; Fixed keeps
    // the bar's height unchanged.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

}  // namespace

// What the scheduler's tick asks of the window.
class MainWindow::SchedulerHooks final : public SchedulerActions {
  public:
    explicit SchedulerHooks(MainWindow& window) : window_(window) {}
    // Unlike RunTaskByHand, no run lock is taken here before RunLockedTask is called.
    void RunTask(TaskKind kind, const std::string& name) override {
        if (!window_.QuitRequested()) {  // the program is ending: no new run
            window_.RunLockedTask(kind, name);
        }
    }
    void MovedOn(TaskKind kind, const std::string& name, DateTime next) override {
        // Passes the next due time on, so the task's row can show it.
        window_.MovedOn(kind, name, next);
    }
    void TaskFailed(TaskKind kind, const std::string& name, const std::string& message) override {
        // Only written to the event log; nothing is shown on the panel.
        window_.SchedulingFailed(kind, name, message);
    }

  private:
    MainWindow& window_;
};

// runView_, trust_ and session_ are built from other members, so they must stay declared after the
// members they use; session_ takes runView_ and state_.
MainWindow::MainWindow(SettingsStore& store, const Clock& clock, QWidget* parent)
    : QMainWindow(parent),
      store_(store),
      clock_(clock),
      runView_(std::make_unique<ExecutionRunView>(*this)),
      trust_(store),
      session_(trust_, state_, *runView_, clock_, format_),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      programFolder_(QCoreApplication::applicationDirPath()) {
    setWindowTitle(QStringLiteral("Quillaverendorix"));
    setWindowIcon(WindowIcon());
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(BuildNavigation());
    // A page that needs more room than the screen leaves the window scrolls instead.
    auto* pages = new PageStack;
    pages_ = pages;
    // The page stack goes inside a scroll area, which takes the remaining height (stretch 1)
    // between the navigation bar and the footer.
    QScrollArea* scroll = MakePageScroll(pages, central);
    scroll->setObjectName(QStringLiteral("pageScroll"));
    layout->addWidget(scroll, 1);
    layout->addWidget(BuildFooter());
    setCentralWidget(central);
    // BuildPages needs pages_ assigned, because every page is parented to the stack and added to
    // it.
    BuildPages();
    // A child of central that is kept out of the layout; resizeEvent recentres it over the window.
    messagePanel_ = new MessagePanel(central);
    tray_ = new Tray(WindowIcon(), this);
    connect(tray_, &Tray::RestoreRequested, this, &MainWindow::RestoreApp);
    connect(tray_, &Tray::ExitRequested, this, &MainWindow::ExitProgram);
    connect(tray_, &Tray::AvailabilityChanged, this, &MainWindow::TrayChanged);
    // The exit button shows only while there is no notification area; TrayChanged keeps this
    // current afterwards.
    exitButton_->setVisible(!tray_->Available());
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &MainWindow::OpenHelpFile);
    // An application-wide filter, so a key press in any widget of this window can hide the message
    // panel (see eventFilter).
    qApp->installEventFilter(this);
    FitToScreen();
    // FitToScreen sets only the minimum size; resizing to it makes the window start at that size
    // rather than the size its widgets would prefer.
    resize(minimumSize());
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    // Before Start there is no scheduler and no log folder, so there is nothing to stop and no end
    // entry to write.
    if (started_) {
        scheduler_->Stop();
        // No messages let through while the window is going away.
        EventLog lastEntry(folders_.appDataPath, format_, clock_);
        WriteProgramEnded(lastEntry);
    }
}

QWidget* MainWindow::BuildNavigation() {
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    navigation_ = new QButtonGroup(this);
    navigation_->setExclusive(true);
    const QString captions[] = {QStringLiteral("Willkommen"), QStringLiteral("Aufträge"),
                                QStringLiteral("Einstellungen"), QStringLiteral("Protokoll"),
                                QStringLiteral("Support")};
    // The loop index is used both as the group id and as the navButtons_ slot. It follows
    // NavButton's order, which Button() relies on.
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(captions[i], bar);
        button->setCheckable(true);
        navigation_->addButton(button, i);
        navButtons_[i] = button;
        ShrinkableToCaption(button);
        layout->addWidget(button);
    }
    layout->addStretch();
    auto* helpButton = new QPushButton(QStringLiteral("Hilfe"), bar);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    ShrinkableToCaption(helpButton);
    layout->addWidget(helpButton);
    connect(helpButton, &QPushButton::clicked, this, &MainWindow::OpenHelpFile);
    // Without a notification area there is no tray menu: the window offers its "Beenden".
    exitButton_ = new QPushButton(QStringLiteral("Beenden"), bar);
    exitButton_->setObjectName(QStringLiteral("exitButton"));
    ShrinkableToCaption(exitButton_);
    layout->addWidget(exitButton_);
    connect(exitButton_, &QPushButton::clicked, this, &MainWindow::ExitProgram);
    connect(Button(NavButton::Welcome), &QAbstractButton::clicked, this,
            &MainWindow::ShowWelcomePage);
    connect(Button(NavButton::Tasks), &QAbstractButton::clicked, this, &MainWindow::ShowTaskPage);
    connect(Button(NavButton::Settings), &QAbstractButton::clicked, this,
            &MainWindow::ShowSettingsPage);
    connect(Button(NavButton::Protocol), &QAbstractButton::clicked, this,
            &MainWindow::ShowProtocolPage);
    connect(Button(NavButton::Support), &QAbstractButton::clicked, this,
            &MainWindow::ShowSupportPage);
    return bar;
}

QWidget* MainWindow::BuildFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QString::fromUtf8(kEditionCaption), footer));
    layout->addStretch();
    versionLabel_ = new QLabel(footer);
    versionLabel_->setTextFormat(Qt::RichText);
    // The href is never opened: linkActivated leads to ShowUpdatePage whatever the link says.
    versionLabel_->setText(QStringLiteral("<a href=\"update\">Version %1</a>")
                               .arg(Text(VersionText(GetProgramVersion()))));
    versionLabel_->setToolTip(QStringLiteral("Auf Updates prüfen"));
    connect(versionLabel_, &QLabel::linkActivated, this, &MainWindow::ShowUpdatePage);
    layout->addWidget(versionLabel_);
    return footer;
}

void MainWindow::BuildPages() {
    welcomePage_ = new WelcomePage(pages_);
    taskPage_ = new TaskPage(pages_);
    executionPage_ = new ExecutionPage(pages_);
    settingsPage_ = MakeSettingsPage(store_, options_, pages_);
    protocolPage_ = MakeProtocolPage(folders_, pages_);
    supportPage_ = MakeSupportPage(pages_);
    // The first callback shows an update notice as a tray balloon only while the window is hidden.
    // The second opens the installer and then ends the program.
    updatePage_ = MakeUpdatePage(
        store_,
        [this](const QString& title, const QString& text) {
            if (!isVisible()) {
                tray_->ShowBalloon(title, text);
            }
        },
        [this](const QString& installer) {
            // The installer replaces this program: it ends as on "Beenden".
            openUrl_(QUrl::fromLocalFile(installer));
            ExitProgram();
        },
        pages_);
    // The assistant is not among these pages; Assistant() adds it on first use.
    for (QWidget* page : {static_cast<QWidget*>(welcomePage_), static_cast<QWidget*>(taskPage_),
                          static_cast<QWidget*>(executionPage_), settingsPage_.widget,
                          protocolPage_.widget, supportPage_.widget, updatePage_.widget}) {
        AddPage(page);
    }
    // Each page hook is optional and is called only when it is set.
    if (settingsPage_.connect) {
        settingsPage_.connect(
            [this] {
                // Leaving the settings undoes ShowSettingsPage's lock and re-arms the scheduler.
                // It then shows the task page if there are tasks, and the welcome page otherwise.
                SetNavigationLocked(false, NavButton::Settings);
                ArmScheduler();
                ShowPage(TaskCount() > 0 ? static_cast<QWidget*>(taskPage_) : welcomePage_,
                         TaskCount() > 0 ? NavButton::Tasks : NavButton::Welcome);
            },
            [this] {
                // Reads the options from the store again, passing the current ones in, and applies
                // them to the session at once.
                options_ = LoadOptions(store_, options_);
                ApplyProgramOptions(session_, options_);
            });
    }
    if (updatePage_.followVersionLabel) {
        updatePage_.followVersionLabel([this](const QString& text, bool newer) {
            // The image sits in the room the text's leading blanks leave for it.
            const QString image =
                newer ? QStringLiteral("<img src=\":/quillav.svg\" width=\"16\" height=\"16\"> ")
                      : QString();
            // The trimmed, HTML-escaped text follows the optional image, inside the same link, so
            // a click still opens the update page.
            versionLabel_->setText(QStringLiteral("<a href=\"update\">%1%2</a>")
                                       .arg(image, text.trimmed().toHtmlEscaped()));
        });
    }
    if (updatePage_.connect) {
        updatePage_.connect(
            [this] {
                // Leaving the update page goes back as the settings page does, but without
                // unlocking or re-arming, since ShowUpdatePage locks nothing.
                ShowPage(TaskCount() > 0 ? static_cast<QWidget*>(taskPage_) : welcomePage_,
                         TaskCount() > 0 ? NavButton::Tasks : NavButton::Welcome);
            },
            {});
    }
    connect(welcomePage_, &WelcomePage::NewTaskRequested, this, &MainWindow::NewTask);
    connect(taskPage_, &TaskPage::NewTaskRequested, this, &MainWindow::NewTask);
    connect(taskPage_, &TaskPage::EditRequested, this, &MainWindow::EditSelectedTask);
    connect(taskPage_, &TaskPage::DeleteRequested, this, &MainWindow::DeleteSelectedTask);
    connect(taskPage_, &TaskPage::ExecuteRequested, this, &MainWindow::ExecuteSelectedTask);
    connect(executionPage_, &ExecutionPage::CancelClicked, this, &MainWindow::CancelRun);
}

void MainWindow::AddPage(QWidget* page) {
    pages_->addWidget(page);
}

void MainWindow::Start() {
    // Folders come first, because the event log, the scheduler core and the run locks all use
    // folders_.appDataPath.
    folders_ = SettleWorkingFolders(store_);
    // Stores this process's id under "Handle" in the product key.
    store_.CreateKey(kProductKey).WriteInteger("Handle", static_cast<std::int32_t>(::getpid()));
    options_ = LoadOptions(store_);
    ApplyProgramOptions(session_, options_);
    // Runs before the event log exists; a failure here is swallowed, not logged.
    RegisterLogonStartIfMissing();
    // A fresh run state before anything can start a run.
    state_ = RunState{};
    // The log is given runView_->ProcessMessages as a callback, so writing entries also lets
    // pending window events through. The destructor's end entry uses a log without that callback.
    eventLog_ = std::make_unique<EventLog>(folders_.appDataPath, format_, clock_,
                                           [this] { runView_->ProcessMessages(); });
    schedulerCore_ = std::make_unique<SchedulerCore>(store_, clock_, folders_.appDataPath);
    schedulerHooks_ = std::make_unique<SchedulerHooks>(*this);
    // The lambda reads options_.FetchTasks at each call, so a later options reload takes effect
    // without rebuilding the scheduler.
    scheduler_ = std::make_unique<Scheduler>(*schedulerCore_, *schedulerHooks_,
                                             [this] { return options_.FetchTasks; });
    // From here on the destructor writes the end entry, and NewTask, EditSelectedTask,
    // DeleteSelectedTask and MayTakeOthersChanges stop refusing.
    started_ = true;
    WriteProgramStarted(*eventLog_, kEditionCaption);
    WriteTempFolderReplaced(*eventLog_, folders_);
    // Also arms the scheduler, which exists by now.
    FillTaskList();
    // The watcher gets MayTakeOthersChanges as its predicate. Its Changed signal then refreshes
    // the list through TakeOthersChanges.
    storeWatcher_ = new StoreWatcher(
        store_, [this] { return MayTakeOthersChanges(); }, this);
    connect(storeWatcher_, &StoreWatcher::Changed, this, &MainWindow::TakeOthersChanges);
    storeWatcher_->Start();
    if (TaskCount() > 0) {
        ShowTaskPage();
    } else {
        ShowWelcomePage();
    }
    if (options_.CheckForUpdates && updatePage_.startCheck) {
        try {
            updatePage_.startCheck();
        } catch (const std::exception&) {
            // An update check that cannot start is not the user's concern at start.
        }
    }
}

// "Automatisch starten" shows on from the first start, so the entry is made then too, not only
// when the user switches the option.
void MainWindow::RegisterLogonStartIfMissing() {
    try {
        if (LogonStartMissing(store_)) {
            StartLogonHelper(programFolder_, true);
        }
    } catch (const std::exception&) {
        // As on the settings page: a registration that cannot be started is not reported.
    }
}

// 800 by 600, or less where the screen's free area is smaller: at 200 % a 1280x1024 screen
// leaves room for 640 by 512 (minus the window's frame), and the pages scroll.
void MainWindow::FitToScreen() {
    QSize room = kWindowSize;
    if (const QScreen* shown = screen()) {
        // The frame is the outer geometry minus the client geometry. Subtracting it keeps the
        // framed window, not only its client area, inside the free area.
        const QSize frame = frameGeometry().size() - geometry().size();
        room = room.boundedTo(shown->availableGeometry().size() - frame);
    }
    setMinimumSize(room);
}

void MainWindow::ShowAtStart() {
    // Starting invisible hides the window completely only when the tray can bring it back.
    // Otherwise the branch below minimises it instead.
    if (options_.StartInvisible && tray_->Available()) {
        return;
    }
    FitToScreen();
    resize(minimumSize());
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        // The centre of the free area minus the window's own centre: a 640x480 window on a
        // 1920x1040 free area at the origin moves to 640,280.
        move(area.center() - rect().center());
    }
    if (options_.StartInvisible) {
        showMinimized();  // without a tray icon a hidden window could not be reached
    } else {
        show();
    }
}

QAbstractButton* MainWindow::Button(NavButton button) const {
    return navButtons_[static_cast<int>(button)];
}

QWidget* MainWindow::CurrentPage() const {
    return pages_->currentWidget();
}

TaskList* MainWindow::Tasks() const {
    return taskPage_->List();
}

// Exclusivity is turned off for a moment, because an exclusive QButtonGroup does not let its
// checked button be unchecked. Afterwards no navigation button is checked; the current page is
// left unchanged.
void MainWindow::HideAllPages() {
    navigation_->setExclusive(false);
    for (QAbstractButton* button : navButtons_) {
        button->setChecked(false);
    }
    navigation_->setExclusive(true);
}

void MainWindow::ShowPage(QWidget* page, NavButton button) {
    HideAllPages();
    Button(button)->setChecked(true);
    pages_->setCurrentWidget(page);
}

void MainWindow::ShowWelcomePage() {
    ShowPage(welcomePage_, NavButton::Welcome);
}

void MainWindow::ShowTaskPage() {
    // Does nothing while the window is held, so a click on "Aufträge" cannot leave the assistant
    // or a running task.
    if (Button(NavButton::Welcome)->isEnabled()) {
        ShowPage(taskPage_, NavButton::Tasks);
    }
}

void MainWindow::ShowSettingsPage() {
    // A settings page that locks the navigation also stops the scheduler. Its leave callback in
    // BuildPages undoes both.
    if (settingsPage_.locksNavigation) {
        StopScheduler();
        SetNavigationLocked(true, NavButton::Settings);
    }
    ShowPage(settingsPage_.widget, NavButton::Settings);
    if (settingsPage_.onShow) {
        settingsPage_.onShow();
    }
}

void MainWindow::ShowProtocolPage() {
    ShowPage(protocolPage_.widget, NavButton::Protocol);
    if (protocolPage_.onShow) {
        protocolPage_.onShow();
    }
}

void MainWindow::ShowSupportPage() {
    ShowPage(supportPage_.widget, NavButton::Support);
}

void MainWindow::ShowUpdatePage() {
    if (!Button(NavButton::Welcome)->isEnabled()) {
        return;  // a run or the settings hold the window
    }
    // The update page has no navigation button of its own, so none is left checked.
    HideAllPages();
    pages_->setCurrentWidget(updatePage_.widget);
    if (updatePage_.onShow) {
        updatePage_.onShow();
    }
}

void MainWindow::SetNavigationLocked(bool locked, NavButton holder) {
    for (int i = 0; i < 5; ++i) {
        // With locked true and holder Tasks, only index 1 stays enabled. With locked false, all
        // five are enabled whatever the holder is.
        navButtons_[i]->setEnabled(!locked || i == static_cast<int>(holder));
    }
}

void MainWindow::ShowMessagePanel(const QString& text, int milliseconds) {
    messagePanel_->ShowText(text, milliseconds);
}

void MainWindow::FillTaskList() {
    std::string unreadable;
    try {
        const TaskListReading reading = ReadTaskListRows(store_, format_);
        Tasks()->Fill(reading.rows);
        unreadable = UnreadableValuesText(reading.unreadable);
    } catch (const std::exception& error) {
        // No rows are filled on this path, so the list keeps its previous content.
        unreadable = error.what();  // the store itself: the list stays as it was
    }
    // Said once, not again at every refill while nothing changed.
    if (unreadable != reportedUnreadable_ && !unreadable.empty()) {
        ShowMessagePanel(Text(unreadable), kMessageMs);
    }
    // Remembered even when empty, so a message that clears and later comes back is shown again.
    reportedUnreadable_ = unreadable;
    // Re-arms the scheduler after every refill, whether or not the reading succeeded.
    ArmScheduler();
}

int MainWindow::TaskCount() const {
    return Tasks()->TaskCount();
}

void MainWindow::ExecuteSelectedTask() {
    if (const auto task = Tasks()->Selected()) {
        RunTaskByHand(task->kind, task->name);
    }
}

TaskAssistant* MainWindow::Assistant() {
    if (assistant_ == nullptr) {
        // Made on first use: it needs the event log, which the start sequence opens.
        assistant_ = new TaskAssistant(
            store_, options_, *eventLog_, clock_,
            [this](const QString& text) { ShowMessagePanel(text, kMessageMs); }, pages_);
        // Added to the stack once; later calls return the same widget.
        AddPage(assistant_);
        connect(assistant_, &TaskAssistant::Saved, this,
                [this](TaskKind kind, const QString& name, const QString& /*oldName*/) {
                    FillTaskList();
                    // The list is refilled first, so the saved task, possibly under a new name,
                    // can be selected.
                    Tasks()->Select(kind, name.toStdString());
                });
        connect(assistant_, &TaskAssistant::Closed, this, &MainWindow::LeaveAssistant);
    }
    return assistant_;
}

// The assistant is left only by its "Abbrechen" or "Fertig": "Aufträge" shows where the user
// is, and does nothing while "Willkommen" is disabled.
void MainWindow::EnterAssistant() {
    // The scheduler is stopped before the page switch, so no scheduled run starts while the
    // assistant is open.
    StopScheduler();
    SetNavigationLocked(true, NavButton::Tasks);
    ShowPage(assistant_, NavButton::Tasks);
}

void MainWindow::LeaveAssistant() {
    SetNavigationLocked(false, NavButton::Tasks);
    // Reverses EnterAssistant: unlock, re-arm, then back to the task page.
    ArmScheduler();
    ShowTaskPage();
}

void MainWindow::NewTask(TaskKind kind) {
    // Before Start there is no event log, and the assistant is built around *eventLog_.
    if (runActive_ || !started_) {
        return;
    }
    Assistant()->StartNew(kind);
    EnterAssistant();
}

void MainWindow::EditSelectedTask() {
    const auto task = Tasks()->Selected();
    if (!task || runActive_ || !started_) {
        return;
    }
    Assistant()->StartEdit(task->kind, task->name);
    EnterAssistant();
}

std::optional<RunLock> MainWindow::LockTaskOrSay(TaskKind kind, const std::string& name) {
    try {
        auto lock = TryLockTaskRun(folders_.appDataPath, kind, name);
        // An empty result means another program is running the task. A thrown error is shown as
        // its message and also yields no lock.
        if (!lock) {
            ShowMessagePanel(QStringLiteral("Der Auftrag \"%1\" wird bereits in einem\randeren "
                                            "Programm durchgeführt.")
                                 .arg(Text(name)),
                             kMessageMs);
        }
        return lock;
    } catch (const std::exception& error) {
        ShowMessagePanel(Text(error.what()), kMessageMs);
        return std::nullopt;
    }
}

void MainWindow::DeleteSelectedTask() {
    const auto task = Tasks()->Selected();
    if (!task || runActive_ || !started_) {
        return;
    }
    // The lock stays in scope until this function returns, across the question and the deletion.
    const auto lock = LockTaskOrSay(task->kind, task->name);
    if (!lock) {
        return;
    }
    // The scheduler stays stopped while the user is asked. After a deletion FillTaskList re-arms
    // it; otherwise it is re-armed directly.
    StopScheduler();
    bool deleted = false;
    try {
        deleted = DeleteTaskAsked(this, store_, *eventLog_, task->kind, task->name);
    } catch (const std::exception& error) {
        ShowMessagePanel(Text(error.what()), kMessageMs);
    }
    if (deleted) {
        FillTaskList();  // the task page stays, also with its last task gone
    } else {
        ArmScheduler();
    }
}

void MainWindow::RunTaskByHand(TaskKind kind, const std::string& name) {
    if (runActive_) {
        return;
    }
    // A task that is already locked or cannot be locked is not run; the panel says why.
    const auto lock = LockTaskOrSay(kind, name);
    if (!lock) {
        return;
    }
    schedulerCore_->Release(kind, name);
    RunLockedTask(kind, name);
}

void MainWindow::RunLockedTask(TaskKind kind, const std::string& name) {
    if (runActive_) {
        return;
    }
    // Set before the run, so that anything handled while the run is going on sees it: a second
    // run, NewTask, editing, deleting and the store watcher all refuse.
    runActive_ = true;
    // The run gets references to the window's shared state, options, folders and log, and reports
    // through runView_.
    RunContext context{store_, state_, *runView_, clock_, format_, options_, folders_, *eventLog_};
    if (kind == TaskKind::Sync) {
        RunSyncTask(context, session_, name);
    } else {
        RunBackupTask(context, session_, name);
    }
    runActive_ = false;
    // An ExitProgram call during the run only set mayClose_, so the quit happens here, once
    // runActive_ is cleared.
    if (mayClose_) {
        QCoreApplication::quit();  // an end asked for during the run
    }
}

void MainWindow::MovedOn(TaskKind kind, const std::string& name, DateTime next) {
    // A next time of 0 is shown as "manuell"; any other time is formatted with the regional
    // format.
    Tasks()->UpdateNextRun(kind, name, next == 0 ? "manuell" : FormatTaskListMoment(next, format_));
}

void MainWindow::SchedulingFailed(TaskKind kind, const std::string& name,
                                  const std::string& message) {
    // With an empty name the log entry has no task part. Otherwise it is the kind's group name
    // followed by the name in quotes.
    const std::string task = name.empty() ? "" : TaskGroupName(kind) + " \"" + name + "\"";
    WriteSchedulingHeldBack(*eventLog_, task, message);
}

bool MainWindow::MayTakeOthersChanges() const {
    // "Willkommen" is disabled while a run, the assistant or the settings hold the window.
    return started_ && !runActive_ && !mayClose_ && Button(NavButton::Welcome)->isEnabled() &&
           QApplication::activeModalWidget() == nullptr;
}

void MainWindow::TakeOthersChanges() {
    // The scheduler core's ReleaseAll is called before the list is read again and FillTaskList
    // re-arms the scheduler.
    schedulerCore_->ReleaseAll();
    FillTaskList();
}

void MainWindow::CancelRun() {
    // The flag in the shared run state is set before the session is told to cancel.
    state_.ExecutionCancelled = true;
    session_.CancelRun();
}

void MainWindow::OpenHelpFile() {
    // A visible message is dismissed before the guide opens, as a key press would dismiss it.
    messagePanel_->HidePanel();
    OpenHelp();
}

void MainWindow::RestoreApp() {
    if (isMinimized()) {
        // Only the minimised bit is cleared, so a maximised state is kept.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    if (!isVisible()) {
        show();
    }
    // Raising and activating also bring forward a window that was already visible.
    raise();
    activateWindow();
}

void MainWindow::ExitProgram() {
    mayClose_ = true;
    // While a run is going on the program stays alive; RunLockedTask quits once the run returns.
    if (!runActive_) {
        QCoreApplication::quit();
    }
}

// A hidden window loses its way back with the notification area: it comes back at once, and
// closing minimises from then on (HideOrMinimise) until a notification area is there again.
void MainWindow::TrayChanged(bool available) {
    exitButton_->setVisible(!available);
    if (!available && !isVisible()) {
        RestoreApp();
    }
}

void MainWindow::HideOrMinimise() {
    if (tray_->Available()) {
        hide();
    } else {
        showMinimized();  // without a notification area a hidden window could not come back
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Only after ExitProgram is the close accepted. Until then closing the window hides or
    // minimises it, and the program keeps running.
    if (mayClose_) {
        event->accept();
        return;
    }
    event->ignore();
    HideOrMinimise();
}

// Moved to another screen, the window may have less room there.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (QWindow* handle = windowHandle()) {
        // UniqueConnection, because showEvent runs at every show and would otherwise connect once
        // more each time.
        connect(handle, &QWindow::screenChanged, this, &MainWindow::FitToScreen,
                Qt::UniqueConnection);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The panel is not in a layout, so it is repositioned by hand after each resize.
    messagePanel_->Recentre();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees events for every object in the application; only key presses aimed at a
    // widget of this window hide the panel.
    if (event->type() == QEvent::KeyPress && messagePanel_->isVisible()) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            messagePanel_->HidePanel();
        }
    }
    // The event is not consumed here; the base class filter decides.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ShowRunPage(bool running) {
    // With running true, the execution page is shown and the navigation is locked to "Aufträge";
    // with false, the task page comes back and the lock is lifted.
    ShowPage(running ? static_cast<QWidget*>(executionPage_) : taskPage_, NavButton::Tasks);
    SetNavigationLocked(running, NavButton::Tasks);
}

RunView& MainWindow::RunDisplay() {
    return *runView_;
}

void MainWindow::StopScheduler() {
    // Before Start there is no scheduler, and both calls do nothing.
    if (scheduler_) {
        scheduler_->Stop();
    }
}

void MainWindow::ArmScheduler() {
    if (scheduler_) {
        scheduler_->Arm();
    }
}

}  // namespace quillav
