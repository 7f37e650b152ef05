/*
 * Builds the server step of the task assistant: an editable box with the saved hosts, the user and
 * password fields, and below them the passive, SSL, method and certificate options. Reset puts
 * every field back to its default. SetProfiles refills the host list. Load copies only the values
 * whose key is in a PresentValues set, so fields the stored record lacks keep what they held.
 * LoadProfile reuses Load with a fixed set that leaves out the host, and Connection reads every
 * field back into one FtpConnection. Picking a listed host emits ProfilePicked, which the
 * assistant answers with LoadProfile.
 */
#include "assistant/gui/server_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "assistant/gui/field_label.h"
#include "assistant/gui/page_parts.h"
#include "assistant/gui/path_field.h"

namespace quillav {

ServerPage::ServerPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InstructionLabel(QStringLiteral(
        "Bitte geben Sie hier die Adresse des FTP-Servers (Beispiel: ftp.beispiel.de) sowie "
        "zugehörige Zugangsdaten an.")));
    layout->addWidget(BuildAccess());
    layout->addWidget(SectionLine());
    layout->addWidget(InstructionLabel(
        QStringLiteral("Bitte legen Sie hier weitere Verbindungseinstellungen fest.")));
    layout->addWidget(BuildOptions());
    layout->addStretch(1);
    // Reset runs last, once every field exists, so construction and a restarted assistant take
    // their defaults from the same place.
    Reset();
}

QWidget* ServerPage::BuildAccess() {
    auto* box = new QWidget;
    auto* form = new QFormLayout(box);
    server_ = new QComboBox;
    // Editable so any address can be typed; NoInsert keeps typed addresses out of the list, which
    // only SetProfiles fills.
    server_->setEditable(true);
    server_->setInsertPolicy(QComboBox::NoInsert);
    server_->setObjectName(QStringLiteral("serverField"));
    user_ = new QLineEdit;
    password_ = new QLineEdit;
    password_->setEchoMode(QLineEdit::Password);
    serverLabel_ = new FieldLabel(QStringLiteral("FTP-Server:"));
    userLabel_ = new FieldLabel(QStringLiteral("Benutzername:"));
    passwordLabel_ = new FieldLabel(QStringLiteral("Passwort:"));
    form->addRow(serverLabel_, server_);
    form->addRow(userLabel_, user_);
    form->addRow(passwordLabel_, password_);
    // activated comes from the user choosing in the list, not from setCurrentText, so Load, Reset
    // and SetProfiles never emit ProfilePicked.
    connect(server_, &QComboBox::activated, this,
            [this](int index) { emit ProfilePicked(server_->itemText(index)); });
    return box;
}

QWidget* ServerPage::BuildOptions() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    passive_ = new QCheckBox(QStringLiteral("Passiver Modus"));
    AddExplained(layout, passive_,
                 QStringLiteral("Stellt eine Verbindung im passiven Modus her (PASV)."));
    ssl_ = new QCheckBox(QStringLiteral("SSL-Verbindung"));
    AddExplained(layout, ssl_,
                 QStringLiteral("Stellt eine sichere FTPS-Verbindung her (FTP over SSL)."));
    auto* form = new QFormLayout;
    // The 24-pixel left margin indents the method and certificate rows under the SSL box they
    // belong to.
    form->setContentsMargins(24, 0, 0, 0);
    method_ = new QComboBox;
    // The entries keep their names and stored numbers; the old protocols they name are
    // unsafe, so every entry negotiates TLS 1.2 or newer.
    method_->addItems({QStringLiteral("SSL v2"), QStringLiteral("SSL v2.3"),
                       QStringLiteral("SSL v3"), QStringLiteral("TLS v1")});
    certificate_ =
        new PathField(PathField::Pick::CertificateFile, QStringLiteral("SSL-Zertifikat"));
    form->addRow(QStringLiteral("Methode:"), method_);
    // An empty QLabel fills the label column so the explanation sits under the field, not under
    // the label.
    form->addRow(new QLabel, ExplanationLabel(QStringLiteral(
                                 "Jede Methode verwendet heute TLS 1.2 oder neuer; ältere, "
                                 "unsichere Protokolle werden nicht mehr angeboten.")));
    form->addRow(QStringLiteral("SSL-Zertifikat:"), certificate_);
    form->addRow(new QLabel, ExplanationLabel(QStringLiteral(
                                 "Optional: ein Client-Zertifikat mit Schlüssel als PEM-Datei.")));
    layout->addLayout(form);
    return box;
}

