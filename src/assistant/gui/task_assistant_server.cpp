// The server step of the task assistant: log-in with the fields of step 1, the trust question
// for a certificate nobody vouches for, and the first level of the remote tree.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <exception>

#include "assistant/gui/backup_check_tree.h"
#include "assistant/gui/backup_pages.h"
#include "assistant/gui/certificate_question.h"
#include "assistant/gui/field_label.h"
#include "assistant/gui/server_page.h"
#include "assistant/gui/sync_folder_tree.h"
#include "assistant/gui/sync_pages.h"
#include "assistant/gui/task_assistant.h"
#include "assistant/gui/user_prompts.h"
#include "assistant/gui/waiting_panel.h"
#include "assistant/server_address.h"
#include "remote/server_certificate.h"

namespace quillav {
namespace {

// A server's answer is shown in full up to this length (a multi-line greeting can be long).
constexpr qsizetype kReasonLength = 300;

}  // namespace

void TaskAssistant::SetBusy(bool busy) {
    busyDepth_ += busy ? 1 : -1;
    const bool waiting = busyDepth_ > 0;
    waiting_->SetWaiting(waiting);
    back_->setEnabled(!waiting);
    next_->setEnabled(!waiting);
    finish_->setEnabled(!waiting);
    if (!waiting && closeRequested_) {
        // Closing waits until the cancelled load has unwound.
        QMetaObject::invokeMethod(this, &TaskAssistant::ResetAssistant, Qt::QueuedConnection);
    }
}

void TaskAssistant::LogInAndLoad() {
    server_->MarkLogonFailed(false);
    if (RefuseTypedPort()) {
        return;
    }
    SetBusy(true);
    backupPick_->Tree()->Clear();
    syncFolders_->Tree()->Clear();
    if (!LogIn()) {
        if (!closeRequested_) {
            FailLogIn();
        }
        SetBusy(false);
        return;
    }
    LoadFirstLevel();
    SetBusy(false);
}

// A certificate that fails verification is offered to the user, who may trust it for this
// server; the log-in is then tried again.
bool TaskAssistant::LogIn() {
    const FtpConnection connection = server_->Connection();
    for (;;) {
        if (browser_.LogIn(connection)) {
            return true;
        }
        const auto certificate = browser_.Session().LastCertificateError();
        browser_.Drop();
        if (closeRequested_ || !certificate) {
            return false;
        }
        const auto details = browser_.DescribeCertificate(connection.host);
        if (closeRequested_ ||
            !AskTrustCertificate(this, browser_.Trust(), *certificate, details)) {
            return false;
        }
    }
}

// Below the message, what the server answered (a wrong password, a full server); a certificate
// the user has just refused needs no reason.
void TaskAssistant::FailLogIn() {
    QString text = QStringLiteral("Login konnte nicht durchgeführt werden!");
    const FtpSession& session = browser_.Session();
    if (!session.LastCertificateError() && !session.LastConnectError().empty()) {
        QString reason = QString::fromStdString(session.LastConnectError());
        if (reason.size() > kReasonLength) {
            reason = reason.left(kReasonLength) + QStringLiteral("…");
        }
        text += QLatin1Char('\r') + reason;
    }
    ShowMessage(text);
    Beep();
    server_->MarkLogonFailed(true);
}

// The port is a program option that holds for every task ("Einstellungen", "Verbindung"); a
// task stores none, and taking it from here would move every other task to that port too.
bool TaskAssistant::RefuseTypedPort() {
    const auto port = TypedPort(server_->Connection().host);
    if (!port) {
        return false;
    }
    ShowMessage(QStringLiteral("Bitte geben Sie den FTP-Server ohne \":%1\" ein.\rDer Port gilt "
                               "für alle Aufträge und wird unter \"Einstellungen\", "
                               "\"Verbindung\" festgelegt.")
                    .arg(QString::fromStdString(*port)));
    Beep();
    server_->ServerLabel()->MarkFailed(true);
    return true;
}

void TaskAssistant::LoadFirstLevel() {
    if (kind_ == TaskKind::Backup) {
        browser_.Drop();
        backupPick_->Tree()->LoadRoot(server_->Server()->currentText());
        if (!closeRequested_) {
            ShowStep(BackupPick);
        }
        return;
    }
    bool loaded = true;
    try {
        syncFolders_->Tree()->LoadTop(syncFolders_->FtpFolder()->text());
    } catch (const std::exception&) {
        loaded = false;
    }
    browser_.Drop();
    if (closeRequested_) {
        return;
    }
    if (!loaded) {
        syncFolders_->Tree()->Clear();
        ShowMessage(QStringLiteral("Ordnerstruktur konnte nicht geladen werden!"));
        Beep();
        return;
    }
    syncFolders_->Tree()->topLevelItem(0)->setExpanded(true);
    ShowStep(SyncFolders);
}

}  // namespace quillav
