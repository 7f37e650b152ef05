/*
 * Runs the update page. StartCheck fetches the update file over HTTPS with a size bound and a
 * deadline; OnCheckFinished evaluates it, and ShowCheck fills the labels and may offer the
 * download. StartDownload then streams the installer into an InstallerDownload as bytes arrive,
 * and OnDownloadFinished completes the file, checks its checksum and hands it to the opener.
 * checkReply_ and downloadReply_ mark a running request: each finish handler clears its pointer
 * first, and the stop paths disconnect a reply before aborting it, so its finish handler does not
 * run for it. installerSizeKb_ and installerChecksum_ come from the last check and feed the
 * download.
 */
#include "update/gui/update_page.h"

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
#include "update/installer_download.h"
#include "update/update_addresses.h"
#include "update/update_bounds.h"
#include "update/update_check.h"
#include "update/update_texts.h"
#include "widgets/page_heading.h"

namespace quillav {
namespace {

// Counted from the last data received, not over the whole transfer; the whole check has its own
// deadline in checkTimer_.
constexpr int kTransferTimeoutMs = 30'000;  // without any data
// Caps the length of a redirect chain; each hop must still pass FollowRedirectsOnTheSameHost.
constexpr int kMostRedirects = 5;
// What the network thread may read ahead of the installer's file: bounds the memory.
constexpr qint64 kDownloadReadAhead = 256 * 1024;

// Update texts are UTF-8; both overloads convert them for the widgets.
QString Text(const char* text) {
    return QString::fromUtf8(text);
}
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// No cache, the product's referrer; redirects only as FollowRedirectsOnTheSameHost allows.
QNetworkRequest UpdateRequest(const std::string& address) {
    QNetworkRequest request(QUrl(Text(address)));
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Referer", "Quillaverendorix - Update Wizard");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      Text("Quillaverendorix/" + VersionText(GetProgramVersion())));
    // Always goes to the network, so a cached update file or installer is never used.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // With UserVerifiedRedirectPolicy each redirect waits until redirectAllowed is emitted, which
    // FollowRedirectsOnTheSameHost decides.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMostRedirects);
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

// A redirect is followed over HTTPS to the host first asked only; any other ends the reply
// with an error.
void FollowRedirectsOnTheSameHost(QNetworkReply* reply) {
    // The host is taken once, before any redirect, so every hop is compared with the first host.
    // For example, a redirect to an https address on the same host in other letter case is
    // followed, while http or another host aborts.
    const QString host = reply->url().host();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, host](const QUrl& to) {
        // A relative location such as "/new" is resolved against the current URL, so it stays on
        // the same scheme and host.
        const QUrl target = reply->url().resolved(to);
        if (target.scheme() == QLatin1String("https") &&
            target.host().compare(host, Qt::CaseInsensitive) == 0) {
            emit reply->redirectAllowed();
        } else {
            // Aborting finishes the reply with an error, which the finish handlers treat as a
            // failure.
            reply->abort();
        }
    });
}

// The length the server announces, or -1.
qint64 AnnouncedLength(const QNetworkReply* reply) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A missing header gives -1, which callers read as no length known.
    return length.isValid() ? length.toLongLong() : -1;
}

std::string HttpsAddress(const std::string& address) {
    // Addresses come from the settings store; anything not HTTPS throws before a request exists,
    // and the callers' catch blocks turn that into failure texts.
    if (!IsHttpsAddress(address)) {
        throw std::runtime_error("Nur HTTPS-Adressen werden abgerufen: " + address);
    }
    return address;
}

