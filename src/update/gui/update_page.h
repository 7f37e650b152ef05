#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/settings_store.h"

class QFrame;
class QLabel;
class QNetworkReply;
class QProgressBar;
class QPushButton;

namespace quillav {

class InstallerDownload;
struct UpdateCheck;

// The update page: looks up the newest version on the product's web server, shows it, and
// downloads, checks and opens the installer.
class UpdatePage : public QWidget {
    Q_OBJECT
  public:
    // Opens the checked installer and ends the program: the window does both, so that the
    // program ends the way "Beenden" ends it; tests put a recorder here.
    using InstallerOpener = std::function<void(const QString& file)>;

    UpdatePage(SettingsStore& store, InstallerOpener openInstaller, QWidget* parent = nullptr);
    ~UpdatePage() override;

    // Fetches the update file; the labels keep their texts until the result arrives.
    void StartCheck();
    // The check at program start: only when CheckForUpdates is on and the system does not
    // report being offline. True when a check was started.
    bool StartStartupCheck();

    // How long a whole check may take; tests shorten it.
    void SetCheckDeadline(std::chrono::milliseconds deadline) { checkDeadline_ = deadline; }

  signals:
    // The window shows it in the tray when it is hidden.
    void BalloonRequested(QString title, QString text);
    // The window's header version label takes this text; `newer` shows the image beside it.
    void VersionLabelChanged(QString text, bool newer);
    // "Abbrechen": the window goes to the welcome or the task page.
    void Left();

  private:
    void BuildLayout();
    void OnCheckFinished();
    void StopCheckBeyondItsBound();
    void ShowCheck(const UpdateCheck& check);
    void StartDownload();
    void OnDownloadProgress(qint64 received);
    void StoreArrivedBytes(QNetworkReply* reply);
    void OnDownloadArrived();
    void OnDownloadFinished();
    void StopDownload(const char* failureText);
    void EndDownload(const char* failureText);
    void Cancel();

    SettingsStore& store_;
    QNetworkAccessManager network_;
    QPointer<QNetworkReply> checkReply_;
    QPointer<QNetworkReply> downloadReply_;
    QTimer checkTimer_;
    std::chrono::milliseconds checkDeadline_;
    std::unique_ptr<InstallerDownload> installer_;
    int installerSizeKb_ = 0;
    std::string installerChecksum_;
    InstallerOpener openInstaller_;

    QLabel* currentVersion_ = nullptr;
    QLabel* availableVersion_ = nullptr;
    QLabel* result_ = nullptr;
    QFrame* updateCommandBorder_ = nullptr;
    QLabel* updateCommand_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace quillav
