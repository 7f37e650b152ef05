/*
 * Builds stores in two temporary folders and draws the main window over each: an empty store for
 * the welcome page, then one with four sample tasks for the task list, the delete question, every
 * settings tab, a menu, the folder dialog, the assistant, a live synchronisation run, the
 * protocol, support and update pages. SaveWindowPictures sets a message box hook that answers
 * every box with Ignore and clears it at the end. Inside SaveWithTasks each new SavePicture result
 * is written before `&& saved`, so a failed picture does not stop the later ones. The run and
 * protocol pictures need an FTP server named in the environment.
 */
#include "screenshot_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "assistant/gui/server_page.h"
#include "assistant/gui/task_assistant.h"
#include "assistant/task_saving.h"
#include "logging/event_log.h"
#include "picture_file.h"
#include "platform/clock.h"
#include "platform/regional_format.h"
#include "platform/settings_store.h"
#include "scheduling/gui/task_list.h"
#include "screenshot_questions.h"
#include "shell/program_options.h"
#include "store/task_store.h"
#include "window/execution_page.h"
#include "window/main_window.h"
#include "window/message_boxes.h"

namespace quillav {
namespace {

// The files the run uploads: large enough that the run lasts while it is drawn (the script
// holds the server to 16 MB/s).
constexpr int kRunFiles = 5;
// 16 << 20 bytes is 16 MiB per file; with five files at the script's rate the run lasts about five
// seconds.
constexpr int kRunFileBytes = 16 << 20;
// Drawn in the middle of a file once the whole run is past a third.
constexpr int kGrabAtTotal = 30;
// Both are percentages: the picture is taken once the total bar reaches 30 and the current file's
// bar lies between 40 and 99.
constexpr int kGrabAtActual = 40;
// Longest wait for the update page's result; after it the page is drawn as it stands.
constexpr int kUpdateCheckWaitMs = 20'000;

struct FtpServer {
    int port = 0;
    std::string user;
    std::string password;
};

// The home the pictures show, as a user would have it (scripts/screenshots.sh gives
// /home/anna); without QUILLAV_SCREENSHOT_HOME a folder below `root` stands in for it.
QString UserHome(const QString& root) {
    const QString home = qEnvironmentVariable("QUILLAV_SCREENSHOT_HOME");
    // An empty or unset variable gives `root` + "/home", e.g. "/tmp/x" becomes "/tmp/x/home".
    return home.isEmpty() ? root + QStringLiteral("/home") : home;
}

std::optional<FtpServer> ServerFromEnvironment() {
    const char* port = std::getenv("QUILLAV_SCREENSHOT_FTP_PORT");
    const char* user = std::getenv("QUILLAV_SCREENSHOT_FTP_USER");
    const char* password = std::getenv("QUILLAV_SCREENSHOT_FTP_PASS");
    // atoi gives 0 for text that is no number, so "abc", "0" or a negative port count as no
    // server, as does any of the three variables missing.
    if (!port || !user || !password || std::atoi(port) <= 0) {
        return std::nullopt;
    }
    return FtpServer{std::atoi(port), user, password};
}

// A store with the working folders below `root`, the temporary one in the user's home, and
// options that keep the window quiet: no update check, reports saved but not opened.
class PictureStore {
  public:
    // `store_` is built from `root_`, which works only because `root_` is declared before
    // `store_`; members are initialised in declaration order.
    PictureStore(const QString& root, int ftpPort)
        : root_(root.toStdString()), store_(root_ + "/settings.db") {
        SettingsKey product = store_.CreateKey(kProductKey);
        product.WriteString("AppDataPath", root_ + "/app/");
        product.WriteString("ReportsPath", root_ + "/reports/");
        // The temporary folder lies in the user's home so the temp tab shows a home path.
        product.WriteString("TempPath", UserHome(root).toStdString() + "/.cache/quillav/");
        ProgramOptions options;
        // The update check is off so the window does not reach the network at start; the update
        // page is still drawn later.
        options.CheckForUpdates = false;
        options.ShowReports = kShowReportsNever;
        options.SaveReports = true;
        // The server's port from the environment, or 21 when there is none.
        options.FTPPort = ftpPort;
        SaveOptions(store_, options);
    }

    SettingsStore& Store() { return store_; }
    const std::string& Root() const { return root_; }

