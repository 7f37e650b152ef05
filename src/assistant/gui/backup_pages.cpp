/*
 * Builds three pages of the backup assistant and moves values between their widgets and a
 * BackupTask. Each page's constructor lays out its widgets and ends with Reset, which sets the
 * defaults. Load copies only the fields the task holds, and Store writes every field back. The
 * type page's two number lists offer 1 to 9 and remember the loaded numbers, so a stored value the
 * list cannot show survives a round trip. ResetMarks clears the failed marks on the finish page's
 * field labels.
 */
#include "assistant/gui/backup_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "assistant/gui/backup_check_tree.h"
#include "assistant/gui/field_label.h"
#include "assistant/gui/name_field.h"
#include "assistant/gui/page_parts.h"
#include "assistant/gui/path_field.h"

namespace quillav {
namespace {

// Items are the texts "1" to "9" in order, and lookups go by text, not by index.
QComboBox* NumberList() {
    auto* box = new QComboBox;
    for (int number = 1; number <= 9; ++number) {
        box->addItem(QString::number(number));
    }
    return box;
}

void ChooseNumber(QComboBox* box, std::int32_t number) {
    // findText gives -1 for a number not in the list, which clears the choice. Example: 12 leaves
    // the box with no choice.
    box->setCurrentIndex(box->findText(QString::number(number)));
}

std::int32_t ChosenNumber(const QComboBox* box, std::int32_t loaded) {
    // With no choice, the number loaded last is returned; for the 12 above, Store writes 12 back.
    return box->currentIndex() < 0 ? loaded : box->currentText().toInt();
}

}  // namespace

BackupPickPage::BackupPickPage(RemoteBrowser& browser, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InstructionLabel(QStringLiteral(
        "Bitte wählen Sie hier Dateien und/oder Ordner aus, die gesichert werden sollen.")));
    // Stretch factor 1 gives the tree all the height left under the instruction.
    tree_ = new BackupCheckTree(browser);
    layout->addWidget(tree_, 1);
}

BackupTypePage::BackupTypePage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        InstructionLabel(QStringLiteral("Bitte wählen Sie hier die Art der Sicherung.")));
    full_ = new QRadioButton(QStringLiteral("Vollständiges Backup"));
    AddExplained(layout, full_,
                 QStringLiteral("Erstellt ein vollständiges, neues Backup der gewählten "
                                "Dateien/Ordner."));
    update_ = new QRadioButton(QStringLiteral("Aktualisiertes Backup"));
    AddExplained(layout, update_,
                 QStringLiteral("Fügt einem bestehenden Backup neue/geänderte Dateien hinzu und "
                                "löscht nicht mehr existierende Dateien aus dem bestehenden "
                                "Backup. Falls noch kein Backup existiert, wird automatisch ein "
                                "vollständiges Backup als Grundlage erstellt."));
    auto* combineRow = new QHBoxLayout;
    // Indents the combine row under the options, and its explanation twice as far.
    combineRow->setContentsMargins(24, 0, 0, 0);
    combine_ = new QCheckBox(QStringLiteral("Neues vollständiges Backup nach"));
    combineCount_ = NumberList();
    combineRow->addWidget(combine_);
    combineRow->addWidget(combineCount_);
    combineRow->addWidget(new QLabel(QStringLiteral("aktualisierten Backups")));
    combineRow->addStretch(1);
    layout->addLayout(combineRow);
    QLabel* combineExplanation = ExplanationLabel(
        QStringLiteral("Legt fest, nach wie vielen aktualisierten Backups automatisch ein "
                       "vollständiges Backup erstellt werden soll."));
    combineExplanation->setContentsMargins(48, 0, 0, 4);
    layout->addWidget(combineExplanation);
    layout->addWidget(SectionLine());
    layout->addWidget(InstructionLabel(QStringLiteral("Backup-Generationen")));
    layout->addWidget(ExplanationLabel(
        QStringLiteral("Legt fest, wie viele Backup-Generationen parallel aufbewahrt werden "
                       "sollen.")));
    auto* generationsRow = new QHBoxLayout;
    generations_ = NumberList();
    generationsRow->addWidget(new QLabel(QStringLiteral("Backup-Generationen:")));
    generationsRow->addWidget(generations_);
    generationsRow->addStretch(1);
    layout->addLayout(generationsRow);
    layout->addStretch(1);
    // Runs last, once every widget it sets exists.
    Reset();
}

void BackupTypePage::Reset() {
    full_->setChecked(true);
    combine_->setChecked(true);
    ChooseNumber(combineCount_, 5);
    ChooseNumber(generations_, 3);
    // The remembered numbers are reset with the lists, so a value kept from an earlier task does
    // not come back.
    loadedCombineCount_ = 5;
    loadedInstances_ = 3;
}

