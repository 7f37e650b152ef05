// "Fertig" of the task assistant: the checks with their messages, the question about a name
// that is taken, and the save as one store transaction through SaveTask.
#include <QLineEdit>
#include <QRadioButton>
#include <exception>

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
#include "assistant/gui/task_assistant.h"
#include "assistant/gui/user_prompts.h"
#include "assistant/task_locks.h"
#include "assistant/task_saving.h"
#include "shell/working_folders.h"

namespace quillav {

// The time label's mark from an earlier attempt is cleared before the new checks run. A
// TaskInputError from either branch sends the user to the step and field it names, while any other
// exception only shows its text.
void TaskAssistant::Finish() {
    schedule_->TimeLabel()->MarkFailed(false);
    try {
        if (kind_ == TaskKind::Backup) {
            FinishBackup();
        } else {
            FinishSync();
        }
    } catch (const TaskInputError& error) {
        ShowInputError(error);
    } catch (const std::exception& error) {
        // A password that cannot be stored, a store or lock file that cannot be written:
        // nothing was saved, the assistant stays open with its values.
        ShowMessage(DisplayText(error.what()));
    }
}

void TaskAssistant::FinishBackup() {
    backupFinish_->ResetMarks();
    BackupCheckTree* tree = backupPick_->Tree();
    // The tree's picks are collected before they are read. The range inserts merge the temporary
    // picks into the kept ones, and since these containers are set-like, a path that is in both
    // ends up once in the task.
    tree->CollectPicks();
    BackupPicks picks = tree->Picks();
    picks.files.insert(picks.tempFiles.begin(), picks.tempFiles.end());
    picks.folders.insert(picks.tempFolders.begin(), picks.tempFolders.end());
    BackupTask task;
    task.files.assign(picks.files.begin(), picks.files.end());
    task.folders.assign(picks.folders.begin(), picks.folders.end());
    // The picks are checked before the time is parsed and before the passwords are compared, so a
    // failure of the picks is reported first.
    CheckBackupPicks(task);
    task.schedule.multiTime = ParseTimeOfDay(schedule_->TimeText().toStdString());
    // A password mismatch does not go through TaskInputError: both password labels are marked,
    // focus goes to the first field and nothing is saved.
    if (!backupFinish_->PasswordsAgree()) {
        ShowMessage(QStringLiteral("Bitte wählen Sie zwei übereinstimmende Passwörter!"));
        backupFinish_->Password1Label()->MarkFailed(true);
        backupFinish_->Password2Label()->MarkFailed(true);
        backupFinish_->Password1()->setFocus();
        return;
    }
    // The pages write their values into the task only after every check above has passed.
    task.connection = server_->Connection();
    backupType_->Store(task);
    schedule_->Store(task.schedule);
    backupFinish_->Store(task);
    task.includes = filters_->Include()->Entries();
    task.excludes = filters_->Exclude()->Entries();
    Save(task);
}

void TaskAssistant::FinishSync() {
    // The sync path has no picks or passwords to check, so only the name label's mark is reset
    // here.
    syncFinish_->NameLabel()->MarkFailed(false);
    SyncTask task;
    task.schedule.multiTime = ParseTimeOfDay(schedule_->TimeText().toStdString());
    task.name = syncFinish_->Name()->text().toStdString();
    task.connection = server_->Connection();
    syncFolders_->Store(task);
    syncOptions_->Store(task);
    schedule_->Store(task.schedule);
    task.includes = filters_->Include()->Entries();
    task.excludes = filters_->Exclude()->Entries();
    Save(task);
}

// The tasks the save replaces must not run meanwhile: a run holds its task's lock, and a task
// that is running is not changed under it.
template <typename Task>
void TaskAssistant::Save(Task& task) {
    // A rename locks both the new name and the stored one. An edit that keeps its name lists the
    // same name twice.
    std::vector<std::string> replaced{task.name};
    if (!editingItem_.empty()) {
        replaced.push_back(editingItem_);
    }
    std::string busy;
    const auto locks =
        LockTasks(TaskLockFolder(SettleWorkingFolders(store_).appDataPath), kind_, replaced, busy);
    // When no locks are returned, busy holds the name of the running task for the message.
    if (!locks) {
        ShowMessage(QStringLiteral("Der Auftrag \"%1\" wird gerade durchgeführt und kann erst "
                                   "danach gespeichert werden!")
                        .arg(QString::fromStdString(busy)));
        return;
    }
    TaskSaveContext context{store_, clock_, log_};
    // SaveTask is given the stored name to replace and a callback that asks whether to overwrite.
    // A false result marks the name field so that another name can be typed.
    if (!SaveTask(context, task, editingItem_, [this] { return ConfirmOverwrite(); })) {
        MarkNameFailed();
        return;
    }
    // oldName is empty for a new task.
    const QString oldName = QString::fromStdString(editingItem_);
    emit Saved(kind_, QString::fromStdString(task.name), oldName);
    ResetAssistant();
}

bool TaskAssistant::ConfirmOverwrite() {
    return AskYesNo(this, QStringLiteral("Es existiert bereits ein Auftrag mit dieser "
                                         "Bezeichnung!\n\nSoll der bestehende Auftrag "
                                         "überschrieben werden?"));
}

void TaskAssistant::MarkNameFailed() {
    const bool backup = kind_ == TaskKind::Backup;
    // The finish page of the current kind is used. Selecting the whole name lets the next typing
    // replace it.
    NameField* name = backup ? backupFinish_->Name() : syncFinish_->Name();
    (backup ? backupFinish_->NameLabel() : syncFinish_->NameLabel())->MarkFailed(true);
    name->selectAll();
    name->setFocus();
}

void TaskAssistant::ShowInputError(const TaskInputError& error) {
    ShowMessage(DisplayText(error.what()));
    // Picks only switches the step. Time switches the step and marks and focuses the time field.
    // Target and Name stay on the current step.
    switch (error.Field()) {
        case TaskField::Picks:
            ShowStep(BackupPick);
            return;
        case TaskField::Time:
            ShowStep(Schedule);
            schedule_->TimeLabel()->MarkFailed(true);
            schedule_->FocusTime();
            return;
        case TaskField::Target:
            backupFinish_->TargetLabel()->MarkFailed(true);
            backupFinish_->Target()->setFocus();
            return;
        case TaskField::Name:
            MarkNameFailed();
            return;
    }
}

}  // namespace quillav
