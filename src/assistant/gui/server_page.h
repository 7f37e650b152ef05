#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "store/task_records.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quillav {

class FieldLabel;
class PathField;

// Step 1: the server address with the saved servers to pick from, the access data and the
// connection options.
class ServerPage : public QWidget {
    Q_OBJECT
  public:
    explicit ServerPage(QWidget* parent = nullptr);

    void Reset();
    // The list of saved servers; the typed address stays.
    void SetProfiles(const std::vector<std::string>& hosts);
    // Fills every field from a connection (a stored task or a picked profile). A profile
    // without a password leaves the password field as it is.
    void Load(const FtpConnection& connection, const PresentValues& present);
    void LoadProfile(const FtpConnection& profile);
    FtpConnection Connection() const;
    void ForgetPassword();
    void MarkLogonFailed(bool failed);

    QComboBox* Server() const { return server_; }
    QLineEdit* User() const { return user_; }
    QLineEdit* Password() const { return password_; }
    QCheckBox* Passive() const { return passive_; }
    QCheckBox* Ssl() const { return ssl_; }
    QComboBox* Method() const { return method_; }
    PathField* Certificate() const { return certificate_; }
    FieldLabel* ServerLabel() const { return serverLabel_; }

  signals:
    // The user picked a saved server from the list (typing picks nothing).
    void ProfilePicked(QString host);

  private:
    QWidget* BuildAccess();
    QWidget* BuildOptions();

    QComboBox* server_;
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* passive_;
    QCheckBox* ssl_;
    QComboBox* method_;
    PathField* certificate_;
    FieldLabel* serverLabel_;
    FieldLabel* userLabel_;
    FieldLabel* passwordLabel_;
};

}  // namespace quillav
