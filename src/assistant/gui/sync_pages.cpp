/*
 * Builds the three pages specific to a synchronisation task. SyncFoldersPage holds the local
 * folder, the FTP folder and the direction; its read-only FTP field is fed by the tree's
 * FolderPicked signal. SyncOptionsPage holds three checkboxes, and SyncFinishPage the task name
 * and a rich-text line repeating the direction. The pages with stored values share one cycle:
 * Reset sets defaults, Load overwrites only fields whose key is in task.present, and Store copies
 * every field back into a SyncTask. SyncFinishPage has neither Load nor Store, because the
 * assistant sets its name directly.
 */
#include "assistant/gui/sync_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "assistant/gui/field_label.h"
#include "assistant/gui/name_field.h"
#include "assistant/gui/page_parts.h"
#include "assistant/gui/path_field.h"
#include "assistant/gui/sync_folder_tree.h"

namespace quillav {

SyncFoldersPage::SyncFoldersPage(RemoteBrowser& browser, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InstructionLabel(
        QStringLiteral("Bitte wählen Sie hier Ordner aus, die synchronisiert werden sollen.")));
    layout->addWidget(InstructionLabel(QStringLiteral("Lokaler Ordner")));
    layout->addWidget(
        ExplanationLabel(QStringLiteral("Legt den lokalen Ordner für die Synchronisation fest.")));
    auto* localForm = new QFormLayout;
    local_ = new PathField(PathField::Pick::Folder, QStringLiteral("Lokaler Ordner"));
    localForm->addRow(QStringLiteral("Lokaler Ordner:"), local_);
    layout->addLayout(localForm);
    layout->addSpacing(12);
    layout->addWidget(InstructionLabel(QStringLiteral("FTP-Ordner")));
    layout->addWidget(
        ExplanationLabel(QStringLiteral("Legt den FTP-Ordner für die Synchronisation fest.")));
    auto* ftpForm = new QFormLayout;
    ftpFolder_ = new QLineEdit;
    // Read-only: the text changes only through FolderPicked, Load and Reset.
    ftpFolder_->setReadOnly(true);
    ftpFolder_->setObjectName(QStringLiteral("ftpFolderField"));
    tree_ = new SyncFolderTree(browser);
    tree_->setMinimumHeight(120);
    ftpForm->addRow(QStringLiteral("FTP-Ordner:"), ftpFolder_);
    ftpForm->addRow(QString(), tree_);
    // Stretch factor 1 gives the tree the page's spare height.
    layout->addLayout(ftpForm, 1);
    // The tree emits FolderPicked only for the user's own picks, so showing a stored folder in the
    // tree leaves this text alone.
    connect(tree_, &SyncFolderTree::FolderPicked, ftpFolder_, &QLineEdit::setText);
    layout->addWidget(SectionLine());
    layout->addWidget(InstructionLabel(
        QStringLiteral("Bitte wählen Sie hier die Richtung der Synchronisation.")));
    upload_ = new QRadioButton(QStringLiteral("Lokal nach FTP (Upload)"));
    download_ = new QRadioButton(QStringLiteral("FTP nach lokal (Download)"));
    // Parented to the page so it lives as long as the page. It makes upload and download
    // exclusive, so checking one unchecks the other.
    auto* direction = new QButtonGroup(this);
    direction->addButton(upload_);
    direction->addButton(download_);
    AddExplained(layout, upload_,
                 QStringLiteral("Kopiert aus dem lokalen Ordner auf den FTP-Server."));
    AddExplained(layout, download_,
                 QStringLiteral("Kopiert vom FTP-Server in den lokalen Ordner."));
    Reset();
}

void SyncFoldersPage::Reset() {
    // Defaults: the home folder locally, "/" on the server, and upload.
    local_->SetText(HomeFolder());
    ftpFolder_->setText(QStringLiteral("/"));
    // Only empties the tree; nothing here loads it again.
    tree_->Clear();
    upload_->setChecked(true);
}

void SyncFoldersPage::Load(const SyncTask& task) {
    if (task.present.contains("LocalDir")) {
        local_->SetText(QString::fromStdString(task.localDir));
    }
    if (task.present.contains("FTPDir")) {
        ftpFolder_->setText(QString::fromStdString(task.ftpDir));
    }
    // The single stored flag picks a radio: true checks upload, false checks download.
    if (task.present.contains("LocalToFTP")) {
        (task.localToFtp ? upload_ : download_)->setChecked(true);
    }
}

// Writes all three values even where Load left defaults; task.present is not changed here.
void SyncFoldersPage::Store(SyncTask& task) const {
    task.localDir = local_->Text().toStdString();
    task.ftpDir = ftpFolder_->text().toStdString();
    task.localToFtp = upload_->isChecked();
}