  private:
    std::string root_;
    SettingsStore store_;
};

// typeMulti 0 is the daily rule; WeeklyOn builds on this and switches it to 1 with a day.
Schedule DailyAt(int hour, int minute) {
    Schedule schedule;
    schedule.automaticEnabled = true;
    schedule.typeMulti = 0;
    schedule.multiTime = EncodeTime(hour, minute);
    return schedule;
}

// `weekDay` goes unchanged into multiDay, in the store's own numbering.
Schedule WeeklyOn(int weekDay, int hour, int minute) {
    Schedule schedule = DailyAt(hour, minute);
    schedule.typeMulti = 1;
    schedule.multiDay = weekDay;
    return schedule;
}

FtpConnection Connection(const std::string& host, const std::string& user,
                         const std::string& password) {
    FtpConnection connection;
    connection.host = host;
    connection.user = user;
    connection.password = password;
    return connection;
}

// Two tasks of each kind, saved the way the assistant saves them, each with a last run a day
// (or a week) ago; "Fotos hochladen" uploads `localDir` to the picture server, the backups go
// to `archives`.
void SaveSampleTasks(PictureStore& pictures, const Clock& clock, const std::string& localDir,
                     const std::string& archives, const FtpServer& server) {
    // Declared before the log so it is destroyed after it; the log keeps a reference to it.
    const RegionalFormat format;  // the log keeps a reference to it
    EventLog log(pictures.Root() + "/app/", format, clock);
    TaskSaveContext context{pictures.Store(), clock, log};
    // The same answer is given for all four saves.
    const auto keep = [] { return true; };

    BackupTask website;
    website.name = "Webseite";
    website.create = archives;
    website.connection = Connection("ftp.example.org", "anna", "geheim");
    website.folders = {"/htdocs/"};
    website.schedule = DailyAt(22, 0);
    SaveTask(context, website, "", keep);
    // A copy, so connection and archive folder are shared; only name, folders and schedule change.
    BackupTask database = website;
    database.name = "Datenbank-Export";
    database.folders = {"/export/"};
    database.schedule = WeeklyOn(6, 3, 30);
    SaveTask(context, database, "", keep);

    SyncTask photos;
    photos.name = "Fotos hochladen";
    photos.localDir = localDir + "/";
    photos.ftpDir = "/fotos/";
    // The only task pointing at the local server with the environment's credentials, which is why
    // SaveRun runs it.
    photos.connection = Connection("127.0.0.1", server.user, server.password);
    photos.schedule = DailyAt(18, 15);
    SaveTask(context, photos, "", keep);
    // The copy keeps `localDir` and the upload direction is turned around; the connection goes
    // back to the remote placeholder.
    SyncTask documents = photos;
    documents.name = "Dokumente abgleichen";
    documents.localToFtp = false;
    documents.ftpDir = "/dokumente/";
    documents.connection = Connection("ftp.example.org", "anna", "geheim");
    documents.schedule = WeeklyOn(0, 7, 0);
    SaveTask(context, documents, "", keep);

    // Run times are written after the saves, because the tasks must exist; nextExec is read back
    // and passed unchanged so only the last run moves.
    TaskStore tasks(pictures.Store());
    const DateTime now = clock.Now();
    const auto ranBefore = [&](TaskKind kind, const std::string& name, DateTime next,
                               double daysAgo) {
        // DateTime counts in days, so 1 is a day ago and 7 a week; "Fotos hochladen" gets no last
        // run.
        tasks.WriteRunTimes(kind, name, next, now - daysAgo);
    };
    ranBefore(TaskKind::Backup, website.name, tasks.LoadBackupTask(website.name).nextExec, 1);
    ranBefore(TaskKind::Backup, database.name, tasks.LoadBackupTask(database.name).nextExec, 7);
    ranBefore(TaskKind::Sync, documents.name, tasks.LoadSyncTask(documents.name).nextExec, 6);
}

void WriteRunFiles(const QString& folder) {
    QDir().mkpath(folder);
    // One 16 MiB buffer of 'q' is written to every file.
    const QByteArray content(kRunFileBytes, 'q');
    for (int i = 1; i <= kRunFiles; ++i) {
        // Names run from IMG_4101.jpg to IMG_4105.jpg; a file that cannot be opened is skipped and
        // the run has fewer files.
        QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(4100 + i));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
        }
    }
}

