// quillav-cli run against a real server: the whole road a user takes from the command line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/run_lock.h"
#include "remote/certificate_trust.h"
#include "shell/program_options.h"
#include "store/task_store.h"
#include "support/ftp_test_server.h"
#include "support/openssl_fingerprint.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Reads the whole file in binary mode, so CR LF line ends stay as the program wrote them.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a temporary folder with a local tree of two files, a settings file holding the
// FTP test server's port, and a remote folder name unique to this process. The child program finds
// its settings, data folder and temporary folder through Environment.
class CliRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The server is taken from the environment. Without it, every test fails here in SetUp.
        const auto server = test::FtpTestServerFromEnv("vsftpd");
        ASSERT_TRUE(server) << "vsftpd fixture missing";
        server_ = *server;
        std::filesystem::create_directories(local_ / "sub");
        std::ofstream(local_ / "a.txt") << "Inhalt A";
        std::ofstream(local_ / "sub" / "b.txt") << "Inhalt B";
        SettingsStore store(settings_);
        ProgramOptions options;
        options.FTPPort = server_.port;
        options.ShowReports = 2;
        options.SaveReports = false;  // every run's report is "report.txt"
        SaveOptions(store, options);
        // Naming the remote folder after the process id gives each test process its own folder on
        // the shared server.
        remoteRoot_ = "/cli-" + std::to_string(::getpid());
    }

    test::ProcessResult Cli(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), QUILLAV_CLI_PATH);
        return test::RunProcess(args, Environment(), input);
    }

    // LANG selects German formatting. XDG_DATA_HOME puts the program's data folder, reports, log
    // and locks below the test folder.
    std::map<std::string, std::optional<std::string>> Environment() const {
        return {{"QUILLAV_SETTINGS", settings_.string()},
                {"XDG_DATA_HOME", (dir_ / "data").string()},
                {"TMPDIR", dir_.Path().string()},
                {"LANG", "de_DE.UTF-8"}};
    }

    // `extra`: further "Key=Value" lines of the task file.
    void SaveTask(const std::string& extra = "LocalToFTP=1\n") {
        const auto file = dir_ / "web.ini";
        std::ofstream(file) << "Kind=Synchronisation\nName=Web\nFTPHost=127.0.0.1\nFTPUser="
                            << server_.user << "\nLocalDir=" << local_.string()
                            << "\nFTPDir=" << remoteRoot_ << "\n"
                            << extra;
        const auto saved = Cli({"save", "--password-stdin", file.string()}, server_.password);
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
    }

    std::filesystem::path AppData() const {
        // The fixed path below XDG_DATA_HOME where the program keeps its reports, log and locks.
        return dir_ / "data" / "KELTRA Software" / "Quillaverendorix";
    }
    std::filesystem::path ReportsFolder() const { return AppData() / "Reports"; }
    std::string Report() const { return ReadAll(ReportsFolder() / "report.txt"); }

    // The one line a run prints without a terminal.
    std::string ClosingLine(const std::string& outcome, const std::string& counts) const {
        // Builds the line the program prints without a terminal, for example "Erfolgreich
        // abgeschlossen: 2 übertragen, ... Bericht: <reports>/report.txt" followed by a newline.
        return outcome + ": " + counts + ". Bericht: " + (ReportsFolder() / "report.txt").string() +
               "\n";
    }

    test::TempDir dir_;
    std::filesystem::path settings_ = dir_ / "settings.db";
    std::filesystem::path local_ = dir_ / "web";
    test::FtpTestServer server_;
    std::string remoteRoot_;
};