SyncOptionsPage::SyncOptionsPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InstructionLabel(
        QStringLiteral("Bitte legen Sie hier generelle Synchronisationseinstellungen fest.")));
    subfolders_ = new QCheckBox(QStringLiteral("Unterordner synchronisieren"));
    AddExplained(layout, subfolders_,
                 QStringLiteral("Bezieht auch Unterordner des Quellordners in die "
                                "Synchronisation ein."));
    skipEquals_ =
        new QCheckBox(QStringLiteral("Dateien mit identischen Zeitstempeln überspringen"));
    AddExplained(layout, skipEquals_,
                 QStringLiteral("Überspringt Dateien, die im Quell- und Zielordner identische "
                                "Zeitstempel aufweisen."));
    layout->addWidget(SectionLine());
    layout->addWidget(InstructionLabel(QStringLiteral(
        "Bitte legen Sie hier fest, ob überzählige Dateien/Ordner gelöscht werden sollen.")));
    deleteFiles_ = new QCheckBox(QStringLiteral("Überzählige Dateien/Ordner löschen"));
    AddExplained(layout, deleteFiles_,
                 QStringLiteral("Löscht Dateien/Ordner aus dem Zielordner, wenn sie im "
                                "Quellordner nicht existieren."));
    layout->addStretch(1);
    Reset();
}

void SyncOptionsPage::Reset() {
    // All three start checked, deleting surplus entries included.
    subfolders_->setChecked(true);
    skipEquals_->setChecked(true);
    deleteFiles_->setChecked(true);
}

void SyncOptionsPage::Load(const SyncTask& task) {
    // A table of key, box and stored value lets one loop apply the present-key rule to all three
    // boxes. A missing key leaves the box as it was, checked after Reset.
    const std::pair<const char*, std::pair<QCheckBox*, bool>> boxes[] = {
        {"SyncSubfolders", {subfolders_, task.syncSubfolders}},
        {"SkipEqualDates", {skipEquals_, task.skipEqualDates}},
        {"DeleteFiles", {deleteFiles_, task.deleteFiles}}};
    for (const auto& [name, box] : boxes) {
        if (task.present.contains(name)) {
            box.first->setChecked(box.second);
        }
    }
}

void SyncOptionsPage::Store(SyncTask& task) const {
    task.syncSubfolders = subfolders_->isChecked();
    task.skipEqualDates = skipEquals_->isChecked();
    task.deleteFiles = deleteFiles_->isChecked();
}

SyncFinishPage::SyncFinishPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InstructionLabel(
        QStringLiteral("Bitte legen Sie hier einen Auftragsnamen für die Synchronisation fest.")));
    auto* form = new QFormLayout;
    name_ = new NameField;
    nameLabel_ = new FieldLabel(QStringLiteral("Name:"));
    form->addRow(nameLabel_, name_);
    // An empty label fills the label column so the note sits under the name field.
    form->addRow(new QLabel, ExplanationLabel(QStringLiteral(
                                 "Legt den Auftragsnamen der Synchronisation fest (maximal 30 "
                                 "Zeichen).")));
    layout->addLayout(form);
    layout->addWidget(SectionLine());
    layout->addWidget(InstructionLabel(QStringLiteral(
        "Nachfolgend wird die von Ihnen vorgegebene Richtung zur Sicherheit nochmals "
        "angezeigt.")));
    direction_ = new QLabel;
    // Rich text so the <b> tags from ShowDirection show as bold.
    direction_->setTextFormat(Qt::RichText);
    direction_->setWordWrap(true);
    direction_->setObjectName(QStringLiteral("directionLabel"));
    layout->addWidget(direction_);
    layout->addStretch(1);
    Reset();
}

void SyncFinishPage::Reset() {
    // "unbenannt" is the name a new task starts with.
    name_->setText(QStringLiteral("unbenannt"));
    nameLabel_->MarkFailed(false);
    // Stays empty until ShowDirection fills it.
    direction_->clear();
}

// The assistant calls this each time it leaves the schedule step, passing the upload radio's
// state, so the text matches the current choice.
void SyncFinishPage::ShowDirection(bool upload) {
    direction_->setText(
        upload ? QStringLiteral("Die vorgenommenen Einstellungen bewirken einen <b>UPLOAD</b> "
                                "von <b>LOKAL</b> auf den <b>FTP-SERVER</b>.")
               : QStringLiteral("Die vorgenommenen Einstellungen bewirken einen "
                                "<b>DOWNLOAD</b> vom <b>FTP-SERVER</b> nach <b>LOKAL</b>."));
}

}  // namespace quillav
