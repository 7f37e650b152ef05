/*
 * A settings page with four tabs that edits a copy of ProgramOptions and the temporary folder,
 * both kept in the settings store. The constructor builds the tabs and shows the options it was
 * given. Load rereads the store and shows the result. OptionsFromControls and
 * TempFolderFromControl turn the controls back into values, and Apply stores both in one
 * transaction before updating its own copies. Cancel drops the entries by loading again. Both end
 * with Left, so the window can release the navigation.
 */
#include "window/settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "widgets/page_parts.h"
#include "window/digit_filter.h"
#include "window/logon_helper_start.h"

namespace quillav {
namespace {

// Fields accept at most 30 characters; ShowText raises this limit for longer stored values.
constexpr int kFieldLength = 30;
// Time-outs in milliseconds. Each list item keeps the number as its data and shows it as seconds
// in its label.
constexpr std::array<int, 6> kTimeouts{5000, 10000, 15000, 20000, 25000, 30000};
// Index into kTimeouts, 10000 ms. It stays selected only until ShowOptions finds the stored
// time-out in the list.
constexpr int kStartTimeoutIndex = 1;  // "10 Sekunden"
// Shown in this order. The stored ProxyType counts from 1, so "UserSite" is 1 and "NovellBorder"
// is 7.
constexpr std::array<const char*, 7> kProxyTypes{
    "UserSite", "Site", "Open", "UserPass", "Transparent", "UserHostFireWallID", "NovellBorder"};
// Fallbacks used when a port field's text is not a number, for example an empty field.
constexpr int kDefaultFtpPort = 21;
constexpr int kDefaultProxyPort = 0;

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A port edit's text as a number, or `fallback` when it is not a valid integer.
std::int32_t PortFromText(const QString& text, std::int32_t fallback) {
    bool ok = false;
    // Base 10. An empty text, or one outside the int range, sets ok to false.
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

// Shows a stored text in full even when it is longer than the field normally allows, so that
// "Übernehmen" never cuts a value that was stored some other way.
void ShowText(QLineEdit* edit, const std::string& text) {
    const QString value = FromUtf8(text);
    // For example, a 42-character stored server name raises the limit to 42, while a 10-character
    // one keeps the limit at 30.
    edit->setMaxLength(std::max<int>(kFieldLength, static_cast<int>(value.size())));
    edit->setText(value);
}

QLineEdit* MakeField(const QString& objectName, int widthInChars) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setMaxLength(kFieldLength);
    // The minimum width is that many widths of the digit "0", for example 8 for the port fields.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * widthInChars);
    return edit;
}

QCheckBox* MakeCheckBox(const QString& objectName, const QString& text) {
    auto* box = new QCheckBox(text);
    box->setObjectName(objectName);
    return box;
}

// A form whose fields keep their own width instead of stretching across the page.
QFormLayout* MakeForm() {
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return form;
}

// The returned widget takes over the layout and the widgets in it.
QWidget* TabPage(QLayout* layout) {
    auto* page = new QWidget;
    page->setLayout(layout);
    return page;
}

// Default for pickFolder_. It returns an empty string when the user cancels the dialog.
QString DefaultFolderPicker(QWidget* parent, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Temporärer Ordner"), start);
}

// Default for reportError_: a modal warning box.
void DefaultErrorReporter(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("Quillaverendorix"), text);
}

// For example, "/tmp/q" becomes "/tmp/q/"; a path that already ends in "/" is returned unchanged.
QString WithTrailingSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder.append(QLatin1Char('/'));
    }
    return folder;
}

}  // namespace

SettingsPage::SettingsPage(SettingsStore& store, ProgramOptions& options, QWidget* parent)
    : QWidget(parent),
      store_(store),
      options_(options),
      programFolder_(QCoreApplication::applicationDirPath()),
      pickFolder_(DefaultFolderPicker),
      reportError_(DefaultErrorReporter) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakePageHeading(QStringLiteral("Einstellungen"),
                                      QStringLiteral("Legt Programmeinstellungen von "
                                                     "Quillaverendorix fest.")));

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("settingsTabs"));
    // The tabs take their indices in the order they are added here; Load always returns to index
    // 0, the "Anwendung" tab.
    tabs_->addTab(BuildApplicationTab(), QStringLiteral(" Anwendung "));
    tabs_->addTab(BuildConnectionTab(), QStringLiteral(" Verbindung "));
    tabs_->addTab(BuildReportsTab(), QStringLiteral(" Backup/Synchronisation "));
    tabs_->addTab(BuildTempFolderTab(), QStringLiteral(" Temporärer Ordner "));
    layout->addWidget(tabs_, 1);

    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* apply = new QPushButton(QStringLiteral("Übernehmen"));
    apply->setObjectName(QStringLiteral("applyButton"));
    connect(cancel, &QPushButton::clicked, this, &SettingsPage::Cancel);
    connect(apply, &QPushButton::clicked, this, &SettingsPage::Apply);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);

    // All controls exist at this point, so the options passed in can be shown before any Load.
    // storedTempFolder_ is still empty here, so the folder field starts blank.
    ShowOptions();
}