QString PicturePath(const QString& folder, const QString& name, const QString& suffix) {
    // No separator is added: folder "out/", name "update", suffix "-b" give
    // "out/fenster-update-b.png".
    return folder + QStringLiteral("fenster-") + name + suffix + QStringLiteral(".png");
}

bool SaveWelcome(const QString& root, const QString& folder, const QString& suffix) {
    // Port 21 only fills the option, since the empty store has no task to run.
    PictureStore pictures(root, 21);
    MainWindow window(pictures.Store(), DefaultClock());
    window.Start();
    return SavePicture(window, PicturePath(folder, QStringLiteral("willkommen"), suffix));
}

// "Abbrechen", the way the user leaves the settings page (it holds the navigation meanwhile).
void LeaveSettings(MainWindow& window) {
    // Matched by its German text; without such a button nothing happens and the settings page
    // keeps the navigation.
    for (QPushButton* button : window.CurrentPage()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Abbrechen")) {
            button->click();
            return;
        }
    }
}

// The update page's check ends in its result (without a network in a failed check).
void AwaitUpdateCheck(MainWindow& window) {
    // Found by object name; when it is missing the loop below does not run and there is no wait.
    const auto* result = window.CurrentPage()->findChild<QLabel*>(QStringLiteral("RzLabelResult"));
    QDeadlineTimer deadline(kUpdateCheckWaitMs);
    while (result && !result->isVisible() && !deadline.hasExpired()) {
        // Events are processed for at most 50 ms at a time so the page's check keeps running while
        // the label is polled.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

// The assistant in the window: step 1, and with a server step 2 of a synchronisation, its
// tallest step.
bool SaveAssistant(MainWindow& window, const std::optional<FtpServer>& server,
                   const QString& folder, const QString& suffix) {
    window.NewTask(TaskKind::Sync);
    auto* assistant = qobject_cast<TaskAssistant*>(window.CurrentPage());
    // Without the assistant as the current page no picture is taken and false is returned.
    if (!assistant) {
        return false;
    }
    bool saved =
        SavePicture(window, PicturePath(folder, QStringLiteral("assistent-1"), suffix), true);
    if (server) {
        ServerPage* step = assistant->ServerStep();
        step->Server()->setCurrentText(QStringLiteral("127.0.0.1"));
        step->User()->setText(QString::fromStdString(server->user));
        step->Password()->setText(QString::fromStdString(server->password));
        assistant->NextButton()->click();
        // The new result is evaluated first so step 2 is drawn even if step 1 failed.
        saved =
            SavePicture(window, PicturePath(folder, QStringLiteral("assistent-2"), suffix), true) &&
            saved;
    }
    // Cancel closes the assistant before the next pages are opened through the window.
    assistant->CancelButton()->click();
    return saved;
}

// Runs "Fotos hochladen" by hand and draws the window from inside the run, as its bars move.
bool SaveRun(MainWindow& window, const QString& path) {
    bool saved = false;
    bool drawn = false;
    const ExecutionPage& page = *window.Execution();
    // Runs on every value change of any bar; `drawn` limits it to one picture, and the < 100 bound
    // keeps a finished file out of it.
    const auto progressSeen = [&] {
        if (!drawn && page.TotalProgress() >= kGrabAtTotal &&
            page.ActualProgress() >= kGrabAtActual && page.ActualProgress() < 100) {
            drawn = true;
            saved = SavePicture(window, path, true);
        }
    };
    std::vector<QMetaObject::Connection> watching;
    // Every bar on the page is watched; the connections are kept so they can be undone after the
    // run.
    for (QProgressBar* bar : page.findChildren<QProgressBar*>()) {
        watching.push_back(QObject::connect(bar, &QProgressBar::valueChanged, progressSeen));
    }
    window.Tasks()->Select(TaskKind::Sync, "Fotos hochladen");
    // The picture is taken from the valueChanged handlers while this call runs; the connections
    // are removed once it returns, so later bar changes draw nothing.
    window.ExecuteSelectedTask();
    for (const auto& connection : watching) {
        QObject::disconnect(connection);
    }
    if (!drawn) {
        // The thresholds were never met together; `saved` stays false.
        std::fprintf(stderr, "%s: der Lauf kam nicht über %d %%\n", qPrintable(path), kGrabAtTotal);
    }
    return saved;
}

bool SaveWithTasks(const QString& root, const QString& folder, const QString& suffix,
                   const std::optional<FtpServer>& server) {
    PictureStore pictures(root, server ? server->port : 21);
    const QString home = UserHome(root);
    const QString localDir = home + QStringLiteral("/Bilder/Urlaub");
    WriteRunFiles(localDir);
    SaveSampleTasks(pictures, DefaultClock(), localDir.toStdString(),
                    (home + QStringLiteral("/Sicherungen/")).toStdString(),
                    server.value_or(FtpServer{21, "anna", "geheim"}));
    MainWindow window(pictures.Store(), DefaultClock());
    // URLs the window would open are dropped, so nothing leaves the program.
    window.SetUrlOpener([](const QUrl&) {});
    window.Start();
    const auto name = [&](const char* page) {
        return PicturePath(folder, QString::fromLatin1(page), suffix);
    };
    bool saved = SavePicture(window, name("auftraege"), true);
    const auto question = [&](const char* picture) {
        // Question pictures have no "fenster-" prefix, since they show a box rather than the
        // window.
        return folder + QString::fromLatin1(picture) + suffix + QStringLiteral(".png");
    };
    // The delete question concerns the selected task, so a task is selected first.
    window.Tasks()->Select(TaskKind::Backup, "Webseite");
    saved = SaveDeleteQuestion(window, question("frage-loeschen")) && saved;

    window.ShowSettingsPage();
    saved = SaveTabPictures(window, "settingsTabs",
                            {QStringLiteral("fenster-einstellungen-anwendung"),
                             QStringLiteral("fenster-einstellungen-verbindung"),
                             QStringLiteral("fenster-einstellungen-berichte"),
                             QStringLiteral("fenster-einstellungen-temp")},
                            folder, suffix, true) &&
            saved;
    if (auto* proxyPassword = window.findChild<QLineEdit*>(QStringLiteral("proxyPassword"))) {
        proxyPassword->setText(QStringLiteral("geheim"));  // "Abbrechen" below takes it back
        saved = SaveEditMenu(*proxyPassword, question("menue-passwort")) && saved;
    }
    // Opened at the sample home so the dialog lists its folders.
    saved = SaveFolderDialog(window, home, question("dialog-ordner")) && saved;
    // The settings page holds the navigation, so it is left before the assistant is opened.
    LeaveSettings(window);
    saved = SaveAssistant(window, server, folder, suffix) && saved;

    if (server) {
        // The run comes before the protocol page so its pictures show what the run logged.
        saved = SaveRun(window, name("ausfuehrung")) && saved;
        window.ShowProtocolPage();
        saved = SaveTabPictures(window, "protocolTabs",
                                {QStringLiteral("fenster-protokoll-logfile"),
                                 QStringLiteral("fenster-protokoll-berichte")},
                                folder, suffix, true) &&
                saved;
    } else {
        std::fprintf(stderr, "Kein FTP-Server genannt: ohne Ausführung und Protokoll\n");
    }
    window.ShowSupportPage();
    saved = SavePicture(window, name("support"), true) && saved;
    window.ShowUpdatePage();
    AwaitUpdateCheck(window);
    saved = SavePicture(window, name("update"), true) && saved;
    // Hidden before the window is destroyed at return.
    window.hide();
    return saved;
}

}  // namespace

bool SaveWindowPictures(const QString& folder, const QString& suffix) {
    // Boxes a run might raise are answered at once: a picture tool cannot wait for a click.
    SetMessageBoxHook([](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "Meldung: %s\n", qPrintable(text));
        return QMessageBox::Ignore;
    });
    // Two separate folders, both removed when the function returns; the first stays empty for the
    // welcome page.
    QTemporaryDir empty;
    QTemporaryDir filled;
    // `&&` short-circuits: when the welcome picture fails, the pictures with tasks are not taken.
    const bool saved = SaveWelcome(empty.path(), folder, suffix) &&
                       SaveWithTasks(filled.path(), folder, suffix, ServerFromEnvironment());
    // The hook is cleared so later boxes are shown normally again.
    SetMessageBoxHook({});
    return saved;
}

}  // namespace quillav
