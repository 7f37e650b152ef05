#pragma once

#include <QWidget>

#include "store/task_records.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace quillav {

class BackupCheckTree;
class FieldLabel;
class NameField;
class PathField;
class RemoteBrowser;

// Step 2 of a backup task: the check tree of the server's files and folders.
class BackupPickPage : public QWidget {
    Q_OBJECT
  public:
    BackupPickPage(RemoteBrowser& browser, QWidget* parent = nullptr);
    BackupCheckTree* Tree() const { return tree_; }

  private:
    BackupCheckTree* tree_;
};

// Step 3 of a backup task: full or updated backups, when to start anew, how many
// generations. A stored number outside 1 to 9 leaves its list without a choice and is
// saved again unchanged.
class BackupTypePage : public QWidget {
    Q_OBJECT
  public:
    explicit BackupTypePage(QWidget* parent = nullptr);
    void Reset();
    void Load(const BackupTask& task);
    void Store(BackupTask& task) const;

    QRadioButton* Update() const { return update_; }
    QComboBox* Generations() const { return generations_; }

  private:
    QRadioButton* full_;
    QRadioButton* update_;
    QCheckBox* combine_;
    QComboBox* combineCount_;
    QComboBox* generations_;
    std::int32_t loadedCombineCount_ = 5;
    std::int32_t loadedInstances_ = 3;
};

// Step 6 of a backup task: archive password, target folder and the task's name.
class BackupFinishPage : public QWidget {
    Q_OBJECT
  public:
    explicit BackupFinishPage(QWidget* parent = nullptr);
    void Reset();
    void Load(const BackupTask& task);
    void Store(BackupTask& task) const;
    // Both password fields equal and the first not empty, when protection is asked for.
    bool PasswordsAgree() const;
    void ForgetPasswords();
    void ResetMarks();

    QCheckBox* Encryption() const { return encryption_; }
    QLineEdit* Password1() const { return password1_; }
    QLineEdit* Password2() const { return password2_; }
    PathField* Target() const { return target_; }
    NameField* Name() const { return name_; }
    FieldLabel* Password1Label() const { return password1Label_; }
    FieldLabel* Password2Label() const { return password2Label_; }
    FieldLabel* TargetLabel() const { return targetLabel_; }
    FieldLabel* NameLabel() const { return nameLabel_; }

  private:
    QCheckBox* encryption_;
    QLineEdit* password1_;
    QLineEdit* password2_;
    PathField* target_;
    NameField* name_;
    FieldLabel* password1Label_;
    FieldLabel* password2Label_;
    FieldLabel* targetLabel_;
    FieldLabel* nameLabel_;
};

}  // namespace quillav