QWidget* SettingsPage::BuildApplicationTab() {
    autoStart_ = MakeCheckBox(QStringLiteral("autoStart"), QStringLiteral("Automatisch starten"));
    startInvisible_ =
        MakeCheckBox(QStringLiteral("startInvisible"), QStringLiteral("Unsichtbar starten"));
    fetchTasks_ = MakeCheckBox(QStringLiteral("fetchTasks"), QStringLiteral("Aufträge nachholen"));
    checkForUpdates_ =
        MakeCheckBox(QStringLiteral("checkForUpdates"), QStringLiteral("Auf Updates prüfen"));

    auto* layout = new QVBoxLayout;
    AddExplainedOption(layout, autoStart_,
                       QStringLiteral("Startet Quillaverendorix automatisch beim Systemstart (für "
                                      "automatische Auftragsdurchführung erforderlich)."));
    AddExplainedOption(
        layout, startInvisible_,
        QStringLiteral("Verhindert die Anzeige des Anwendungsfensters beim Programmstart."));
    AddExplainedOption(layout, fetchTasks_,
                       QStringLiteral("Holt verpasste Aufträge automatisch nach."));
    AddExplainedOption(
        layout, checkForUpdates_,
        QStringLiteral("Prüft beim Programmstart auf eine neuere Programmversion im Internet."));
    layout->addStretch(1);
    return TabPage(layout);
}

QWidget* SettingsPage::BuildConnectionTab() {
    port_ = MakeField(QStringLiteral("port"), 8);
    // An empty field still reaches PortFromText and becomes the default port.
    AttachDigitFilter(port_);
    timeout_ = new QComboBox;
    timeout_->setObjectName(QStringLiteral("timeout"));
    for (const int milliseconds : kTimeouts) {
        // For example, 15000 is shown as "15 Sekunden" and kept as 15000 in the item's data.
        timeout_->addItem(QStringLiteral("%1 Sekunden").arg(milliseconds / 1000), milliseconds);
    }
    timeout_->setCurrentIndex(kStartTimeoutIndex);

    useProxy_ = MakeCheckBox(QStringLiteral("useProxy"), QStringLiteral("Proxy-Server nutzen"));
    proxyServer_ = MakeField(QStringLiteral("proxyServer"), 28);
    proxyPort_ = MakeField(QStringLiteral("proxyPort"), 8);
    AttachDigitFilter(proxyPort_);
    proxyUsername_ = MakeField(QStringLiteral("proxyUsername"), 28);
    proxyPassword_ = MakeField(QStringLiteral("proxyPassword"), 28);
    // Only the display is masked; OptionsFromControls stores the text as typed.
    proxyPassword_->setEchoMode(QLineEdit::Password);
    proxyType_ = new QComboBox;
    proxyType_->setObjectName(QStringLiteral("proxyType"));
    for (const char* type : kProxyTypes) {
        proxyType_->addItem(QString::fromLatin1(type));
    }

    // One form for the whole tab, so that both port fields and every label line up.
    auto* form = MakeForm();
    form->addRow(MakeExplanation(
        QStringLiteral("Bestimmen Sie den Port sowie das Timeout für FTP-Befehle."), false));
    form->addRow(QStringLiteral("Port:"), port_);
    form->addRow(QStringLiteral("Timeout:"), timeout_);
    // An empty row, one text line high, separates the FTP settings from the proxy settings.
    form->addItem(new QSpacerItem(0, port_->fontMetrics().height()));
    form->addRow(useProxy_);
    form->addRow(MakeExplanation(
        QStringLiteral("Nutzt den nachfolgend angegebenen Proxy-Server zum Verbindungsaufbau."),
        true));
    form->addRow(QStringLiteral("Adresse:"), proxyServer_);
    form->addRow(QStringLiteral("Port:"), proxyPort_);
    form->addRow(QStringLiteral("Benutzername:"), proxyUsername_);
    form->addRow(QStringLiteral("Passwort:"), proxyPassword_);
    form->addRow(QStringLiteral("Proxy-Typ:"), proxyType_);

    auto* layout = new QVBoxLayout;
    layout->addLayout(form);
    layout->addStretch(1);
    return TabPage(layout);
}

