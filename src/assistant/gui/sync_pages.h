#pragma once

#include <QWidget>

#include "store/task_records.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace quillav {

class FieldLabel;
class NameField;
class PathField;
class RemoteBrowser;
class SyncFolderTree;

// Step 2 of a synchronisation task: the local folder, the FTP folder (picked in the tree of
// the server's folders) and the direction.
class SyncFoldersPage : public QWidget {
    Q_OBJECT
  public:
    SyncFoldersPage(RemoteBrowser& browser, QWidget* parent = nullptr);
    void Reset();
    void Load(const SyncTask& task);
    void Store(SyncTask& task) const;

    PathField* Local() const { return local_; }
    QLineEdit* FtpFolder() const { return ftpFolder_; }
    SyncFolderTree* Tree() const { return tree_; }
    QRadioButton* Upload() const { return upload_; }
    QRadioButton* Download() const { return download_; }

  private:
    PathField* local_;
    QLineEdit* ftpFolder_;
    SyncFolderTree* tree_;
    QRadioButton* upload_;
    QRadioButton* download_;
};

// Step 3 of a synchronisation task: subfolders, equal time stamps, surplus entries.
class SyncOptionsPage : public QWidget {
    Q_OBJECT
  public:
    explicit SyncOptionsPage(QWidget* parent = nullptr);
    void Reset();
    void Load(const SyncTask& task);
    void Store(SyncTask& task) const;

  private:
    QCheckBox* subfolders_;
    QCheckBox* skipEquals_;
    QCheckBox* deleteFiles_;
};

// Step 6 of a synchronisation task: the name, and the direction shown once more.
class SyncFinishPage : public QWidget {
    Q_OBJECT
  public:
    explicit SyncFinishPage(QWidget* parent = nullptr);
    void Reset();
    void ShowDirection(bool upload);

    NameField* Name() const { return name_; }
    FieldLabel* NameLabel() const { return nameLabel_; }
    QLabel* Direction() const { return direction_; }

  private:
    NameField* name_;
    FieldLabel* nameLabel_;
    QLabel* direction_;
};

}  // namespace quillav