void ServerPage::Reset() {
    server_->setCurrentText(QString());
    user_->clear();
    ForgetPassword();
    // Defaults: passive mode on, SSL off, and the first method in the list.
    passive_->setChecked(true);
    ssl_->setChecked(false);
    method_->setCurrentIndex(0);
    // The certificate path starts at the home folder, not empty.
    certificate_->SetText(HomeFolder());
    // Clears the failure marks so a new task does not show the last logon error.
    MarkLogonFailed(false);
}

void ServerPage::SetProfiles(const std::vector<std::string>& hosts) {
    // The typed text is saved before the list is cleared and set again after, so refilling the
    // hosts leaves the address in the box unchanged.
    const QString typed = server_->currentText();
    server_->clear();
    for (const std::string& host : hosts) {
        server_->addItem(QString::fromStdString(host));
    }
    server_->setCurrentText(typed);
}

void ServerPage::Load(const FtpConnection& connection, const PresentValues& present) {
    // A key missing from present leaves its field as Reset or an earlier load set it.
    const auto has = [&](const char* name) { return present.contains(name); };
    if (has("FTPHost")) {
        server_->setCurrentText(QString::fromStdString(connection.host));
    }
    if (has("FTPUser")) {
        user_->setText(QString::fromStdString(connection.user));
    }
    if (has("FTPPass")) {
        password_->setText(QString::fromStdString(connection.password));
    }
    if (has("FTPPassive")) {
        passive_->setChecked(connection.passive);
    }
    if (has("SSL")) {
        ssl_->setChecked(connection.ssl);
    }
    // The stored index is taken only when it names an entry: with four entries, 0 to 3 are used,
    // while a stored 5 or -1 keeps the current choice.
    if (has("SSLMethod") && connection.sslMethod >= 0 && connection.sslMethod < method_->count()) {
        method_->setCurrentIndex(connection.sslMethod);
    }
    if (has("SSLCert")) {
        certificate_->SetText(QString::fromStdString(connection.sslCert));
    }
}

void ServerPage::LoadProfile(const FtpConnection& profile) {
    // "FTPHost" is left out so the host the user just picked stays in the box. "FTPPass" is added
    // only for a non-empty saved password, so a profile without one does not wipe a password
    // already typed.
    PresentValues present{"FTPUser", "FTPPassive", "SSL", "SSLMethod", "SSLCert"};
    if (!profile.password.empty()) {
        present.emplace("FTPPass");
    }
    Load(profile, present);
}

// Reads every field as currently shown; the method goes out as its list index, 0 for the first
// entry.
FtpConnection ServerPage::Connection() const {
    FtpConnection connection;
    connection.host = server_->currentText().toStdString();
    connection.user = user_->text().toStdString();
    connection.password = password_->text().toStdString();
    connection.passive = passive_->isChecked();
    connection.ssl = ssl_->isChecked();
    connection.sslMethod = method_->currentIndex();
    connection.sslCert = certificate_->Text().toStdString();
    return connection;
}

void ServerPage::ForgetPassword() {
    ForgetText(password_);
}

// One flag marks or clears all three access labels together; Reset passes false.
void ServerPage::MarkLogonFailed(bool failed) {
    serverLabel_->MarkFailed(failed);
    userLabel_->MarkFailed(failed);
    passwordLabel_->MarkFailed(failed);
}

}  // namespace quillav
