// The assistant against real servers: log-in, certificate trust, the remote trees, saving
// both kinds and running them once as quillav-cli does, and the steps' screenshots.
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "assistant/gui/backup_check_tree.h"
#include "assistant/gui/backup_pages.h"
#include "assistant/gui/field_label.h"
#include "assistant/gui/name_field.h"
#include "assistant/gui/path_field.h"
#include "assistant/gui/server_page.h"
#include "assistant/gui/sync_folder_tree.h"
#include "assistant/gui/sync_pages.h"
#include "assistant/task_saving.h"
#include "assistant/gui/user_prompts.h"
#include "assistant_rig.h"
#include "remote/certificate_trust.h"
#include "store/task_store.h"
#include "support/file_tree.h"
#include "support/ftp_test_server.h"
#include "support/run_process.h"
#include "support/served_folder.h"
#include "window/quillav_application.h"

namespace quillav::test {
namespace {

namespace fs = std::filesystem;

// Looks the named fixture server up in the environment and returns a copy. A missing one ends the
// whole test program through qFatal rather than failing a single test, because no test here can
// run without its server.
FtpTestServer Server(const char* name) {
    const auto server = FtpTestServerFromEnv(name);
    if (!server) {
        qFatal("run this suite through ctest, whose fixture starts %s", name);
    }
    return *server;
}

// A folder of the test's own on the server, removed afterwards.
struct ServedFolder {
    // The process id is appended so that two runs of the suite against the same server data folder
    // use different folders; for example base "h-sync" in process 4711 becomes "h-sync-4711".
    ServedFolder(const FtpTestServer& server, const std::string& base)
        : name(base + "-" + std::to_string(::getpid())), path(server.data / name) {
        // Clears leftovers of an earlier run that got the same process id, so each test starts
        // from an empty folder.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Removal goes through RestoreAndRemove, not a bare remove_all; the backup test leaves a
    // subfolder with no permissions at all inside.
    ~ServedFolder() { RestoreAndRemove(path); }
    std::string name;
    fs::path path;
};

// The port goes into the program options and not into the server field, which refuses the
// host:port form (see the port test). The options must be set before Next is pressed.
void FillServerStep(AssistantRig& rig, const FtpTestServer& server, const QString& password) {
    rig.options.FTPPort = server.port;
    ServerPage* page = rig.assistant.ServerStep();
    page->Server()->setCurrentText(QStringLiteral("127.0.0.1"));
    page->User()->setText(QString::fromStdString(server.user));
    page->Password()->setText(password);
}

// The tests read the current step right after this returns, so they rely on each click finishing
// its log-in or tree load before returning.
void PressNext(AssistantRig& rig, int times = 1) {
    for (int i = 0; i < times; ++i) {
        rig.assistant.NextButton()->click();
    }
}

// Tree paths of the backup tree start and end with '/' for folders, such as "/name/part/".
// Expanding an item is what makes its children appear, as the tests check after each Open. A path
// that is not in the tree yet gives null and nothing is expanded.
QTreeWidgetItem* Open(BackupCheckTree* tree, const std::string& path) {
    QTreeWidgetItem* item = tree->FindPath(path);
    if (item != nullptr) {
        item->setExpanded(true);
    }
    return item;
}

// The cast -1 is no valid Qt::CheckState (those are 0 to 2), so a missing item makes the QCOMPARE
// fail with a mismatch instead of dereferencing null.
Qt::CheckState StateOf(BackupCheckTree* tree, const std::string& path) {
    const QTreeWidgetItem* item = tree->FindPath(path);
    return item != nullptr ? item->checkState(0) : static_cast<Qt::CheckState>(-1);
}

// Runs a stored task as quillav-cli does, with the rig's store and private folders.
ProcessResult RunCli(AssistantRig& rig, const std::string& kind, const std::string& name) {
    // A copy, so the rig's own options stay as the assistant uses them; the copy is set to show no
    // reports during the run.
    ProgramOptions options = rig.options;
    options.ShowReports = kShowReportsNever;
    // The child process reads its settings from the store file named by QUILLAV_SETTINGS, not from
    // this process, so the options have to be written there first.
    SaveOptions(rig.store, options);
    // TMPDIR points into the rig's folder, so the child's temporary files stay there as well.
    return RunProcess({QUILLAV_CLI_PATH, "run", kind, name},
                      {{"QUILLAV_SETTINGS", (rig.dir / "settings.db").string()},
                       {"TMPDIR", rig.dir.Path().string()}});
}

// Asks openssl for the SHA-256 fingerprint of the certificate file, independently of the program's
// own code. The output has the form "label=XX:YY:...\n".
std::string Fingerprint(const fs::path& certificate) {
    const ProcessResult result =
        RunProcess({"/usr/bin/openssl", "x509", "-in", certificate.string(), "-noout",
                    "-fingerprint", "-sha256"});
    // Takes what lies between the first '=' and the first newline: from "SHA256
    // Fingerprint=12:34\n" it returns "12:34". Without '=' the result is empty, which the
    // certificate test rejects.
    const auto at = result.out.find('=');
    return at == std::string::npos ? "" : result.out.substr(at + 1, result.out.find('\n') - at - 1);
}

// The certificate's common name, as the question shows it within the subject.
std::string Subject(const fs::path& certificate) {
    // With RFC2253 the subject is printed as one comma-separated line, which makes the common name
    // easy to cut out.
    const ProcessResult result =
        RunProcess({"/usr/bin/openssl", "x509", "-in", certificate.string(), "-noout", "-subject",
                    "-nameopt", "RFC2253"});
    // Cuts from "CN=" up to the next comma or newline: "subject=CN=host,O=Test\n" gives "CN=host".
    // Without "CN=" it returns an empty string.
    const auto at = result.out.find("CN=");
    return at == std::string::npos
               ? ""
               : result.out.substr(at, result.out.find_first_of(",\n", at) - at);
}

// Tab from the local folder field until the folder tree has the focus, and once more past it.
void TabThroughTheTree(AssistantRig& rig) {
    SyncFoldersPage* page = rig.assistant.SyncFoldersStep();
    // Starts from the local folder field, which comes before the tree in the tab order.
    page->Local()->Edit()->setFocus();
    bool reached = false;
    // At most 20 Tab presses, so that a tab order that never reaches the tree ends in a failure
    // and not in an endless loop.
    for (int i = 0; i < 20 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == page->Tree();
    }
    // A failing QVERIFY in a helper returns only from the helper; the failure is still recorded
    // for the test.
    QVERIFY(reached);
    // The extra Tab moves the focus out of the tree again, so the caller sees what both the focus
    // arriving and the focus leaving did to the FTP folder field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    // Mouse events on an item view go to its viewport. visualItemRect is empty for an item that is
    // not shown, which is why the tests expand the parents first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

void ShowActive(QWidget& widget) {
    // Key presses and focus changes only take effect in an active window, so the tests that tab or
    // click call this first.
    widget.show();
    QApplication::setActiveWindow(&widget);
    QVERIFY(QTest::qWaitForWindowActive(&widget));
}

void Shoot(QWidget& widget, const QString& name) {
    // Without the variable nothing is drawn, so these calls cost nothing in normal runs.
    const QByteArray folder = qgetenv("QUILLAV_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        // Processes pending events so that the layout and painting are up to date before the
        // widget is grabbed.
        QCoreApplication::processEvents();
        // Files are named "assistant-<name>.png" in the given folder.
        widget.grab().save(QString::fromUtf8(folder) + "/assistant-" + name + ".png");
    }
}

}  // namespace

class AssistantServerTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before every test function, so the environment is redirected before any rig opens
    // a store or a log.
    void initTestCase() { UsePrivateFolders(folders_.Path()); }