void BackupTypePage::Load(const BackupTask& task) {
    // A key missing from task.present leaves its widget unchanged, e.g. at the defaults set by
    // Reset.
    const auto has = [&](const char* name) { return task.present.contains(name); };
    if (has("FullBackup")) {
        (task.fullBackup ? full_ : update_)->setChecked(true);
    }
    if (has("CombineEnabled")) {
        combine_->setChecked(task.combineEnabled);
    }
    if (has("CombineCount")) {
        ChooseNumber(combineCount_, task.combineCount);
        // Remembered even when the list can show it, because Store only uses it when the list has
        // no choice.
        loadedCombineCount_ = task.combineCount;
    }
    if (has("Instances")) {
        ChooseNumber(generations_, task.instances);
        loadedInstances_ = task.instances;
    }
}

void BackupTypePage::Store(BackupTask& task) const {
    // Every field is written, whatever task.present held when the task was loaded.
    task.fullBackup = full_->isChecked();
    task.combineEnabled = combine_->isChecked();
    task.combineCount = ChosenNumber(combineCount_, loadedCombineCount_);
    task.instances = ChosenNumber(generations_, loadedInstances_);
}

BackupFinishPage::BackupFinishPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InstructionLabel(QStringLiteral(
        "Bitte legen Sie hier fest, ob das Backup durch ein Passwort geschützt werden soll.")));
    encryption_ = new QCheckBox(QStringLiteral("Passwortschutz verwenden"));
    AddExplained(layout, encryption_,
                 QStringLiteral("Schützt den Zugriff auf im Backup enthaltene Dateien durch "
                                "Eingabe eines Passwortes (AES 256 Bit)."));
    auto* passwords = new QFormLayout;
    // Indents the password rows under the check box.
    passwords->setContentsMargins(24, 0, 0, 0);
    password1_ = new QLineEdit;
    password2_ = new QLineEdit;
    password1_->setEchoMode(QLineEdit::Password);
    password2_->setEchoMode(QLineEdit::Password);
    password1Label_ = new FieldLabel(QStringLiteral("Passwort:"));
    password2Label_ = new FieldLabel(QStringLiteral("Wiederhl.:"));
    passwords->addRow(password1Label_, password1_);
    passwords->addRow(password2Label_, password2_);
    layout->addLayout(passwords);
    layout->addWidget(SectionLine());
    layout->addWidget(InstructionLabel(QStringLiteral(
        "Bitte legen Sie hier den Zielort des Backups sowie einen Auftragsnamen fest.")));
    auto* form = new QFormLayout;
    target_ = new PathField(PathField::Pick::Folder, QStringLiteral("Zielort"));
    name_ = new NameField;
    targetLabel_ = new FieldLabel(QStringLiteral("Zielort:"));
    nameLabel_ = new FieldLabel(QStringLiteral("Name:"));
    form->addRow(targetLabel_, target_);
    // An empty label keeps the explanation in the field column, under its field.
    form->addRow(new QLabel, ExplanationLabel(QStringLiteral(
                                 "Legt den Zielort fest, an dem das Backup gespeichert werden "
                                 "soll.")));
    form->addRow(nameLabel_, name_);
    form->addRow(new QLabel, ExplanationLabel(QStringLiteral(
                                 "Legt den Auftrags- und Dateinamen des Backups fest (maximal "
                                 "30 Zeichen).")));
    layout->addLayout(form);
    layout->addStretch(1);
    Reset();
}

void BackupFinishPage::Reset() {
    encryption_->setChecked(false);
    ForgetPasswords();
    target_->SetText(HomeFolder());
    name_->setText(QStringLiteral("unbenannt"));
    ResetMarks();
}

void BackupFinishPage::ResetMarks() {
    for (FieldLabel* label : {password1Label_, password2Label_, targetLabel_, nameLabel_}) {
        label->MarkFailed(false);
    }
}

void BackupFinishPage::Load(const BackupTask& task) {
    // The name is always replaced, even by an empty one; the target only when the task has Create.
    name_->setText(QString::fromStdString(task.name));
    if (task.present.contains("Create")) {
        target_->SetText(QString::fromStdString(task.create));
    }
    // An empty stored password leaves the check box and fields as they were. A non-empty one fills
    // both fields, so PasswordsAgree holds.
    if (!task.archivePassword.empty()) {
        encryption_->setChecked(true);
        password1_->setText(QString::fromStdString(task.archivePassword));
        password2_->setText(password1_->text());
    }
}

void BackupFinishPage::Store(BackupTask& task) const {
    // With protection off, an empty password is stored, whatever the fields still hold.
    task.archivePassword = encryption_->isChecked() ? password1_->text().toStdString() : "";
    task.create = target_->Text().toStdString();
    task.name = name_->text().toStdString();
}

bool BackupFinishPage::PasswordsAgree() const {
    // When protection is off the fields are not compared at all.
    return !encryption_->isChecked() ||
           (!password1_->text().isEmpty() && password1_->text() == password2_->text());
}

void BackupFinishPage::ForgetPasswords() {
    ForgetText(password1_);
    ForgetText(password2_);
}

}  // namespace quillav
