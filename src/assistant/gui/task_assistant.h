#pragma once

#include <QMetaType>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "assistant/gui/remote_browser.h"
#include "store/task_records.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillav {

class BackupFinishPage;
class BackupPickPage;
class BackupTypePage;
class Clock;
class EventLog;
class FilterPage;
class SchedulePage;
class ServerPage;
class SettingsStore;
class SyncFinishPage;
class SyncFoldersPage;
class SyncOptionsPage;
class TaskInputError;
class WaitingPanel;
struct ProgramOptions;

// The task assistant ("Auftragsassistent"): six steps that create a task or change a stored
// one, shown as one page of the main window. It logs in to the server to let the user browse
// it, checks and saves the task on "Fertig", and closes on "Abbrechen" or after saving.
class TaskAssistant : public QWidget {
    Q_OBJECT
  public:
    enum Step {
        Server,
        BackupPick,
        SyncFolders,
        BackupType,
        SyncOptions,
        Filters,
        Schedule,
        BackupFinish,
        SyncFinish
    };

    // Where the assistant's messages go: the window's floating message panel, which the
    // window hides after a while, at a click or at a key.
    using ShowMessageFn = std::function<void(const QString& text)>;

    TaskAssistant(SettingsStore& store, const ProgramOptions& options, EventLog& log,
                  const Clock& clock, ShowMessageFn showMessage, QWidget* parent = nullptr);
    ~TaskAssistant() override;

    void StartNew(TaskKind kind);
    // Loads the stored task into every control; a task that is gone starts a new one.
    void StartEdit(TaskKind kind, const std::string& name);

    Step CurrentStep() const;
    TaskKind Kind() const { return kind_; }

    // The parts, for the window's tests and the assistant's own.
    ServerPage* ServerStep() const { return server_; }
    BackupPickPage* BackupPickStep() const { return backupPick_; }
    SyncFoldersPage* SyncFoldersStep() const { return syncFolders_; }
    BackupTypePage* BackupTypeStep() const { return backupType_; }
    SyncOptionsPage* SyncOptionsStep() const { return syncOptions_; }
    FilterPage* FilterStep() const { return filters_; }
    SchedulePage* ScheduleStep() const { return schedule_; }
    BackupFinishPage* BackupFinishStep() const { return backupFinish_; }
    SyncFinishPage* SyncFinishStep() const { return syncFinish_; }
    QLabel* StepLabel() const { return stepLabel_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* BackButton() const { return back_; }
    QPushButton* FinishButton() const { return finish_; }
    QPushButton* CancelButton() const { return cancel_; }
    bool Busy() const { return busyDepth_ > 0; }

  signals:
    void Saved(quillav::TaskKind kind, QString name, QString oldName);
    void Closed();

  private:
    QWidget* BuildButtons();
    void ShowStep(Step step);
    void Next();
    void Back();
    void Cancel();
    void ResetAssistant();
    void ResetControls();
    void FillProfiles();
    void ProfilePicked(const QString& host);
    void LoadTask(TaskKind kind, const std::string& name);

    void LogInAndLoad();
    bool LogIn();
    void LoadFirstLevel();
    void SetBusy(bool busy);
    void ShowMessage(const QString& text);
    void FailLogIn();
    bool RefuseTypedPort();

    void Finish();
    void FinishBackup();
    void FinishSync();
    template <typename Task>
    void Save(Task& task);
    bool ConfirmOverwrite();
    void ShowInputError(const TaskInputError& error);
    void MarkNameFailed();

    SettingsStore& store_;
    EventLog& log_;
    const Clock& clock_;
    ShowMessageFn showMessage_;
    RemoteBrowser browser_;
    TaskKind kind_ = TaskKind::Backup;
    std::string editingItem_;
    int busyDepth_ = 0;
    bool closeRequested_ = false;

    QLabel* stepLabel_;
    QStackedWidget* stack_;
    WaitingPanel* waiting_;
    ServerPage* server_;
    BackupPickPage* backupPick_;
    SyncFoldersPage* syncFolders_;
    BackupTypePage* backupType_;
    SyncOptionsPage* syncOptions_;
    FilterPage* filters_;
    SchedulePage* schedule_;
    BackupFinishPage* backupFinish_;
    SyncFinishPage* syncFinish_;
    QPushButton* cancel_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* finish_;
};

// A message of the engine's, with its "\r" line breaks, as Qt shows text.
QString DisplayText(const std::string& message);

}  // namespace quillav

Q_DECLARE_METATYPE(quillav::TaskKind)