    // The message says why: the server's refusal below it. The three log-ins stay (some servers
    // answer a full connection limit with 530 too).
    void aWrongPasswordIsRefusedWithTheServersWordsThenTheRightOneProceeds() {
        const FtpTestServer server = Server("vsftpd");
        AssistantRig rig;
        rig.assistant.StartNew(TaskKind::Backup);
        // A wrong password; the log-in has to fail on the server's side.
        FillServerStep(rig, server, QStringLiteral("falsch"));
        PressNext(rig);
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::Server);
        // The message has exactly two parts: the fixed headline and the line carrying the server's
        // reply.
        const QStringList lines = rig.Message().split(QLatin1Char('\r'));  // the panel's line break
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Login konnte nicht durchgeführt werden!"));
        // The server's own reply ends the second line; QVERIFY2 prints the line when it does not.
        QVERIFY2(lines[1].endsWith(QStringLiteral(": 530 Login incorrect.")), qPrintable(lines[1]));
        // The typed password must not be echoed in the message.
        QVERIFY(!lines[1].contains(QStringLiteral("falsch")));
        // The rig's clock only counts sleeps, so the pauses between attempts cost no real time
        // here.
        QCOMPARE(rig.clock.Slept(), std::chrono::seconds(10));  // two pauses: three log-ins
        // One beep for the one failed Next, not one per attempt.
        QCOMPARE(rig.prompts.beeps, 1);
        // The server label is marked as failed, while the page stays enabled so the user can
        // correct the entry.
        QVERIFY(rig.assistant.ServerStep()->ServerLabel()->Failed());
        QVERIFY(rig.assistant.ServerStep()->isEnabled());

