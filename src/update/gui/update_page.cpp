#include "update/gui/update_page.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "shell/program_options.h"
#include "shell/program_version.h"
#include "shell/working_folders.h"
#include "update/gui/network_state.h"
#include "update/installer_check.h"
#include "update/update_addresses.h"
#include "update/update_check.h"
#include "update/update_texts.h"
#include "widgets/page_heading.h"

namespace quillav {
namespace {

constexpr int kTransferTimeoutMs = 30'000;  // without any data

QString Text(const char* text) {
    return QString::fromUtf8(text);
}
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// No cache, the product's referrer, and redirects only to HTTPS.
QNetworkRequest UpdateRequest(const std::string& address) {
    QNetworkRequest request(QUrl(Text(address)));
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Referer", "Quillaverendorix - Update Wizard");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      Text("Quillaverendorix/" + VersionText(GetProgramVersion())));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

std::string HttpsAddress(const std::string& address) {
    if (!IsHttpsAddress(address)) {
        throw std::runtime_error("Nur HTTPS-Adressen werden abgerufen: " + address);
    }
    return address;
}

QLabel* BoldLabel(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

UpdatePage::UpdatePage(SettingsStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    openInstaller_ = [](const QString& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        QCoreApplication::quit();
    };
    BuildLayout();
}

void UpdatePage::BuildLayout() {
    // The same heading as every other page.
    QWidget* title = PageHeading(Text("Update-Assistent"), {}, this);
    currentVersion_ = new QLabel(Text(kUpdateTextDetermining));
    currentVersion_->setObjectName("RzLabelCurrentVersion");
    availableVersion_ = new QLabel(Text(kUpdateTextDetermining));
    availableVersion_->setObjectName("RzLabelAvailableVersion");
    result_ = BoldLabel({});
    result_->setObjectName("RzLabelResult");
    result_->setWordWrap(true);
    result_->hide();

    updateCommand_ = new QLabel;
    updateCommand_->setObjectName("RzLabelUpdateCommand");
    updateCommand_->setWordWrap(true);
    updateCommandBorder_ = new QFrame;
    updateCommandBorder_->setObjectName("RzBorderUpdateCommand");
    updateCommandBorder_->setFrameShape(QFrame::StyledPanel);
    auto* border = new QVBoxLayout(updateCommandBorder_);
    border->addWidget(updateCommand_);
    updateCommandBorder_->hide();

    progress_ = new QProgressBar;
    progress_->setObjectName("RzProgressBarDownload");
    progress_->setRange(0, 100);
    progress_->hide();
    download_ = new QPushButton(Text("Download"));
    download_->setObjectName("RzBmpButtonDownload");
    download_->hide();
    cancel_ = new QPushButton(Text("Abbrechen"));
    cancel_->setObjectName("RzBmpButtonUpdateCancel");

    auto* versions = new QFormLayout;
    versions->addRow(Text("Installierte Version:"), currentVersion_);
    versions->addRow(Text("Verfügbare Version:"), availableVersion_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(download_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(versions);
    layout->addWidget(result_);
    layout->addWidget(updateCommandBorder_);
    layout->addWidget(progress_);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(download_, &QPushButton::clicked, this, &UpdatePage::StartDownload);
    connect(cancel_, &QPushButton::clicked, this, &UpdatePage::Cancel);
}

void UpdatePage::StartCheck() {
    if (checkReply_) {
        checkReply_->disconnect(this);
        checkReply_->abort();
        checkReply_->deleteLater();
    }
    try {
        checkReply_ =
            network_.get(UpdateRequest(HttpsAddress(LoadUpdateAddresses(store_).updateFile)));
    } catch (const std::exception&) {
        ShowCheck(FailedUpdateCheck());
        return;
    }
    connect(checkReply_, &QNetworkReply::finished, this, &UpdatePage::OnCheckFinished);
}

bool UpdatePage::StartStartupCheck() {
    try {
        if (!LoadOptions(store_).CheckForUpdates || !NetworkLooksConnected()) {
            return false;
        }
    } catch (const StoreError&) {
        return false;
    }
    StartCheck();
    return true;
}

void UpdatePage::OnCheckFinished() {
    QNetworkReply* reply = checkReply_;
    checkReply_ = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        ShowCheck(FailedUpdateCheck());
        return;
    }
    const QByteArray bytes = reply->readAll();
    ShowCheck(EvaluateUpdateFile(std::string_view(bytes.constData(), bytes.size()),
                                 VersionText(GetProgramVersion())));
}

void UpdatePage::ShowCheck(const UpdateCheck& check) {
    currentVersion_->setText(Text(check.currentVersionLabel));
    availableVersion_->setText(Text(check.availableVersionLabel));
    result_->setText(Text(check.resultText));
    result_->show();
    installerSizeKb_ = check.installerSizeKb;
    if (check.outcome != UpdateOutcome::Newer) {
        return;
    }
    installerChecksum_ = check.installerChecksum;
    emit VersionLabelChanged(Text(kUpdateTextHeaderNewer), true);
    if (!window()->isVisible()) {
        emit BalloonRequested(Text(kUpdateBalloonTitle), Text(kUpdateTextNewer));
    }
    // Without a checksum the installer could not be checked, so it is not offered.
    const bool offered = !installerChecksum_.empty();
    updateCommand_->setText(Text(offered ? kUpdateTextDownloadCommand : kUpdateTextNoChecksum));
    updateCommandBorder_->show();
    download_->setVisible(offered);
}

void UpdatePage::StartDownload() {
    if (downloadReply_) {
        return;
    }
    progress_->setValue(0);
    progress_->show();
    download_->setEnabled(false);
    noHttpErr_ = false;
    try {
        const std::string address = HttpsAddress(LoadUpdateAddresses(store_).installer);
        const std::string folder = SettleWorkingFolders(store_).appDataPath;
        installer_.setFileName(Text(folder + kInstallerFileName));
        installer_.remove();
        if (!installer_.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("Die Datei kann nicht angelegt werden.");
        }
        downloadReply_ = network_.get(UpdateRequest(address));
    } catch (const std::exception&) {
        EndDownload(kUpdateTextDownloadFailed);
        return;
    }
    connect(downloadReply_, &QNetworkReply::readyRead, this,
            [this] { installer_.write(downloadReply_->readAll()); });
    connect(downloadReply_, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { OnDownloadProgress(received); });
    connect(downloadReply_, &QNetworkReply::finished, this, &UpdatePage::OnDownloadFinished);
}

void UpdatePage::OnDownloadProgress(qint64 received) {
    if (installerSizeKb_ <= 0) {
        return;
    }
    const double percent = static_cast<double>(received) * 100.0 / (installerSizeKb_ * 1024.0);
    progress_->setValue(std::clamp(qRound(percent), 0, 100));
}

void UpdatePage::OnDownloadFinished() {
    QNetworkReply* reply = downloadReply_;
    downloadReply_ = nullptr;
    reply->deleteLater();
    if (noHttpErr_) {
        EndDownload(nullptr);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        EndDownload(kUpdateTextDownloadFailed);
        return;
    }
    installer_.write(reply->readAll());
    const bool written = installer_.error() == QFileDevice::NoError && installer_.flush();
    installer_.close();
    if (!written) {
        EndDownload(kUpdateTextDownloadFailed);
        return;
    }
    const QString file = installer_.fileName();
    switch (CheckDownloadedInstaller(file.toStdString(), installerChecksum_)) {
        case InstallerVerdict::Good:
            progress_->hide();
            download_->setEnabled(true);
            openInstaller_(file);
            return;
        case InstallerVerdict::TooSmall:
            EndDownload(kUpdateTextDownloadFailed);
            return;
        case InstallerVerdict::Mismatch:
            EndDownload(kUpdateTextChecksumMismatch);
            return;
    }
}

// A download that did not end in a checked installer leaves no file behind.
void UpdatePage::EndDownload(const char* failureText) {
    installer_.close();
    if (!installer_.fileName().isEmpty()) {
        installer_.remove();
    }
    progress_->hide();
    download_->setEnabled(true);
    if (failureText) {
        result_->setText(Text(failureText));
        result_->show();
    }
}

void UpdatePage::Cancel() {
    noHttpErr_ = true;
    if (downloadReply_) {
        downloadReply_->abort();
        EndDownload(nullptr);
    }
    progress_->hide();
    download_->hide();
    emit Left();
}

}  // namespace quillav
