/*
 * Tests TaskStore, which keeps backup tasks, sync tasks and FTP profiles as keys and values of a
 * SettingsStore. Each task is a key named after the task below its kind's key, with list subkeys
 * such as Files and Filters\Include. Names match without regard to case, passwords are scrambled
 * with a flag beside them, and FTP profiles sit under numbered keys. The tests also cover run
 * times, the archive seal, the name rules, and saves that fail or are refused and so leave nothing
 * changed.
 */
#include "store/task_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/password_scrambler.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The key that holds all backup tasks.
constexpr std::string_view kBackups = "\\Software\\KELTRA\\Quillaverendorix\\Backups";

BackupTask SampleBackup(std::string name) {
    BackupTask task;
    task.name = std::move(name);
    task.create = "/home/u/Sicherungen/";
    task.instances = 3;
    // "geheim€" has a character outside ASCII that Windows-1252 still holds, so the password can
    // be scrambled.
    task.connection = {"ftp.example.org", "anna", "geheim€", true, true, 3, "/home/u/client.pem"};
    task.fullBackup = false;
    task.combineEnabled = true;
    task.combineCount = 2;
    task.archivePassword = "zip-Passwort";
    task.definition = 46000.25;
    task.schedule = {true, 3, 0.75, 1, 0, 4, 31, 46010.0};
    task.nextExec = 46001.75;
    task.files = {"/web/index.html", "/web/a b.txt"};
    task.folders = {"/web/img/", "/"};
    task.includes = {"*.html", "\\img\\*"};
    task.excludes = {"*.tmp"};
    return task;
}

SyncTask SampleSync(std::string name) {
    SyncTask task;
    task.name = std::move(name);
    task.localDir = "/home/u/Web";
    task.ftpDir = "/htdocs";
    task.localToFtp = false;
    // An empty FTP password, stored empty and without a flag.
    task.connection = {"ftp.example.org", "anna", "", false, false, 0, ""};
    task.syncSubfolders = true;
    task.skipEqualDates = false;
    task.deleteFiles = true;
    task.schedule = {false, 0, 0.5, 0, 0, 0, 0, 0};
    return task;
}

class TaskStoreTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    SettingsStore settings_{dir_ / "settings.db"};
    TaskStore store_{settings_};

    SettingsKey Key(std::string_view path) {
        auto key = settings_.OpenKey(path);
        // Throws, so a missing key fails the test with its path instead of dereferencing an empty
        // optional.
        if (!key) {
            throw std::runtime_error("missing key " + std::string(path));
        }
        return *key;
    }
};

TEST_F(TaskStoreTest, BackupTaskRoundTripsWithItsStoredForm) {
    store_.WriteTask(SampleBackup("Daten"));

    // Looked up in another case, the task keeps the case it was saved with.
    const BackupTask loaded = store_.LoadBackupTask("DATEN");
    const BackupTask expected = SampleBackup("Daten");
    EXPECT_EQ(loaded.name, "Daten");
    EXPECT_EQ(loaded.create, expected.create);
    EXPECT_EQ(loaded.connection.password, "geheim€");
    EXPECT_EQ(loaded.connection.sslMethod, 3);
    EXPECT_EQ(loaded.archivePassword, "zip-Passwort");
    EXPECT_EQ(loaded.schedule.multiMonthly, 31);
    EXPECT_EQ(loaded.nextExec, expected.nextExec);
    // The task never ran, so lastExec is empty and LastExec is absent. present matches without
    // regard to case, as "ftppassenc" shows.
    EXPECT_FALSE(loaded.lastExec);
    EXPECT_EQ(loaded.files, expected.files);
    EXPECT_EQ(loaded.folders, expected.folders);
    EXPECT_EQ(loaded.includes, expected.includes);
    EXPECT_EQ(loaded.excludes, expected.excludes);
    EXPECT_FALSE(loaded.present.contains("LastExec"));
    EXPECT_TRUE(loaded.present.contains("ftppassenc"));

    // Values go in the order a save writes them; passwords never in plain text.
    SettingsKey key = Key(JoinKeyPath(kBackups, "Daten"));
    EXPECT_THAT(key.ValueNames(),
                ElementsAre("Create", "Instances", "FTPHost", "FTPUser", "FTPPass", "FTPPassEnc",
                            "FTPPassive", "SSL", "SSLMethod", "SSLCert", "FullBackup",
                            "CombineEnabled", "CombineCount", "CombinedExec", "Password",
                            "Definition", "AutomaticEnabled", "TypeMulti", "MultiTime", "MultiDay",
                            "MultiDays1", "MultiDays2", "MultiMonthly", "MultiYearly", "NextExec"));
    EXPECT_EQ(key.ReadString("FTPPass"), ScramblePassword("geheim€"));
    EXPECT_TRUE(key.ReadBool("FTPPassEnc"));
    EXPECT_EQ(key.ReadString("Password"), ScramblePassword("zip-Passwort"));
    // List items are value names: file entries are integer values, and filter entries are string
    // values.
    EXPECT_EQ(Key(JoinKeyPath(kBackups, "Daten\\Files")).KindOf("/web/index.html"),
              ValueKind::Integer);
    EXPECT_EQ(Key(JoinKeyPath(kBackups, "Daten\\Filters\\Include")).KindOf("*.html"),
              ValueKind::String);
}