QWidget* SettingsPage::BuildReportsTab() {
    saveReports_ =
        MakeCheckBox(QStringLiteral("saveReports"), QStringLiteral("Berichte speichern"));
    showReports_ = new QComboBox;
    showReports_->setObjectName(QStringLiteral("showReports"));
    // The item order is the stored ShowReports value: 0 is always, 1 is on errors, 2 is never.
    showReports_->addItems({QStringLiteral("Immer anzeigen"),
                            QStringLiteral("Bei Fehlern anzeigen"),
                            QStringLiteral("Nie anzeigen")});
    preventErrors_ = MakeCheckBox(QStringLiteral("preventErrors"),
                                  QStringLiteral("Fehlermeldungen unterdrücken"));

    auto* layout = new QVBoxLayout;
    AddExplainedOption(layout, saveReports_,
                       QStringLiteral("Legt fest, ob Berichte gespeichert werden sollen."));
    auto* showForm = MakeForm();
    showForm->addRow(QStringLiteral("Anzeige:"), showReports_);
    layout->addLayout(showForm);
    layout->addWidget(MakeExplanation(
        QStringLiteral("Legen Sie fest, wann Berichte angezeigt werden sollen."), false));
    // A gap one text line high before the next option.
    layout->addSpacing(showReports_->fontMetrics().height());
    AddExplainedOption(layout, preventErrors_,
                       QStringLiteral("Legt fest, ob Fehlermeldungen während "
                                      "Backups/Synchronisationen unterdrückt werden sollen."));
    layout->addStretch(1);
    return TabPage(layout);
}

QWidget* SettingsPage::BuildTempFolderTab() {
    tempFolder_ = new QLineEdit;
    // Not built with MakeField, so this field keeps QLineEdit's default length limit instead of
    // 30.
    tempFolder_->setObjectName(QStringLiteral("tempFolder"));
    auto* browse = new QToolButton;
    browse->setObjectName(QStringLiteral("tempFolderBrowse"));
    browse->setText(QStringLiteral("…"));
    browse->setToolTip(QStringLiteral("Ordner auswählen"));
    connect(browse, &QToolButton::clicked, this, &SettingsPage::PickTempFolder);

    auto* field = new QHBoxLayout;
    field->addWidget(tempFolder_, 1);
    field->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Temporärer Ordner:"), field);

    auto* layout = new QVBoxLayout;
    layout->addLayout(form);
    layout->addWidget(MakeExplanation(
        QStringLiteral("Bestimmen Sie den Ordner, in dem Quillaverendorix temporäre Dateien "
                       "zwischenspeichern soll."),
        false));
    layout->addStretch(1);
    return TabPage(layout);
}

void SettingsPage::Load() {
    try {
        // If LoadOptions throws, options_ stays as it was. If reading the key throws, options_
        // already holds the new values but the folder is the old one. In both cases the page goes
        // on to show whatever it holds.
        options_ = LoadOptions(store_, options_);
        const auto key = store_.OpenKey(kProductKey);
        // Without the product key the folder is empty, and the field shows it as blank.
        storedTempFolder_ = key ? FromUtf8(key->ReadString("TempPath")) : QString();
    } catch (const std::exception& error) {
        reportError_(this, QStringLiteral("Die Einstellungen konnten nicht gelesen werden:\n%1")
                               .arg(QString::fromLocal8Bit(error.what())));
    }
    ShowOptions();
    // Each Load reopens the page on the first tab.
    tabs_->setCurrentIndex(0);
}

void SettingsPage::ShowOptions() {
    autoStart_->setChecked(options_.AutoStart);
    startInvisible_->setChecked(options_.StartInvisible);
    fetchTasks_->setChecked(options_.FetchTasks);
    checkForUpdates_->setChecked(options_.CheckForUpdates);

    port_->setText(QString::number(options_.FTPPort));
    // A time-out the list does not offer leaves the list as it was.
    const int timeoutIndex = timeout_->findData(options_.FTPTimeout);
    if (timeoutIndex >= 0) {
        timeout_->setCurrentIndex(timeoutIndex);
    }

    useProxy_->setChecked(options_.UseProxy);
    ShowText(proxyServer_, options_.ProxyServer);
    proxyPort_->setText(QString::number(options_.ProxyPort));
    ShowText(proxyUsername_, options_.ProxyUsername);
    ShowText(proxyPassword_, options_.ProxyPassword);
    // Stored types count from 1, so 3 selects index 2, "Open". A value of 0, or any value above
    // the list's count, clears the selection.
    const bool knownType = options_.ProxyType >= 1 && options_.ProxyType <= proxyType_->count();
    proxyType_->setCurrentIndex(knownType ? options_.ProxyType - 1 : -1);

    // Values 0 to 2 select an item. Any other value clears the selection, which
    // OptionsFromControls turns back into -1.
    const bool knownRule =
        options_.ShowReports >= 0 && options_.ShowReports < showReports_->count();
    showReports_->setCurrentIndex(knownRule ? options_.ShowReports : -1);
    saveReports_->setChecked(options_.SaveReports);
    preventErrors_->setChecked(options_.PreventErrors);

    tempFolder_->setText(storedTempFolder_);
}