        // The same session continues with the right password; a successful log-in clears the mark
        // and opens the backup tree.
        rig.assistant.ServerStep()->Password()->setText(QString::fromStdString(server.password));
        PressNext(rig);
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::BackupPick);
        QVERIFY(!rig.assistant.ServerStep()->ServerLabel()->Failed());
        // The backup tree's top item carries the server's host name.
        QCOMPARE(rig.assistant.BackupPickStep()->Tree()->topLevelItem(0)->text(0),
                 QStringLiteral("127.0.0.1"));
    }

    // The port belongs to the program's settings, for every task: the field refuses one and
    // says where it goes, without trying to log in.
    void aPortTypedAfterTheServerIsRefusedWithAHint() {
        const FtpTestServer server = Server("vsftpd");
        AssistantRig rig;
        rig.assistant.StartNew(TaskKind::Sync);
        FillServerStep(rig, server, QString::fromStdString(server.password));
        // The port is typed into the server field, in the host:port form the field refuses.
        const QString port = QString::number(server.port);
        rig.assistant.ServerStep()->Server()->setCurrentText(QStringLiteral("127.0.0.1:") + port);
        PressNext(rig);
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::Server);
        QCOMPARE(rig.Message(), QStringLiteral("Bitte geben Sie den FTP-Server ohne \":%1\" "
                                               "ein.\rDer Port gilt für alle Aufträge und wird "
                                               "unter \"Einstellungen\", \"Verbindung\" "
                                               "festgelegt.")
                                    .arg(port));
        // The refusal beeps like a failed log-in and marks the label too.
        QCOMPARE(rig.prompts.beeps, 1);
        QVERIFY(rig.assistant.ServerStep()->ServerLabel()->Failed());
        QCOMPARE(rig.clock.Slept(), std::chrono::milliseconds(0));  // no log-in was tried