TEST_F(TaskStoreTest, EmptyPasswordsAreStoredEmptyWithoutFlag) {
    store_.WriteTask(SampleSync("Web"));
    SettingsKey key = Key("\\Software\\KELTRA\\Quillaverendorix\\Synchronisations\\Web");
    EXPECT_EQ(key.ReadString("FTPPass"), "");
    EXPECT_FALSE(key.ReadBool("FTPPassEnc"));

    BackupTask backup = SampleBackup("NoZipPassword");
    backup.archivePassword.clear();
    store_.WriteTask(backup);
    // An empty archive password is stored as "" and loads as "".
    EXPECT_EQ(Key(JoinKeyPath(kBackups, "NoZipPassword")).ReadString("Password"), "");
    EXPECT_EQ(store_.LoadBackupTask("NoZipPassword").archivePassword, "");
}

TEST_F(TaskStoreTest, PasswordWithoutFlagIsReadAsPlainText) {
    store_.WriteTask(SampleSync("Web"));
    SettingsKey key = Key("\\Software\\KELTRA\\Quillaverendorix\\Synchronisations\\Web");
    // Stores written without the flag keep loading, with the value taken as plain text.
    key.WriteString("FTPPass", "klartext");
    key.DeleteValue("FTPPassEnc");
    EXPECT_EQ(store_.LoadSyncTask("Web").connection.password, "klartext");
}

TEST_F(TaskStoreTest, ListRules) {
    store_.WriteTask(SampleSync("Web"));
    const std::string task = "\\Software\\KELTRA\\Quillaverendorix\\Synchronisations\\Web";

    // Entries that differ only in case are one entry.
    SyncTask twice = SampleSync("Web");
    // The two entries differ only in case, and the first one in the list is the one kept.
    twice.includes = {"*.TXT", "*.txt"};
    store_.WriteTask(twice);
    EXPECT_THAT(store_.LoadSyncTask("Web").includes, ElementsAre("*.TXT"));

    // An existing empty subkey is an empty list.
    twice.includes.clear();
    store_.WriteTask(twice);
    SyncTask loaded = store_.LoadSyncTask("Web");
    EXPECT_THAT(loaded.includes, IsEmpty());
    EXPECT_TRUE(loaded.present.contains("Filters\\Include"));

    // A missing include subkey is "*.*"; a missing exclude subkey is empty.
    settings_.DeleteKey(task + "\\Filters");
    // Removing Filters drops both subkeys, so the defaults apply.
    loaded = store_.LoadSyncTask("Web");
    EXPECT_THAT(loaded.includes, ElementsAre("*.*"));
    EXPECT_THAT(loaded.excludes, IsEmpty());
    EXPECT_FALSE(loaded.present.contains("Filters\\Include"));
}

TEST_F(TaskStoreTest, NamesAreUniquePerKindWithoutRegardToCase) {
    store_.WriteTask(SampleBackup("Daten"));
    store_.WriteTask(SampleSync("Daten"));
    store_.WriteTask(SampleBackup("Alpha"));
    store_.WriteTask(SampleBackup("daten"));  // the same task, first case kept

    // Alpha is listed before Daten although it was written after it, and the sync names form a
    // separate list.
    EXPECT_THAT(store_.ListTasks(TaskKind::Backup), ElementsAre("Alpha", "Daten"));
    EXPECT_THAT(store_.ListTasks(TaskKind::Sync), ElementsAre("Daten"));
    EXPECT_TRUE(store_.TaskExists(TaskKind::Backup, "DATEN"));
    EXPECT_FALSE(store_.TaskExists(TaskKind::Sync, "Alpha"));

    // Deletion matches any case but works only within its own kind.
    store_.DeleteTask(TaskKind::Backup, "dAtEn");
    EXPECT_THAT(store_.ListTasks(TaskKind::Backup), ElementsAre("Alpha"));
    EXPECT_TRUE(store_.TaskExists(TaskKind::Sync, "Daten"));
}