TEST_F(CliRunTest, UploadsThenFindsNothingToDoAndStoresRunTimes) {
    SaveTask();
    // Both local files are uploaded, which gives the count "2 übertragen".
    const auto first = Cli({"run", "sync", "Web"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    // without a terminal: no title, no progress, one closing line
    EXPECT_EQ(first.out, ClosingLine("Erfolgreich abgeschlossen",
                                     "2 übertragen, 0 gelöscht, 0 Fehler, 0 nicht gesichert"));
    // remoteRoot_ starts with "/". substr(1) drops it, so the path joins below the server's data
    // folder instead of replacing it.
    EXPECT_EQ(ReadAll(server_.data / remoteRoot_.substr(1) / "sub" / "b.txt"), "Inhalt B");

    // The task name given in lower case still finds the task stored as "Web".
    const auto second = Cli({"run", "sync", "web"});
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    int reports = 0;
    // Every report in the folder must be a synchronisation report, and at least one must exist.
    for (const auto& entry : std::filesystem::directory_iterator(ReportsFolder())) {
        ++reports;
        EXPECT_THAT(ReadAll(entry.path()), HasSubstr("Typ:               Synchronisation"));
    }
    EXPECT_GE(reports, 1);
    SettingsStore store(settings_);
    // The run time of the run is stored back into the task.
    EXPECT_TRUE(TaskStore(store).LoadSyncTask("Web").lastExec);
}

TEST_F(CliRunTest, ExitCodesForUsageMissingTasksAndARunElsewhere) {
    // A missing argument and an unknown task name are usage errors with 2.
    EXPECT_EQ(Cli({"run"}).exitCode, 2);
    EXPECT_EQ(Cli({"run", "sync", "Nope"}).exitCode, 2);
    SaveTask();
    // The test itself holds the run lock for this task, so the program sees a run already in
    // progress and refuses with 3.
    const auto lock = RunLock::TryAcquire(
        dir_ / "data" / "KELTRA Software" / "Quillaverendorix" / "locks", "Synchronisations-Web");
    ASSERT_TRUE(lock);
    const auto refused = Cli({"run", "sync", "Web"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_THAT(refused.err, HasSubstr("bereits"));
}

TEST_F(CliRunTest, LoginFailureExitsWithThree) {
    SaveTask();
    SettingsStore store(settings_);
    TaskStore tasks(store);
    SyncTask task = tasks.LoadSyncTask("Web");
    // Stores a wrong password, so every login attempt fails.
    task.connection.password = "falsch";
    tasks.WriteTask(task);
    // Three attempts with two five-second waits: this test takes its time on purpose.
    const auto result = Cli({"run", "sync", "Web"});
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    // A failed login ends as a cancelled run with all counts at zero.
    EXPECT_EQ(result.out, ClosingLine("Abgebrochen (FTP-Login wiederholt fehlgeschlagen)",
                                      "0 übertragen, 0 gelöscht, 0 Fehler, 0 nicht gesichert"));
}

TEST_F(CliRunTest, InterruptCancelsLikeTheButtonAndWritesTheReport) {
    {
        // A sparse file reads fast but takes a while to send.
        std::ofstream big(local_ / "big.bin", std::ios::binary);
        // Seeking to 2 GiB minus one byte and writing one byte makes a 2 GiB file that uses almost
        // no disk blocks.
        big.seekp((2LL << 30) - 1);
        big.put('\0');
    }
    SaveTask();
    // The upload first goes to this name, with ".quillav" appended. The script waits until it
    // appears on the server before interrupting.
    const std::string temporary =
        (server_.data / remoteRoot_.substr(1) / "big.bin.quillav").string();
    // The shell starts the run in the background and polls for the temporary file up to 2000 times
    // at 10 ms, about 20 seconds in all. It then sends SIGINT and waits, so the program's exit
    // code becomes the shell's.
    const std::string script = std::string(QUILLAV_CLI_PATH) +
                               " run sync Web & pid=$!; "
                               "for i in $(seq 1 2000); do [ -e '" +
                               temporary +
                               "' ] && break; sleep 0.01; done; kill -INT $pid; wait $pid";
    const auto result = test::RunProcess({"/bin/sh", "-c", script}, Environment());
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    std::string report;
    // Keeps the last report that the folder iteration yields.
    for (const auto& entry : std::filesystem::directory_iterator(ReportsFolder())) {
        report = ReadAll(entry.path());
    }
    EXPECT_THAT(report, HasSubstr("Abbruch:           Manueller Benutzerabbruch"));
    EXPECT_THAT(result.out, HasSubstr("Vom Benutzer abgebrochen: "));
    EXPECT_THAT(result.out, Not(HasSubstr("Abbruch angefordert")));  // no terminal
    // The cancelled upload leaves no file under its final name.
    EXPECT_FALSE(std::filesystem::exists(server_.data / remoteRoot_.substr(1) / "big.bin"));
}

// On a terminal (a pseudo-terminal from script(1)): the title first on a line of its own, then
// the progress line redrawn in place, last the closing line.
TEST_F(CliRunTest, OnATerminalTheTitleComesFirstAndTheClosingLineLast) {
    SaveTask();
    // The program path is quoted, so a path with spaces survives the shell that script starts.
    std::string command = "'" + std::string(QUILLAV_CLI_PATH) + "' run sync Web";
    const auto result =
        test::RunProcess({"/usr/bin/script", "-qec", command, "/dev/null"}, Environment());
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::string title =
        "Der Synchronisations-Auftrag \"Web\" wird momentan durchgeführt.\r\n";
    EXPECT_EQ(result.out.substr(0, title.size()), title) << result.out;
    const std::string closing = ClosingLine(
        "Erfolgreich abgeschlossen", "2 übertragen, 0 gelöscht, 0 Fehler, 0 nicht gesichert");
    // The closing line follows "\r" and the erase-to-end-of-line sequence ESC[K, which clear the
    // last progress line. The trailing "\n" of ClosingLine appears as "\r\n" on the terminal.
    const std::string end = "\r\x1b[K" + closing.substr(0, closing.size() - 1) + "\r\n";
    ASSERT_GE(result.out.size(), end.size());
    EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end) << result.out;
}

// The certificate of the fixture is self-signed: the run fails at once with the reason and the
// fingerprint, "trust" shows it and stores the trust only on a "j" or a matching fingerprint,
// and the next run is trusted; a changed certificate says so with both fingerprints.
TEST_F(CliRunTest, AnUntrustedCertificateIsToldAndTrustedThroughTheTrustCommand) {
    // SSL=1 makes the task connect to the fixture over TLS, and the fixture's certificate is
    // self-signed.
    SaveTask("LocalToFTP=1\nSSL=1\n");
    const std::string server = "127.0.0.1:" + std::to_string(server_.port);
    const std::string fingerprint = test::OpensslFingerprint(server_.certificate);
    const std::string reason = "Das Zertifikat des Servers " + server +
                               " ist nicht vertrauenswürdig (selbst signiert). "
                               "SHA-256-Fingerabdruck: " +
                               fingerprint;

    const auto refused = Cli({"run", "sync", "Web"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.out, ClosingLine("Abgebrochen (" + reason + ")",
                                       "0 übertragen, 0 gelöscht, 0 Fehler, 0 nicht gesichert"));
    // The same reason is written to the report and to the log, each with its own label padding and
    // CR LF line ends.
    EXPECT_THAT(Report(), HasSubstr("\r\nAbbruch:           " + reason + "\r\n"));
    EXPECT_THAT(ReadAll(AppData() / "quillav.log"),
                HasSubstr("\r\nGrund:              " + reason + "\r\n"));

    std::string wrong = fingerprint;
    // Changes the first two hex digits so the fingerprint cannot match: "00" becomes "11", and
    // anything else becomes "00".
    wrong.replace(0, 2, wrong.substr(0, 2) == "00" ? "11" : "00");
    // A fingerprint that differs from the certificate the server shows is refused with 1.
    const auto mismatch = Cli({"trust", server, "--fingerprint", wrong});
    EXPECT_EQ(mismatch.exitCode, 1);
    // Answering "n" stores nothing and exits with 1, after the certificate's owner, fingerprint
    // and check result have been shown.
    const auto declined = Cli({"trust", "127.0.0.1"}, "n\n");  // the port of the options
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_THAT(declined.out, HasSubstr("Inhaber:     CN=127.0.0.1"));
    EXPECT_THAT(declined.out, HasSubstr("SHA-256:     " + fingerprint));
    EXPECT_THAT(declined.out, HasSubstr("Prüfung:     selbst signiert"));
    EXPECT_THAT(declined.out, HasSubstr("Nichts gespeichert."));
    // After both refusals, the trust list is still empty.
    EXPECT_THAT(Cli({"trust", "--list"}).out, HasSubstr("keinem Server-Zertifikat"));

    // Answering "j" on standard input accepts the certificate. The list then shows server and
    // fingerprint separated by two spaces.
    const auto accepted = Cli({"trust", server}, "j\n");
    EXPECT_EQ(accepted.exitCode, 0) << accepted.out << accepted.err;
    EXPECT_THAT(Cli({"trust", "--list"}).out, HasSubstr(server + "  " + fingerprint));
    const auto trusted = Cli({"run", "sync", "Web"});
    EXPECT_EQ(trusted.exitCode, 0) << trusted.out << trusted.err;

    {
        // Stores a different fingerprint for the server directly, so the next run sees the
        // certificate as changed.
        SettingsStore store(settings_);
        CertificateTrust(store).Trust(server, wrong);
    }
    const auto changed = Cli({"run", "sync", "Web"});
    EXPECT_EQ(changed.exitCode, 3);
    // The reason for a changed certificate names both the trusted fingerprint and the current one.
    EXPECT_THAT(Report(),
                HasSubstr("Abbruch:           Das Zertifikat des Servers " + server +
                          " hat sich geändert, seit ihm vertraut wurde (selbst "
                          "signiert). Vertrauter SHA-256-Fingerabdruck: " +
                          wrong + ", jetziger SHA-256-Fingerabdruck: " + fingerprint + "\r\n"));

    // a script's way: the fingerprint given, in lower case without colons
    std::string plain;
    // Drops the colons and lowers the case, so "AB:CD:..." becomes "abcd...". The trust command
    // must still match this form.
    for (const char c : fingerprint) {
        if (c != ':') {
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    EXPECT_EQ(Cli({"trust", server, "--fingerprint", plain}).exitCode, 0);
    EXPECT_EQ(Cli({"run", "sync", "Web"}).exitCode, 0);

    // The first removal succeeds. The second finds nothing and exits with 1, and the next run is
    // untrusted again.
    EXPECT_EQ(Cli({"trust", "--remove", server}).exitCode, 0);
    EXPECT_EQ(Cli({"trust", "--remove", server}).exitCode, 1);
    EXPECT_EQ(Cli({"run", "sync", "Web"}).exitCode, 3);
    // Each of these is a usage error with 2: no host, --list with a host, a malformed fingerprint,
    // port 0, and --remove without a host.
    for (const auto& bad :
         std::vector<std::vector<std::string>>{{"trust"},
                                               {"trust", "--list", server},
                                               {"trust", server, "--fingerprint", "xy"},
                                               {"trust", "127.0.0.1:0"},
                                               {"trust", "--remove"}}) {
        EXPECT_EQ(Cli(bad).exitCode, 2) << bad.back();
    }
}

// A remote name is outside input: a carriage return or an escape character in it shows escaped
// in the report and never starts a forged line. pyftpdlib lists such names as they are.
TEST_F(CliRunTest, ControlCharactersOfARemoteNameShowEscapedInTheReport) {
    // Switches to the pyftpdlib server. The task file names no port, so that server's port is
    // stored in the options.
    const auto pyftpdlib = test::FtpTestServerFromEnv("pyftpdlib");
    ASSERT_TRUE(pyftpdlib) << "pyftpdlib fixture missing";
    server_ = *pyftpdlib;
    {
        SettingsStore store(settings_);
        ProgramOptions options = LoadOptions(store);
        options.FTPPort = server_.port;
        SaveOptions(store, options);
    }
    const auto remote = server_.data / remoteRoot_.substr(1);
    std::filesystem::create_directories(remote);
    // The remote file name holds a carriage return, then text shaped like a report line, then the
    // ESC[2J screen-clearing sequence.
    std::ofstream(remote / "a\rAbbruch:           gefälscht\x1B[2J.txt") << "x";
    // LocalToFTP=0 makes the run download, so the program meets this name in the server's listing.
    SaveTask("LocalToFTP=0\n");

    // No command may hold a line break: the name is passed over, said once, escaped.
    const auto result = Cli({"run", "sync", "Web"});
    // The name counts as one error and one file not backed up, which gives exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_EQ(result.out, ClosingLine("Mit Fehlern abgeschlossen",
                                      "0 übertragen, 0 gelöscht, 1 Fehler, 1 nicht gesichert"));
    const std::string report = Report();
    // Control bytes are shown as \x0D and \x1B, with two upper-case hex digits.
    const std::string shown = remoteRoot_ + "/a\\x0DAbbruch:           gefälscht\\x1B[2J.txt";
    EXPECT_THAT(report, HasSubstr("Fehler:            Ungültiger Dateiname \"" + shown +
                                  "\" wird übersprungen\r\n"));
    EXPECT_THAT(report, HasSubstr("\r\nNicht gesichert:   " + shown + "\r\n"));
    // No raw carriage return before "Abbruch:" and no raw ESC byte reaches the report.
    EXPECT_EQ(report.find("\rAbbruch:"), std::string::npos);
    EXPECT_EQ(report.find('\x1B'), std::string::npos);
    // Removes the remote folder so the odd name does not remain on the shared server.
    std::filesystem::remove_all(remote);
}

}  // namespace
}  // namespace quillav