// Returned without a parent; the layout that takes it becomes its owner.
QLabel* BoldLabel(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

// checkDeadline_ starts at kUpdateCheckDeadline; SetCheckDeadline can change it before StartCheck
// reads it.
UpdatePage::UpdatePage(SettingsStore& store, InstallerOpener openInstaller, QWidget* parent)
    : QWidget(parent),
      store_(store),
      checkDeadline_(kUpdateCheckDeadline),
      openInstaller_(std::move(openInstaller)) {
    BuildLayout();
    // Single shot: one deadline per check, restarted by each StartCheck.
    checkTimer_.setSingleShot(true);
    connect(&checkTimer_, &QTimer::timeout, this, [this] {
        // Aborting makes the reply finish with an error, so a timeout ends in OnCheckFinished's
        // failure path; the QPointer is null once the reply is deleted.
        if (checkReply_) {
            checkReply_->abort();
        }
    });
}

UpdatePage::~UpdatePage() = default;

void UpdatePage::BuildLayout() {
    // The same heading as every other page.
    QWidget* title = PageHeading(Text("Update-Assistent"), {}, this);
    // Both version labels show the placeholder until ShowCheck replaces it.
    currentVersion_ = new QLabel(Text(kUpdateTextDetermining));
    currentVersion_->setObjectName("RzLabelCurrentVersion");
    availableVersion_ = new QLabel(Text(kUpdateTextDetermining));
    availableVersion_->setObjectName("RzLabelAvailableVersion");
    result_ = BoldLabel({});
    result_->setObjectName("RzLabelResult");
    result_->setWordWrap(true);
    // The result, command box, progress bar and download button start hidden; only a check or a
    // download reveals them.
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
    // A running check is dropped: it is disconnected first so its abort does not reach
    // OnCheckFinished, then aborted and deleted later from the event loop.
    if (checkReply_) {
        checkReply_->disconnect(this);
        checkReply_->abort();
        checkReply_->deleteLater();
    }
    try {
        // LoadUpdateAddresses and HttpsAddress may throw; any exception shows the failed-check
        // texts, and no request or timer is started.
        checkReply_ =
            network_.get(UpdateRequest(HttpsAddress(LoadUpdateAddresses(store_).updateFile)));
    } catch (const std::exception&) {
        ShowCheck(FailedUpdateCheck());
        return;
    }
    // The network thread reads no further ahead than one byte beyond the bound.
    checkReply_->setReadBufferSize(kUpdateFileLimit + 1);
    FollowRedirectsOnTheSameHost(checkReply_);
    // The bound is checked on metadata and on each data chunk, so an announced length over the
    // limit aborts before the body arrives, and a body without a length aborts once it buffers
    // past the limit.
    connect(checkReply_, &QNetworkReply::metaDataChanged, this,
            &UpdatePage::StopCheckBeyondItsBound);
    connect(checkReply_, &QNetworkReply::readyRead, this, &UpdatePage::StopCheckBeyondItsBound);
    connect(checkReply_, &QNetworkReply::finished, this, &UpdatePage::OnCheckFinished);
    // The deadline starts once the request is sent and covers the whole check.
    checkTimer_.start(checkDeadline_);
}

// A longer update file is not the product's: the check ends with the failure texts.
void UpdatePage::StopCheckBeyondItsBound() {
    // With a limit of N, a Content-Length of N+1 or N+1 buffered bytes aborts, while exactly N
    // passes; the read buffer of N+1 is what lets bytesAvailable exceed N.
    if (checkReply_ && (checkReply_->bytesAvailable() > kUpdateFileLimit ||
                        AnnouncedLength(checkReply_) > kUpdateFileLimit)) {
        checkReply_->abort();
    }
}

bool UpdatePage::StartStartupCheck() {
    try {
        // A StoreError while loading the options also means no check, and startup carries on.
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
    // The pointer is cleared and the timer stopped first, so a late timeout or a new StartCheck no
    // longer touches this reply; deleteLater keeps it readable until control returns to the event
    // loop.
    QNetworkReply* reply = checkReply_;
    checkReply_ = nullptr;
    checkTimer_.stop();
    reply->deleteLater();
    // Reading N+1 bytes lets an oversized body show up as more than N without reading all of it.
    const QByteArray bytes =
        reply->error() == QNetworkReply::NoError ? reply->read(kUpdateFileLimit + 1) : QByteArray();
    if (reply->error() != QNetworkReply::NoError || bytes.size() > kUpdateFileLimit) {
        ShowCheck(FailedUpdateCheck());
        return;
    }
    ShowCheck(EvaluateUpdateFile(std::string_view(bytes.constData(), bytes.size()),
                                 VersionText(GetProgramVersion())));
}

void UpdatePage::ShowCheck(const UpdateCheck& check) {
    currentVersion_->setText(Text(check.currentVersionLabel));
    availableVersion_->setText(Text(check.availableVersionLabel));
    result_->setText(Text(check.resultText));
    result_->show();
    // The size is kept for every outcome and sets the download's progress bar; the checksum is
    // kept only for a newer version.
    installerSizeKb_ = check.installerSizeKb;
    if (check.outcome != UpdateOutcome::Newer) {
        return;
    }
    installerChecksum_ = check.installerChecksum;
    emit VersionLabelChanged(Text(kUpdateTextHeaderNewer), true);
    // A hidden window would not show the result, so a tray balloon is requested instead.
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
    // A second click while a download runs does nothing.
    if (downloadReply_) {
        return;
    }
    progress_->setValue(0);
    progress_->show();
    // Stays disabled until EndDownload or a good installer enables it again.
    download_->setEnabled(false);
    try {
        const std::string address = HttpsAddress(LoadUpdateAddresses(store_).installer);
        const std::string folder = SettleWorkingFolders(store_).appDataPath;
        // InstallerDownload may throw its own error, whose text is shown; any other exception gets
        // the generic failure text.
        installer_ =
            std::make_unique<InstallerDownload>(folder + kInstallerFileName, installerSizeKb_);
        downloadReply_ = network_.get(UpdateRequest(address));
    } catch (const InstallerDownloadError& error) {
        EndDownload(error.what());
        return;
    } catch (const std::exception&) {
        EndDownload(kUpdateTextDownloadFailed);
        return;
    }
    // Caps the network buffer; OnDownloadArrived drains it into the file, which bounds memory.
    downloadReply_->setReadBufferSize(kDownloadReadAhead);
    FollowRedirectsOnTheSameHost(downloadReply_);
    // Metadata and each data chunk are written out at once, not only at the end.
    connect(downloadReply_, &QNetworkReply::metaDataChanged, this, &UpdatePage::OnDownloadArrived);
    connect(downloadReply_, &QNetworkReply::readyRead, this, &UpdatePage::OnDownloadArrived);
    connect(downloadReply_, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { OnDownloadProgress(received); });
    connect(downloadReply_, &QNetworkReply::finished, this, &UpdatePage::OnDownloadFinished);
}

void UpdatePage::OnDownloadProgress(qint64 received) {
    // Without a known size no percentage can be computed, and the bar stays at 0.
    if (installerSizeKb_ <= 0) {
        return;
    }
    // For example, installerSizeKb_ 2000 and 1,024,000 bytes received give 1024000*100/(2000*1024)
    // = 50 percent; more bytes than announced are clamped at 100.
    const double percent = static_cast<double>(received) * 100.0 / (installerSizeKb_ * 1024.0);
    progress_->setValue(std::clamp(qRound(percent), 0, 100));
}

// Moves what has arrived into the installer's file. Throws InstallerDownloadError.
void UpdatePage::StoreArrivedBytes(QNetworkReply* reply) {
    // The announced length, when known, is passed to Expect on every call.
    if (const qint64 length = AnnouncedLength(reply); length >= 0) {
        installer_->Expect(static_cast<std::uint64_t>(length));
    }
    while (reply->bytesAvailable() > 0) {
        // Reads at most kDownloadReadAhead bytes per piece until the buffer is empty.
        const QByteArray piece = reply->read(kDownloadReadAhead);
        installer_->Append(piece.constData(), static_cast<std::size_t>(piece.size()));
    }
}

void UpdatePage::OnDownloadArrived() {
    try {
        StoreArrivedBytes(downloadReply_);
    } catch (const InstallerDownloadError& error) {
        // A write error aborts the transfer and shows the error's own text.
        StopDownload(error.what());
    }
}

void UpdatePage::OnDownloadFinished() {
    QNetworkReply* reply = downloadReply_;
    // Cleared first so that StartDownload and StopDownload see no running download.
    downloadReply_ = nullptr;
    reply->deleteLater();
    // A timeout, a refused redirect or an HTTP error all end here with the generic text.
    if (reply->error() != QNetworkReply::NoError) {
        EndDownload(kUpdateTextDownloadFailed);
        return;
    }
    try {
        // Bytes still buffered at the finish are written before Finish completes the file.
        StoreArrivedBytes(reply);
        installer_->Finish();
    } catch (const InstallerDownloadError& error) {
        EndDownload(error.what());
        return;
    }
    // The path is copied out because installer_ is released on the next line.
    const QString file = Text(installer_->File().string());
    installer_.reset();
    // CheckDownloadedInstaller deletes the file on TooSmall or Mismatch, so only a Good file
    // reaches the opener.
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

// Ends the transfer without a word from it: an abort is no error of its own.
void UpdatePage::StopDownload(const char* failureText) {
    // Disconnecting before the abort keeps the abort's finished signal from reaching
    // OnDownloadFinished, so only the text given here is shown.
    if (QNetworkReply* reply = downloadReply_) {
        downloadReply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    EndDownload(failureText);
}

// A download that did not end in a checked installer leaves no file behind.
void UpdatePage::EndDownload(const char* failureText) {
    installer_.reset();
    progress_->hide();
    download_->setEnabled(true);
    // A null text, as Cancel passes, leaves the result label as it was.
    if (failureText) {
        result_->setText(Text(failureText));
        result_->show();
    }
}

void UpdatePage::Cancel() {
    StopDownload(nullptr);
    // The download button is hidden on leaving; only a later check that finds a newer version
    // shows it again.
    download_->hide();
    emit Left();
}

}  // namespace quillav