TEST_F(TaskStoreTest, MissingKindKeysListNothing) {
    EXPECT_THAT(store_.ListTasks(TaskKind::Backup), IsEmpty());
    EXPECT_THAT(store_.ListTasks(TaskKind::Sync), IsEmpty());
    EXPECT_THAT(store_.ListProfiles(), IsEmpty());
    // A missing task throws StoreError instead of loading defaults.
    EXPECT_THROW(store_.LoadBackupTask("Nope"), StoreError);
}

TEST_F(TaskStoreTest, InvalidNamesAreRefusedBeforeAnythingIsWritten) {
    // Refused names are the empty name, the key separator "\\", "/", a non-ASCII letter, 31
    // characters and ":"; 30 characters are accepted.
    for (const std::string& name :
         std::vector<std::string>{"", "a\\b", "Daten/x", "Grüße", std::string(31, 'x'), "a:b"}) {
        EXPECT_THROW(store_.WriteTask(SampleBackup(name)), StoreError) << name;
        EXPECT_FALSE(store_.TaskExists(TaskKind::Backup, name));
    }
    // Not even the Backups key was created, so the name check runs before any write.
    EXPECT_FALSE(settings_.KeyExists(kBackups));
    EXPECT_TRUE(IsValidTaskName("Web-Site_2.0 neu"));
    EXPECT_TRUE(IsValidTaskName(std::string(30, 'x')));
}

TEST_F(TaskStoreTest, APasswordThatCannotBeStoredLeavesTheOldTaskUntouched) {
    store_.WriteTask(SampleBackup("Daten"));
    BackupTask changed = SampleBackup("Daten");
    changed.create = "/elsewhere/";
    // 190 characters are one byte over the limit, and "łódź" then holds letters that Windows-1252
    // lacks. Both saves throw, and the task keeps its old folder, so no value of the changed task
    // reaches the store.
    changed.archivePassword = std::string(190, 'x');
    EXPECT_THROW(store_.WriteTask(changed), PasswordNotStorable);
    changed.archivePassword = "ok";
    changed.connection.password = "łódź";
    EXPECT_THROW(store_.WriteTask(changed), PasswordNotStorable);
    EXPECT_EQ(store_.LoadBackupTask("Daten").create, "/home/u/Sicherungen/");
}

TEST_F(TaskStoreTest, ASaveThatFailsHalfWayLeavesNothingWritten) {
    store_.WriteTask(SampleBackup("Old"));
    // The whole save (delete, write, profile) is one transaction; fail it after the writes.
    try {
        // The throw unwinds save. Afterwards Old is still listed and no profile exists, so the
        // delete, the write and the profile insert are undone together.
        SettingsStore::Transaction save(settings_);
        store_.DeleteTask(TaskKind::Backup, "Old");
        store_.WriteTask(SampleBackup("New"));
        store_.UpsertProfile(SampleBackup("New").connection);
        throw std::runtime_error("disk full");
    } catch (const std::runtime_error&) {
    }
    EXPECT_THAT(store_.ListTasks(TaskKind::Backup), ElementsAre("Old"));
    EXPECT_THAT(store_.ListProfiles(), IsEmpty());
}

TEST_F(TaskStoreTest, RunTimes) {
    store_.WriteTask(SampleSync("Web"));
    // The name is given in another case; the arguments are the next run and then the last run, as
    // the loaded values show.
    store_.WriteRunTimes(TaskKind::Sync, "WEB", 46100.5, 46099.25);
    SyncTask loaded = store_.LoadSyncTask("Web");
    EXPECT_EQ(loaded.nextExec, 46100.5);
    EXPECT_EQ(loaded.lastExec, 46099.25);
    EXPECT_THAT(Key("\\Software\\KELTRA\\Quillaverendorix\\Synchronisations\\Web").ValueNames(),
                ::testing::Contains("LastExec"));

    // Zero is stored as it is.
    store_.WriteNextExec(TaskKind::Sync, "Web", 0);
    EXPECT_EQ(store_.LoadSyncTask("Web").nextExec, 0);

    store_.WriteTask(SampleBackup("Daten"));
    store_.SetCombinedExec("Daten", 2);
    EXPECT_EQ(store_.LoadBackupTask("Daten").combinedExec, 2);

    // A task deleted while it ran does not come back as a bare key.
    store_.WriteRunTimes(TaskKind::Sync, "Gone", 1, 1);
    store_.WriteNextExec(TaskKind::Backup, "Gone", 1);
    EXPECT_FALSE(store_.TaskExists(TaskKind::Sync, "Gone"));
    EXPECT_FALSE(store_.TaskExists(TaskKind::Backup, "Gone"));
}