        // Without the port the same entries pass, and the mark is cleared.
        rig.assistant.ServerStep()->Server()->setCurrentText(QStringLiteral("127.0.0.1"));
        PressNext(rig);
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::SyncFolders);
        QVERIFY(!rig.assistant.ServerStep()->ServerLabel()->Failed());
    }

    void abbrechenDuringTheLogInEndsItAndClosesTheAssistant() {
        const FtpTestServer server = Server("vsftpd");
        AssistantRig rig;
        rig.assistant.StartNew(TaskKind::Backup);
        FillServerStep(rig, server, QStringLiteral("falsch"));
        // Clicked while the session waits before its second attempt.
        QTimer::singleShot(0, rig.assistant.CancelButton(), &QPushButton::click);
        PressNext(rig);
        // QTRY_COMPARE polls, since Closed may arrive only after the click has returned.
        QTRY_COMPARE(rig.closed.count(), 1);
        // Cancelling is no failure, so nothing beeps.
        QCOMPARE(rig.prompts.beeps, 0);
        // Less than the 10 seconds that the full run of attempts sleeps in the first test, so the
        // cancel cut the waiting short.
        QVERIFY(rig.clock.Slept() < std::chrono::seconds(10));
        // Closing clears the typed password from the page.
        QVERIFY(rig.assistant.ServerStep()->Password()->text().isEmpty());
        // No operation is left running after the close.
        QVERIFY(!rig.assistant.Busy());
    }

    void aSavedServerFillsTheFieldsWhenPicked() {
        const FtpTestServer server = Server("vsftpd");
        AssistantRig rig;
        // The test later reads an unchecked passive box and method index 2 back from this profile.
        FtpConnection profile{"127.0.0.1", server.user, server.password, false, false, 2, ""};
        TaskStore(rig.store).UpsertProfile(profile);
        rig.assistant.StartNew(TaskKind::Sync);
        QComboBox* field = rig.assistant.ServerStep()->Server();
        // The saved server is offered in the list but not preselected, so the field starts empty.
        QCOMPARE(field->count(), 1);
        QVERIFY(field->currentText().isEmpty());
        field->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt sends only for the user's choice, so
        // the test emits it by hand to reach the code that fills the fields.
        emit field->activated(0);
        QCOMPARE(rig.assistant.ServerStep()->User()->text(), QString::fromStdString(server.user));
        QVERIFY(!rig.assistant.ServerStep()->Passive()->isChecked());
        QCOMPARE(rig.assistant.ServerStep()->Method()->currentIndex(), 2);
        // The port and the passive box are set only after the profile has filled the page, so the
        // fill cannot undo them.
        rig.options.FTPPort = server.port;
        rig.assistant.ServerStep()->Passive()->setChecked(true);
        PressNext(rig);
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::SyncFolders);
    }

    // The scripted server serves one session: the log-in of step 1 works, the connection that
    // would load the first level of the backup tree is refused.
    void aLevelThatCannotBeLoadedShowsTheMessageAndTheTreeStaysUsable() {
        TempDir scratch;
        const fs::path portFile = scratch / "port";
        // A scripted server in Python that records the session and writes its chosen port to a
        // file once it listens.
        QProcess server;
        server.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(QUILLAV_SCRIPTED_FTP_SERVER), QStringLiteral("--record"),
                      QString::fromStdString((scratch / "record").string()),
                      QStringLiteral("--port-file"), QString::fromStdString(portFile.string())});
        // Waits up to 10 seconds for the port file, which shows that the server is ready.
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(portFile), 10000);
        int port = 0;
        std::ifstream(portFile) >> port;
        AssistantRig rig;
        rig.assistant.StartNew(TaskKind::Backup);
        rig.options.FTPPort = port;
        rig.assistant.ServerStep()->Server()->setCurrentText(QStringLiteral("127.0.0.1"));
        rig.assistant.ServerStep()->User()->setText(QStringLiteral("anna"));
        // Credentials that the scripted server accepts.
        rig.assistant.ServerStep()->Password()->setText(QStringLiteral("pw"));
        PressNext(rig);
        // The log-in succeeded, so the assistant moves on although loading the first level fails.
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::BackupPick);
        QCOMPARE(rig.Message(), QStringLiteral("Ordnerstruktur konnte nicht geladen werden!"));
        const QTreeWidgetItem* root = rig.assistant.BackupPickStep()->Tree()->topLevelItem(0);
        // The failed level stays closed, with its single placeholder child kept.
        QVERIFY(!root->isExpanded());
        QCOMPARE(root->childCount(), 1);  // opening it again tries again
        QVERIFY(!rig.assistant.Busy());
        QVERIFY(rig.assistant.BackupPickStep()->isEnabled());
        // The script ends by itself after its one session.
        QVERIFY(server.waitForFinished(10000));
    }

    void anUnknownCertificateIsTrustedOnYesAChangedOneNeverSilently() {
        const FtpTestServer server = Server("vsftpd");
        // The expected fingerprint is taken from the certificate file with openssl, not from the
        // program.
        const std::string expected = Fingerprint(server.certificate);
        QVERIFY(!expected.empty());
        // Trust is stored per host and port, in this "host:port" form.
        const std::string key = "127.0.0.1:" + std::to_string(server.port);
        AssistantRig rig;
        // A second view on the same store, used to read back and change what the assistant stores.
        CertificateTrust trust(rig.store);
        rig.assistant.StartNew(TaskKind::Sync);
        FillServerStep(rig, server, QString::fromStdString(server.password));
        rig.assistant.ServerStep()->Ssl()->setChecked(true);
        // The one queued answer is Yes; any further question would get No.
        rig.prompts.answers = {true};
        PressNext(rig);
        // An unknown certificate leads to exactly one question.
        QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
        const QString question = rig.prompts.questions[0];
        QVERIFY2(question.contains(QString::fromStdString(expected)), qPrintable(question));
        QVERIFY(question.contains(QString::fromStdString(key)));
        // Subject, issuer and validity of the fixture's self-signed certificate.
        const std::string subject = Subject(server.certificate);
        QVERIFY2(question.contains(QStringLiteral("Ausgestellt für: ")) &&
                     question.contains(QStringLiteral("Gültig bis: ")),
                 qPrintable(question));
        QVERIFY2(!subject.empty() && question.contains(QString::fromStdString(subject)),
                 subject.c_str());
        // Yes stored the server's real fingerprint under the key.
        QCOMPARE(trust.TrustedFingerprint(key), std::optional<std::string>(expected));
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::SyncFolders);

        // Trusted now: nothing is asked.
        rig.assistant.StartNew(TaskKind::Sync);
        FillServerStep(rig, server, QString::fromStdString(server.password));
        rig.assistant.ServerStep()->Ssl()->setChecked(true);
        PressNext(rig);
        // The count stays at one: a trusted fingerprint is accepted without a question.
        QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::SyncFolders);

        // A fingerprint of the same length that differs from the server's, stored as trusted so
        // the server now appears to have changed its certificate.
        const std::string other(expected.size(), 'A');
        trust.Trust(key, other);
        rig.assistant.StartNew(TaskKind::Sync);
        FillServerStep(rig, server, QString::fromStdString(server.password));
        rig.assistant.ServerStep()->Ssl()->setChecked(true);
        // This time the answer is No.
        rig.prompts.answers = {false};
        PressNext(rig);
        // The change leads to a second question, which names both the stored and the presented
        // fingerprint.
        QCOMPARE(rig.prompts.questions.size(), std::size_t{2});
        const QString changed = rig.prompts.questions[1];
        QVERIFY2(changed.contains(QStringLiteral("geändert")), qPrintable(changed));
        QVERIFY(changed.contains(QString::fromStdString(other)));
        QVERIFY(changed.contains(QString::fromStdString(expected)));
        // No keeps the old entry unchanged.
        QCOMPARE(trust.TrustedFingerprint(key), std::optional<std::string>(other));
        // Refusing the certificate fails the log-in: the assistant stays on the server step with
        // the log-in message.
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::Server);
        QCOMPARE(rig.Message(), QStringLiteral("Login konnte nicht durchgeführt werden!"));
    }

    void aBackupTaskIsCreatedEditedWithItsPicksAndRun() {
        const FtpTestServer server = Server("vsftpd");
        ServedFolder folder(server, "h-backup");
        // Entries ending in '/' are empty folders.
        MakeTree(folder.path, {"a.txt", "B.txt", "b.txt", "sub/c.txt", "part/x.txt", "part/y.txt",
                               "leer/", "eins/nur.txt"});
        // A link to a.txt, which the tree must leave out.
        fs::create_symlink("a.txt", folder.path / "link.txt");
        MakeTree(folder.path, {"zu/geheim.txt"});
        fs::permissions(folder.path / "zu", fs::perms::none);  // the server may not enter it
        // The folder's path in the tree, with a leading and a trailing '/'.
        const std::string root = "/" + folder.name + "/";
        AssistantRig rig;
        rig.assistant.StartNew(TaskKind::Backup);
        FillServerStep(rig, server, QString::fromStdString(server.password));
        PressNext(rig);
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::BackupPick);
        BackupCheckTree* tree = rig.assistant.BackupPickStep()->Tree();
        QTreeWidgetItem* top = Open(tree, root);
        QVERIFY(top != nullptr);
        QStringList names;
        for (int i = 0; i < top->childCount(); ++i) {
            names << top->child(i)->text(0);
        }
        // Folders first, then files; case kept apart; links left out.
        QCOMPARE(names,
                 (QStringList{"eins", "leer", "part", "sub", "zu", "a.txt", "B.txt", "b.txt"}));
        // An empty folder gets no child, so it shows no expander.
        QCOMPARE(tree->FindPath(root + "leer/")->childCount(), 0);
        QCOMPARE(tree->FindPath(root + "eins/")->childCount(), 1);  // one file is content
        // A folder the server refuses to enter may hold something; opening it shows nothing,
        // says nothing, and the tree goes on working.
        QCOMPARE(tree->FindPath(root + "zu/")->childCount(), 1);
        Open(tree, root + "zu/");
        // After opening, the refused folder has no children, not even the placeholder.
        QCOMPARE(tree->FindPath(root + "zu/")->childCount(), 0);
        QVERIFY(rig.Message().isEmpty());
        // Checking sub/ as a whole and x.txt inside part/ must turn both part/ and every folder
        // above up to "/" into partly checked.
        tree->FindPath(root + "a.txt")->setCheckState(0, Qt::Checked);
        tree->FindPath(root + "sub/")->setCheckState(0, Qt::Checked);
        Open(tree, root + "part/");
        tree->FindPath(root + "part/x.txt")->setCheckState(0, Qt::Checked);
        QCOMPARE(StateOf(tree, root + "part/"), Qt::PartiallyChecked);
        QCOMPARE(StateOf(tree, root), Qt::PartiallyChecked);
        QCOMPARE(StateOf(tree, "/"), Qt::PartiallyChecked);

        // Four Nexts lead from the pick step to the last step.
        PressNext(rig, 4);
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::BackupFinish);
        const fs::path target = rig.dir / "archiv";
        fs::create_directories(target);
        rig.assistant.BackupFinishStep()->Target()->SetText(
            QString::fromStdString(target.string()));
        rig.assistant.BackupFinishStep()->Name()->setText(QStringLiteral("Web"));
        rig.assistant.FinishButton()->click();
        // The Finish click saved the task once.
        QCOMPARE(rig.saved.count(), 1);
        TaskStore tasks(rig.store);
        BackupTask stored = tasks.LoadBackupTask("Web");
        // The checked files are stored one by one, while the fully checked sub/ is stored as a
        // folder; part/, only partly checked, is stored only through its file.
        QCOMPARE(stored.files, (std::vector<std::string>{root + "a.txt", root + "part/x.txt"}));
        QCOMPARE(stored.folders, std::vector<std::string>{root + "sub/"});
        // Saving also stored the connection as a profile under the host name.
        QCOMPARE(tasks.FindProfile("127.0.0.1")->connection.user, server.user);

        const ProcessResult run = RunCli(rig, "backup", "Web");
        QVERIFY2(run.exitCode == 0, (run.out + run.err).c_str());
        // Three generations by default: the newest is Web1.zip.
        const ProcessResult listing =
            RunProcess({"/usr/bin/7z", "l", (target / "Web1.zip").string()});
        QVERIFY2(listing.exitCode == 0, listing.out.c_str());
        // c.txt comes in through the stored folder sub/, while y.txt was never checked and must be
        // missing.
        for (const char* entry : {"a.txt", "c.txt", "x.txt"}) {
            QVERIFY2(listing.out.find(entry) != std::string::npos, entry);
        }
        QVERIFY(listing.out.find("y.txt") == std::string::npos);

        // Editing: the stored picks reappear as their folders open; unopened ones stay.
        rig.assistant.StartEdit(TaskKind::Backup, "Web");
        // The same tree widget is used again after StartEdit, so the earlier pointer still
        // applies.
        PressNext(rig);
        // Before it is opened, the folder already shows the stored picks below it as partly
        // checked.
        QCOMPARE(StateOf(tree, root), Qt::PartiallyChecked);
        Open(tree, root);
        QCOMPARE(StateOf(tree, root + "a.txt"), Qt::Checked);
        QCOMPARE(StateOf(tree, root + "sub/"), Qt::Checked);
        QCOMPARE(StateOf(tree, root + "part/"), Qt::PartiallyChecked);
        QCOMPARE(StateOf(tree, root + "b.txt"), Qt::Unchecked);
        // Back to step 1 and forward again keeps them too.
        rig.assistant.BackButton()->click();
        PressNext(rig);
        Open(tree, root);
        Open(tree, root + "part/");
        QCOMPARE(StateOf(tree, root + "part/x.txt"), Qt::Checked);
        QCOMPARE(StateOf(tree, root + "part/y.txt"), Qt::Unchecked);
        // Unchecking a.txt must drop it from the stored files while the rest stays as it was.
        tree->FindPath(root + "a.txt")->setCheckState(0, Qt::Unchecked);
        rig.assistant.FinishButton()->click();
        QCOMPARE(rig.saved.count(), 2);
        stored = tasks.LoadBackupTask("Web");
        QCOMPARE(stored.files, std::vector<std::string>{root + "part/x.txt"});
        QCOMPARE(stored.folders, std::vector<std::string>{root + "sub/"});
    }

    void aSynchronisationTaskIsCreatedAndRun() {
        const FtpTestServer server = Server("pyftpdlib");
        ServedFolder folder(server, "h-sync");
        MakeTree(folder.path, {"unter/tief/"});
        HandToServer(folder.path, server.data);
        // The local folder lies in the suite's private folder, not on the server.
        const fs::path local = folders_ / "lokal";
        MakeTree(local, {"f1.txt", "d/f2.txt"});
        AssistantRig rig;
        // The mouse clicks below need an active window.
        ShowActive(rig.assistant);
        rig.assistant.StartNew(TaskKind::Sync);
        FillServerStep(rig, server, QString::fromStdString(server.password));
        PressNext(rig);
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::SyncFolders);
        SyncFolderTree* tree = rig.assistant.SyncFoldersStep()->Tree();
        // The top item stands for the server's "/" and starts selected and expanded.
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("[root]"));
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0));  // the field's "/"
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        const QString remote = QStringLiteral("/") + QString::fromStdString(folder.name);
        QTreeWidgetItem* item = tree->FindPath(remote);
        QVERIFY(item != nullptr);
        // Expanding loads the subfolders, so that "unter" can be found below.
        item->setExpanded(true);
        QVERIFY(tree->FindPath(remote + "/unter") != nullptr);
        // Each click on an item writes that item's path into the FTP folder field, and the top
        // item writes "/".
        ClickItem(tree, tree->FindPath(remote + "/unter"));
        QCOMPARE(rig.assistant.SyncFoldersStep()->FtpFolder()->text(), remote + "/unter");
        ClickItem(tree, tree->topLevelItem(0));
        QCOMPARE(rig.assistant.SyncFoldersStep()->FtpFolder()->text(), QStringLiteral("/"));
        ClickItem(tree, item);
        QCOMPARE(rig.assistant.SyncFoldersStep()->FtpFolder()->text(), remote);
        rig.assistant.SyncFoldersStep()->Local()->SetText(QString::fromStdString(local.string()));
        PressNext(rig, 4);
        QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::SyncFinish);
        // The summary names the direction of the task in bold.
        QVERIFY(rig.assistant.SyncFinishStep()->Direction()->text().contains(
            QStringLiteral("<b>UPLOAD</b>")));
        rig.assistant.SyncFinishStep()->Name()->setText(QStringLiteral("Spiegel"));
        rig.assistant.FinishButton()->click();
        QCOMPARE(rig.saved.count(), 1);
        QCOMPARE(TaskStore(rig.store).LoadSyncTask("Spiegel").ftpDir, remote.toStdString());

        const ProcessResult run = RunCli(rig, "sync", "Spiegel");
        QVERIFY2(run.exitCode == 0, (run.out + run.err).c_str());
        // The command-line run uploaded both local files, the subfolder included.
        QVERIFY(fs::exists(folder.path / "f1.txt"));
        QVERIFY(fs::exists(folder.path / "d" / "f2.txt"));
    }

    // Editing a synchronisation task: the tree shows the stored FTP folder, and neither the
    // focus arriving in the tree nor going back to step 1 and forward again changes it (also
    // when the folder is gone from the server); only the user's own pick does.
    void editingKeepsTheStoredFtpFolderUntilTheUserPicksAnother() {
        const FtpTestServer server = Server("vsftpd");
        ServedFolder folder(server, "h-keep");
        MakeTree(folder.path, {"unter/tief/", "andere/"});
        const QString top = QStringLiteral("/") + QString::fromStdString(folder.name);
        // Two rounds: one stored folder that exists on the server, and one whose name is not on
        // it.
        for (const QString& ftpDir : {top + "/unter", top + "-fehlt"}) {
            AssistantRig rig;
            rig.options.FTPPort = server.port;
            SyncTask task;
            task.name = "Web";
            task.localDir = (folders_ / "lokal").string();
            task.ftpDir = ftpDir.toStdString();
            task.connection = {"127.0.0.1", server.user, server.password, true, false, 0, ""};
            // The task is written straight into the store, so that the editing below starts from a
            // known stored task.
            TaskSaveContext context{rig.store, rig.clock, rig.log};
            QVERIFY(SaveTask(context, task, "", [] { return false; }));
            // Tabbing needs an active window.
            ShowActive(rig.assistant);
            rig.assistant.StartEdit(TaskKind::Sync, "Web");
            PressNext(rig);
            QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::SyncFolders);
            SyncFoldersPage* page = rig.assistant.SyncFoldersStep();
            // Only a folder that exists can become the tree's current item.
            const bool onServer = !ftpDir.endsWith(QStringLiteral("-fehlt"));
            if (onServer) {
                QVERIFY(page->Tree()->currentItem() != nullptr);
                QCOMPARE(SyncFolderTree::PathOf(page->Tree()->currentItem()), ftpDir);
                Shoot(rig.assistant, "sync-2-edit");
            }
            TabThroughTheTree(rig);
            // The stored folder survives the focus passing through the tree, even when that folder
            // is missing from the server.
            QCOMPARE(page->FtpFolder()->text(), ftpDir);

            rig.assistant.BackButton()->click();
            PressNext(rig);
            QCOMPARE(rig.assistant.CurrentStep(), TaskAssistant::SyncFolders);
            TabThroughTheTree(rig);
            QCOMPARE(page->FtpFolder()->text(), ftpDir);
            rig.assistant.FinishButton()->click();
            QCOMPARE(rig.saved.count(), 1);
            QCOMPARE(TaskStore(rig.store).LoadSyncTask("Web").ftpDir, ftpDir.toStdString());
            // The missing folder cannot be picked in the tree, so its round ends here.
            if (!onServer) {
                continue;
            }

            // The user's picks: a key that moves the selection, a click.
            rig.assistant.StartEdit(TaskKind::Sync, "Web");
            PressNext(rig);
            page->Tree()->setFocus();
            // "andere" sorts before "unter", so Up moves the selection to it, and that counts as
            // the user's own pick.
            QTest::keyClick(page->Tree(), Qt::Key_Up);
            QCOMPARE(page->FtpFolder()->text(), top + "/andere");
            ClickItem(page->Tree(), page->Tree()->topLevelItem(0));
            QCOMPARE(page->FtpFolder()->text(), QStringLiteral("/"));
            ClickItem(page->Tree(), page->Tree()->FindPath(top));
            QCOMPARE(page->FtpFolder()->text(), top);
        }
    }

    void screenshotsOfEveryStep() {
        // Without a target folder there is nothing to draw into, so the test is skipped.
        if (qEnvironmentVariableIsEmpty("QUILLAV_SCREENSHOT_DIR")) {
            QSKIP("QUILLAV_SCREENSHOT_DIR names no folder");
        }
        // Qt's own button texts appear in German in the shots.
        InstallGermanQtTexts(*qApp);  // as the program shows its questions
        // A question box as the user sees it, drawn instead of waiting for an answer.
        const auto shootQuestion = [](const QString& name) {
            return [name](QWidget* parent, const QString& text) {
                const auto box = MakeQuestionBox(parent, text);
                box->show();
                Shoot(*box, name);
                return false;
            };
        };
        const FtpTestServer server = Server("vsftpd");
        ServedFolder folder(server, "bilder");
        MakeTree(folder.path,
                 {"html/index.html", "html/css/site.css", "daten/kunden.csv", "readme.txt"});
        // The same steps for both kinds of task, each with its own rig and file prefix.
        for (const TaskKind kind : {TaskKind::Backup, TaskKind::Sync}) {
            const QString prefix = kind == TaskKind::Backup ? "backup-" : "sync-";
            AssistantRig rig;
            rig.assistant.show();
            // Waits until the window is on screen, so the grabs show it drawn.
            QVERIFY(QTest::qWaitForWindowExposed(&rig.assistant));
            rig.assistant.StartNew(kind);
            FillServerStep(rig, server, QString::fromStdString(server.password));
            Shoot(rig.assistant, prefix + "1");
            PressNext(rig);
            // Something is picked, so that Next can leave the pick step.
            if (kind == TaskKind::Backup) {
                BackupCheckTree* tree = rig.assistant.BackupPickStep()->Tree();
                Open(tree, "/" + folder.name + "/");
                Open(tree, "/" + folder.name + "/html/");
                tree->FindPath("/" + folder.name + "/html/")->setCheckState(0, Qt::Checked);
            } else {
                SyncFolderTree* tree = rig.assistant.SyncFoldersStep()->Tree();
                QTreeWidgetItem* item = tree->FindPath("/" + QString::fromStdString(folder.name));
                item->setExpanded(true);
                ClickItem(tree, item);
            }
            // Shots of steps 2 to 6, each followed by Next, which ends on the last step.
            for (int step = 2; step <= 6; ++step) {
                Shoot(rig.assistant, prefix + QString::number(step));
                PressNext(rig);
            }
            // A task under the same name is stored first, so Finish has to ask about overwriting
            // it.
            if (kind == TaskKind::Sync) {  // a name that is taken: the overwrite question
                SyncTask taken;
                taken.name = "Bilder";
                TaskStore(rig.store).WriteTask(taken);
                rig.assistant.SyncFinishStep()->Name()->setText("Bilder");
                Prompts().askYesNo = shootQuestion("overwrite");
                rig.assistant.FinishButton()->click();
            }
        }
        // A fresh rig for the failure shots, starting with a wrong password.
        AssistantRig rig;
        rig.assistant.show();
        rig.assistant.StartNew(TaskKind::Backup);
        FillServerStep(rig, server, QStringLiteral("falsch"));
        PressNext(rig);
        Shoot(rig.assistant, "login-failed");
        // A port typed into the field, to show the refusal; the log-in is never tried.
        rig.assistant.ServerStep()->Server()->setCurrentText(QStringLiteral("127.0.0.1:2121"));
        PressNext(rig);
        Shoot(rig.assistant, "port-refused");

        // The fresh store knows no certificate, so the SSL log-in asks, and the box is drawn.
        Prompts().askYesNo = shootQuestion("certificate");
        FillServerStep(rig, server, QString::fromStdString(server.password));
        rig.assistant.ServerStep()->Ssl()->setChecked(true);
        PressNext(rig);
    }

  private:
    TempDir folders_;
};

}  // namespace quillav::test

// Creates the application object the widgets need and runs the private slots one after another.
QTEST_MAIN(quillav::test::AssistantServerTest)
#include "assistant_server_test.moc"