ProgramOptions SettingsPage::OptionsFromControls() const {
    // Starts from the held options, so any field this page does not show keeps its value.
    ProgramOptions chosen = options_;
    chosen.AutoStart = autoStart_->isChecked();
    chosen.StartInvisible = startInvisible_->isChecked();
    chosen.FetchTasks = fetchTasks_->isChecked();
    chosen.CheckForUpdates = checkForUpdates_->isChecked();
    chosen.FTPPort = PortFromText(port_->text(), kDefaultFtpPort);
    // With no time-out selected, the held value stays.
    if (timeout_->currentIndex() >= 0) {
        chosen.FTPTimeout = timeout_->currentData().toInt();
    }
    chosen.UseProxy = useProxy_->isChecked();
    chosen.ProxyServer = proxyServer_->text().toStdString();
    chosen.ProxyPort = PortFromText(proxyPort_->text(), kDefaultProxyPort);
    chosen.ProxyUsername = proxyUsername_->text().toStdString();
    chosen.ProxyPassword = proxyPassword_->text().toStdString();
    // A cleared selection has index -1 and is stored as ProxyType 0.
    chosen.ProxyType = proxyType_->currentIndex() + 1;
    // The index is -1 when nothing is selected.
    chosen.ShowReports = showReports_->currentIndex();
    chosen.SaveReports = saveReports_->isChecked();
    chosen.PreventErrors = preventErrors_->isChecked();
    return chosen;
}

// An empty field keeps the folder in use (the root folder is no place for temporary files);
// "~" stands for the home folder, and a relative path is taken from there rather than from
// wherever the program happened to be started.
QString SettingsPage::TempFolderFromControl() const {
    QString text = tempFolder_->text().trimmed();
    if (text.isEmpty()) {
        return storedTempFolder_;
    }
    // For example, "~/tmp" becomes the home path plus "/tmp/", "work" becomes the home path plus
    // "/work/", and "/var/tmp" only gains the slash.
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) {
        text = QDir::homePath() + text.mid(1);
    }
    // A name such as "~user" is not expanded. It counts as relative, so it ends up inside the home
    // folder.
    if (QDir::isRelativePath(text)) {
        text = QDir::home().filePath(text);
    }
    return WithTrailingSlash(text);
}

// Returns false after reporting the error, and true only once Commit has run.
bool SettingsPage::StoreOptions(const ProgramOptions& chosen, const QString& tempFolder) {
    try {
        // A throw from either write skips Commit.
        SettingsStore::Transaction transaction(store_);
        SaveOptions(store_, chosen);
        // The folder is empty only when the field is blank and no folder was stored; then TempPath
        // is left untouched.
        if (!tempFolder.isEmpty()) {
            store_.CreateKey(kProductKey).WriteString("TempPath", tempFolder.toStdString());
        }
        transaction.Commit();
        return true;
    } catch (const std::exception& error) {
        reportError_(this, QStringLiteral("Die Einstellungen konnten nicht gespeichert werden:\n%1")
                               .arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
}

void SettingsPage::Cancel() {
    // Load rereads the store, so the controls drop the user's entries and show what is stored.
    Load();
    emit Left();
}

void SettingsPage::Apply() {
    const ProgramOptions chosen = OptionsFromControls();
    const QString tempFolder = TempFolderFromControl();
    if (!StoreOptions(chosen, tempFolder)) {
        return;  // nothing was stored: the page stays open with the user's entries
    }
    // This compares against options_ before it is replaced; options_ still holds the values from
    // the last Load or Apply.
    const bool autoStartChanged = chosen.AutoStart != options_.AutoStart;
    options_ = chosen;
    storedTempFolder_ = tempFolder;
    // The field now shows the resolved folder, so "~/tmp" reads as the full path ending in "/".
    tempFolder_->setText(tempFolder);
    if (!tempFolder.isEmpty()) {
        std::error_code ignored;  // a folder that cannot be created is stored all the same
        std::filesystem::create_directories(tempFolder.toStdString(), ignored);
    }
    // The helper reads "AutoStart" from the store, so it starts only after the value is there.
    if (autoStartChanged) {
        StartLogonHelper(programFolder_, chosen.AutoStart);
    }
    // OptionsApplied comes before Left, so the window receives the new options while the
    // navigation is still locked.
    emit OptionsApplied();
    emit Left();
}

void SettingsPage::PickTempFolder() {
    // The dialog starts at whatever the field holds, even an unresolved "~" path.
    const QString picked = pickFolder_(this, tempFolder_->text());
    if (!picked.isEmpty()) {
        // Only the field changes here; nothing is stored until Apply.
        tempFolder_->setText(WithTrailingSlash(picked));
    }
}

}  // namespace quillav