// The archive seal lives beside the task's values: a save keeps it, a deleted task takes it
// along and does not come back as a bare key for it.
TEST_F(TaskStoreTest, ArchiveSeal) {
    store_.WriteTask(SampleBackup("Daten"));
    // A new task has no seal.
    EXPECT_EQ(store_.ArchiveSeal("Daten"), std::nullopt);

    // The seal is set under "DATEN" and read under "Daten"; the next save of the task keeps it.
    store_.SetArchiveSeal("DATEN", "1:100000:ab:cd");
    EXPECT_EQ(store_.ArchiveSeal("Daten"), "1:100000:ab:cd");
    store_.WriteTask(SampleBackup("Daten"));
    EXPECT_EQ(store_.ArchiveSeal("Daten"), "1:100000:ab:cd");
    EXPECT_EQ(store_.ArchiveSeal("Other"), std::nullopt);

    store_.ClearArchiveSeal("Daten");
    EXPECT_EQ(store_.ArchiveSeal("Daten"), std::nullopt);
    store_.ClearArchiveSeal("Daten");

    // a value of another kind is no seal
    Key(std::string(kBackups) + "\\Daten").WriteInteger("ArchiveSeal", 1);
    EXPECT_EQ(store_.ArchiveSeal("Daten"), std::nullopt);

    // Seal calls on a deleted task leave no task key behind.
    store_.DeleteTask(TaskKind::Backup, "Daten");
    store_.SetArchiveSeal("Daten", "1:100000:ab:cd");
    store_.ClearArchiveSeal("Daten");
    EXPECT_FALSE(store_.TaskExists(TaskKind::Backup, "Daten"));
    EXPECT_EQ(store_.ArchiveSeal("Daten"), std::nullopt);
}

TEST_F(TaskStoreTest, UpsertProfileTakesTheLowestFreeNumber) {
    const std::string ftps = "\\Software\\KELTRA\\Quillaverendorix\\FTPs";
    // The first profile gets number "1".
    EXPECT_EQ(store_.UpsertProfile({"first.example", "u", "", true, false, 0, ""}), "1");
    for (const char* number : {"2", "4"}) {
        settings_.CreateKey(ftps + "\\" + number).WriteString("FTPHost", std::string("h") + number);
    }
    settings_.CreateKey(ftps + "\\10");  // without "FTPHost": passed over, still taken
    // Numbers 1, 2 and 4 are taken, so the new profile gets 3; key "10" has no host, but its
    // number is still taken.
    EXPECT_EQ(store_.UpsertProfile({"new.example", "u", "pw", true, false, 0, ""}), "3");
    // The host differs in case, so this is a new profile, and it gets number 5 because 1 to 4 are
    // taken.
    EXPECT_EQ(store_.UpsertProfile({"NEW.example", "u", "", true, false, 0, ""}), "5");
    // Hosts are listed in profile-number order, and "10", which has no host, is left out.
    EXPECT_THAT(store_.ListProfiles(),
                ElementsAre("first.example", "h2", "new.example", "h4", "NEW.example"));
}

TEST_F(TaskStoreTest, UpsertProfileUpdatesTheFirstExactMatchButNotItsHost) {
    store_.UpsertProfile({"ftp.example.org", "old", "pw1", false, false, 0, ""});
    const FtpConnection changed{"ftp.example.org", "new", "pw2", true, true, 1, "/c.pem"};
    // The host matches exactly, so profile 1 is updated in place.
    EXPECT_EQ(store_.UpsertProfile(changed), "1");

    const auto found = store_.FindProfile("ftp.example.org");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->number, "1");
    EXPECT_EQ(found->connection.user, "new");
    EXPECT_EQ(found->connection.password, "pw2");
    EXPECT_TRUE(found->connection.ssl);
    EXPECT_EQ(found->connection.sslCert, "/c.pem");
    // Host lookup is case sensitive.
    EXPECT_FALSE(store_.FindProfile("FTP.example.org"));
    // Profile values are written in this order.
    EXPECT_THAT(Key("\\Software\\KELTRA\\Quillaverendorix\\FTPs\\1").ValueNames(),
                ElementsAre("FTPHost", "FTPUser", "FTPPass", "FTPPassEnc", "FTPPassive", "SSL",
                            "SSLMethod", "SSLCert"));
}

TEST_F(TaskStoreTest, WrongKindOfAValueIsAStoreErrorNamingIt) {
    store_.WriteTask(SampleSync("Web"));
    // A string where a number belongs.
    Key("\\Software\\KELTRA\\Quillaverendorix\\Synchronisations\\Web").WriteString("NextExec", "x");
    try {
        store_.LoadSyncTask("Web");
        FAIL();
    } catch (const StoreError& error) {
        // The message names the value in quotes and gives the task's key path.
        EXPECT_THAT(error.what(), ::testing::HasSubstr("\"NextExec\""));
        EXPECT_THAT(error.what(), ::testing::HasSubstr("Synchronisations\\Web"));
    }
}

}  // namespace
}  // namespace quillav
