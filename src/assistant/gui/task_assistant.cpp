/*
 * The task assistant widget: a heading with the step count, a scrolling stack of nine pages, and
 * Cancel, Back, Next and Finish buttons. The stack index equals the Step value, so pages are added
 * in Step order and CurrentStep casts the index back. Backup and sync tasks share the server,
 * filter and schedule pages; Next and Back branch between their own pages by kind_. StartNew and
 * StartEdit reset every page, StartEdit loads a stored task, and both refill the saved servers and
 * show step 1. One RemoteBrowser member serves both folder trees, and every reset forgets its
 * connection.
 */
#include "assistant/gui/task_assistant.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

#include "assistant/gui/backup_check_tree.h"
#include "assistant/gui/backup_pages.h"
#include "assistant/gui/filter_page.h"
#include "assistant/gui/name_field.h"
#include "assistant/gui/schedule_page.h"
#include "assistant/gui/server_page.h"
#include "assistant/gui/sync_folder_tree.h"
#include "assistant/gui/sync_pages.h"
#include "assistant/gui/waiting_panel.h"
#include "store/task_store.h"
#include "widgets/page_stack.h"

namespace quillav {
namespace {

// Maps the nine steps onto the six shown numbers; parallel pages share one number, so BackupType
// and SyncOptions are both step 3. The final return is reached only for a value outside the enum.
int StepNumber(TaskAssistant::Step step) {
    switch (step) {
        case TaskAssistant::Server:
            return 1;
        case TaskAssistant::BackupPick:
        case TaskAssistant::SyncFolders:
            return 2;
        case TaskAssistant::BackupType:
        case TaskAssistant::SyncOptions:
            return 3;
        case TaskAssistant::Filters:
            return 4;
        case TaskAssistant::Schedule:
            return 5;
        case TaskAssistant::BackupFinish:
        case TaskAssistant::SyncFinish:
            return 6;
    }
    return 1;
}

}  // namespace

TaskAssistant::TaskAssistant(SettingsStore& store, const ProgramOptions& options, EventLog& log,
                             const Clock& clock, ShowMessageFn showMessage, QWidget* parent)
    : QWidget(parent),
      store_(store),
      log_(log),
      clock_(clock),
      showMessage_(std::move(showMessage)),
      browser_(store, options, clock) {
    // Registers TaskKind with Qt's meta-type system, so it can be passed in queued signals and
    // QVariant.
    qRegisterMetaType<quillav::TaskKind>();
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Auftragsassistent"));
    QFont titleFont = title->font();
    // 1.5 times the default size, so a 9-point font becomes 13.5 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    stepLabel_ = new QLabel;
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(stepLabel_);
    layout->addLayout(header);

    auto* steps = new PageStack;
    stack_ = steps;
    server_ = new ServerPage;
    // Both folder pages get the same browser_, which the initializer list built before the
    // constructor body runs.
    backupPick_ = new BackupPickPage(browser_);
    syncFolders_ = new SyncFoldersPage(browser_);
    backupType_ = new BackupTypePage;
    syncOptions_ = new SyncOptionsPage;
    filters_ = new FilterPage;
    schedule_ = new SchedulePage;
    backupFinish_ = new BackupFinishPage;
    syncFinish_ = new SyncFinishPage;
    // In the order of Step.
    for (QWidget* page : std::initializer_list<QWidget*>{server_, backupPick_, syncFolders_,
                                                         backupType_, syncOptions_, filters_,
                                                         schedule_, backupFinish_, syncFinish_}) {
        stack_->addWidget(page);
    }
    // Heading and buttons stay in view; a step taller than the window (200 %) scrolls.
    layout->addWidget(MakePageScroll(steps), 1);
    waiting_ = new WaitingPanel(stack_);
    layout->addWidget(BuildButtons());

    connect(server_, &ServerPage::ProfilePicked, this, &TaskAssistant::ProfilePicked);
    // Both trees' loading states go to the same SetBusy slot, and the lambda gives both of their
    // failures the same message.
    connect(backupPick_->Tree(), &BackupCheckTree::LoadingChanged, this, &TaskAssistant::SetBusy);
    connect(syncFolders_->Tree(), &SyncFolderTree::LoadingChanged, this, &TaskAssistant::SetBusy);
    const auto levelFailed = [this] {
        ShowMessage(QStringLiteral("Ordnerstruktur konnte nicht geladen werden!"));
    };
    connect(backupPick_->Tree(), &BackupCheckTree::LoadFailed, this, levelFailed);
    connect(syncFolders_->Tree(), &SyncFolderTree::LoadFailed, this, levelFailed);
    ShowStep(Server);
}

TaskAssistant::~TaskAssistant() = default;

QWidget* TaskAssistant::BuildButtons() {
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"));
    back_ = new QPushButton(QStringLiteral("Zurück"));
    next_ = new QPushButton(QStringLiteral("Weiter"));
    finish_ = new QPushButton(QStringLiteral("Fertig"));
    layout->addWidget(cancel_);
    layout->addStretch(1);
    layout->addWidget(back_);
    layout->addWidget(next_);
    layout->addWidget(finish_);
    connect(cancel_, &QPushButton::clicked, this, &TaskAssistant::Cancel);
    connect(back_, &QPushButton::clicked, this, &TaskAssistant::Back);
    connect(next_, &QPushButton::clicked, this, &TaskAssistant::Next);
    connect(finish_, &QPushButton::clicked, this, &TaskAssistant::Finish);
    return bar;
}

TaskAssistant::Step TaskAssistant::CurrentStep() const {
    // Holds only because the pages were added in Step order; a page inserted elsewhere would shift
    // every step.
    return static_cast<Step>(stack_->currentIndex());
}

void TaskAssistant::ShowStep(Step step) {
    stack_->setCurrentIndex(step);
    // The total is fixed at 6, since both kinds show six steps.
    stepLabel_->setText(QStringLiteral("Schritt %1 von 6 ").arg(StepNumber(step)));
    const bool last = StepNumber(step) == 6;
    back_->setVisible(step != Server);
    next_->setVisible(!last);
    finish_->setVisible(last);
    (last ? finish_ : next_)->setDefault(true);
}

void TaskAssistant::StartNew(TaskKind kind) {
    ResetControls();
    kind_ = kind;
    // An empty editingItem_ marks a new task, not an edit of a stored one.
    editingItem_.clear();
    FillProfiles();
    ShowStep(Server);
}

void TaskAssistant::StartEdit(TaskKind kind, const std::string& name) {
    ResetControls();
    kind_ = kind;
    editingItem_.clear();
    TaskStore tasks(store_);
    // A name with no stored task starts like a new task of that kind, with editingItem_ left
    // empty.
    if (tasks.TaskExists(kind, name)) {
        try {
            LoadTask(kind, name);
            // Set only after LoadTask returns, so a load that throws leaves no task marked as
            // being edited.
            editingItem_ = name;
        } catch (const std::exception& error) {
            // A load that throws part way may have filled some pages already; resetting again
            // empties them, and the message shows the error text.
            ResetControls();
            ShowMessage(DisplayText(error.what()));
        }
    }
    // Filled after the load, so SetProfiles keeps the loaded host as the typed text.
    FillProfiles();
    ShowStep(Server);
}

void TaskAssistant::LoadTask(TaskKind kind, const std::string& name) {
    TaskStore tasks(store_);
    if (kind == TaskKind::Backup) {
        const BackupTask task = tasks.LoadBackupTask(name);
        server_->Load(task.connection, task.present);
        backupType_->Load(task);
        filters_->Load(task.includes, task.excludes);
        schedule_->Load(task.schedule, task.present);
        backupFinish_->Load(task);
        // Stored files and folders go into the set-aside lists, because the tree has no items yet.
        BackupPicks& picks = backupPick_->Tree()->Picks();
        picks.tempFiles.insert(task.files.begin(), task.files.end());
        picks.tempFolders.insert(task.folders.begin(), task.folders.end());
        return;
    }
    const SyncTask task = tasks.LoadSyncTask(name);
    server_->Load(task.connection, task.present);
    syncFolders_->Load(task);
    syncOptions_->Load(task);
    filters_->Load(task.includes, task.excludes);
    schedule_->Load(task.schedule, task.present);
    // The name is set directly, because SyncFinishPage has no Load.
    syncFinish_->Name()->setText(QString::fromStdString(task.name));
}

void TaskAssistant::FillProfiles() {
    server_->SetProfiles(TaskStore(store_).ListProfiles());
}

void TaskAssistant::ProfilePicked(const QString& host) {
    // A host with no saved profile changes nothing.
    if (const auto profile = TaskStore(store_).FindProfile(host.toStdString())) {
        server_->LoadProfile(profile->connection);
    }
}

void TaskAssistant::Next() {
    const bool backup = kind_ == TaskKind::Backup;
    switch (CurrentStep()) {
        case Server:
            // Leaving step 1 goes through LogInAndLoad, not ShowStep.
            LogInAndLoad();
            return;
        case BackupPick:
        case SyncFolders:
            ShowStep(backup ? BackupType : SyncOptions);
            return;
        case BackupType:
        case SyncOptions:
            ShowStep(Filters);
            return;
        case Filters:
            ShowStep(Schedule);
            return;
        case Schedule:
            if (!backup) {
                // The direction text is refreshed each time the finish step opens, so a change
                // made on step 2 shows there.
                syncFinish_->ShowDirection(syncFolders_->Upload()->isChecked());
            }
            ShowStep(backup ? BackupFinish : SyncFinish);
            return;
        case BackupFinish:
        case SyncFinish:
            // On the last page, Finish acts and Next does nothing.
            return;
    }
}

void TaskAssistant::Back() {
    const bool backup = kind_ == TaskKind::Backup;
    switch (CurrentStep()) {
        case Server:
            return;
        case BackupPick: {
            // The picks wait in the set-aside lists until "Weiter" loads the tree again.
            BackupCheckTree* tree = backupPick_->Tree();
            // CollectPicks gathers the checks, then merge moves each pick into the set-aside sets;
            // entries already held there stay behind, and clear() empties them.
            tree->CollectPicks();
            BackupPicks& picks = tree->Picks();
            picks.tempFiles.merge(picks.files);
            picks.tempFolders.merge(picks.folders);
            picks.files.clear();
            picks.folders.clear();
            ShowStep(Server);
            return;
        }
        // The sync tree keeps no picks; the FTP folder field holds the choice.
        case SyncFolders:
            ShowStep(Server);
            return;
        case BackupType:
        case SyncOptions:
            ShowStep(backup ? BackupPick : SyncFolders);
            return;
        case Filters:
            ShowStep(backup ? BackupType : SyncOptions);
            return;
        case Schedule:
            ShowStep(Filters);
            return;
        case BackupFinish:
        case SyncFinish:
            ShowStep(Schedule);
            return;
    }
}

void TaskAssistant::Cancel() {
    if (Busy()) {
        // The load in progress fails at once; the assistant closes when it has returned.
        closeRequested_ = true;
        browser_.Cancel();
        return;
    }
    // When no load is running, the assistant resets and closes at once.
    ResetAssistant();
}

void TaskAssistant::ResetAssistant() {
    ResetControls();
    emit Closed();
}

void TaskAssistant::ResetControls() {
    // Drops a pending close request, so a later session does not close itself.
    closeRequested_ = false;
    // Every start and cancel forgets the browser's connection, so a new task logs on afresh.
    browser_.ForgetConnection();
    server_->Reset();
    backupPick_->Tree()->Clear();
    backupPick_->Tree()->Picks().Clear();
    syncFolders_->Reset();
    backupType_->Reset();
    syncOptions_->Reset();
    filters_->Reset();
    schedule_->Reset();
    backupFinish_->Reset();
    syncFinish_->Reset();
    // StartNew and StartEdit show step 1 again after filling the profiles.
    ShowStep(Server);
}

void TaskAssistant::ShowMessage(const QString& text) {
    showMessage_(text);
}

QString DisplayText(const std::string& message) {
    // Each carriage return becomes a line feed: "a\r\nb" becomes "a\n\nb", which shows a blank
    // line between the two parts.
    return QString::fromStdString(message).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace quillav
