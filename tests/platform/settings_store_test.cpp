/*
 * Checks the settings store, a registry-like tree of keys and typed values kept in an SQLite file.
 * It covers case-insensitive names that keep their first-written case, subkey order, values in
 * creation order, read errors that name the value, key and reason, all-or-nothing nested
 * transactions, survival of a returned write, waiting on another connection's lock and a data
 * version that moves only for other connections' commits. Some tests write the file through raw
 * SQLite to act as another program, and several open a second store on the same file.
 */
#include "platform/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SettingsStoreTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    std::filesystem::path file_ = dir_ / "settings.db";
    // Members initialize in declaration order, so the temporary folder exists and file_ is set
    // before store_ opens the file; reordering these members would open a path that is not built
    // yet.
    SettingsStore store_{file_};

    // Puts raw data into the file the way another program could, bypassing the typed writers.
    void RawSql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        // Waits up to 5000 ms while store_ holds the file's lock, instead of failing at once with
        // a busy error.
        sqlite3_busy_timeout(db, 5000);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

TEST_F(SettingsStoreTest, KeyNamesIgnoreCaseAndKeepTheirFirstCase) {
    store_.CreateKey("\\Software\\KELTRA\\Quillaverendorix\\Backups\\Daten");
    store_.CreateKey("\\SOFTWARE\\keltra\\quillaverendorix\\BACKUPS\\daten\\Files");

    auto backups = store_.OpenKey("\\software\\Keltra\\QUILLAVERENDORIX\\backups");
    ASSERT_TRUE(backups);
    EXPECT_THAT(backups->SubkeyNames(), ElementsAre("Daten"));
    auto task = store_.OpenKey("Software\\KELTRA\\Quillaverendorix\\Backups\\DATEN");
    ASSERT_TRUE(task);
    EXPECT_THAT(task->SubkeyNames(), ElementsAre("Files"));
    EXPECT_TRUE(task->HasSubkey("FILES"));
    EXPECT_FALSE(store_.OpenKey("\\Software\\KELTRA\\Quillaverendorix\\Synchronisations"));
}

TEST_F(SettingsStoreTest, SubkeysEnumerateInCaseInsensitiveOrderLikeTheRegistry) {
    auto parent = store_.CreateKey("\\P");
    // After upper-case folding, names compare byte by byte: "10" precedes "9" because '1' < '9';
    // "a b", "a-b", "a.b" and "a1" follow the order space < '-' < '.' < '1'; "A" precedes "a b" as
    // its prefix; "C" follows "b" because 'B' < 'C'.
    for (const char* name : {"b", "_x", "A", "C", "a1", "9", "10", "a b", "a-b", "a.b"}) {
        store_.CreateKey(JoinKeyPath(parent.Path(), name));
    }
    // Upper-case folding puts "_" after the letters, as the registry does.
    EXPECT_THAT(parent.SubkeyNames(),
                ElementsAre("10", "9", "A", "a b", "a-b", "a.b", "a1", "b", "C", "_x"));
}

TEST_F(SettingsStoreTest, ValuesEnumerateInCreationOrderAndKeepPlaceAndCaseOnRewrite) {
    auto key = store_.CreateKey("\\K");
    key.WriteString("Zeta", "1");
    key.WriteInteger("alpha", 2);
    key.WriteBool("Mid", true);
    // Rewriting under another case replaces the data but keeps the value's slot and the
    // first-written spelling "Zeta", as ValueNames shows below.
    key.WriteString("ZETA", "rewritten");
    key.WriteDateTime("Alpha", 3.5);  // a new kind replaces the old one in place

    EXPECT_THAT(key.ValueNames(), ElementsAre("Zeta", "alpha", "Mid"));
    EXPECT_EQ(key.ReadString("zeta"), "rewritten");
    EXPECT_EQ(key.ReadDateTime("ALPHA"), 3.5);
    // A date-time value reports its kind as Binary.
    EXPECT_EQ(key.KindOf("alpha"), ValueKind::Binary);

    // Deleting frees the slot, so the same name written again goes to the end and takes the new
    // spelling.
    key.DeleteValue("zeta");
    key.WriteString("Zeta", "again");
    EXPECT_THAT(key.ValueNames(), ElementsAre("alpha", "Mid", "Zeta"));
}

TEST_F(SettingsStoreTest, ReadRulesOfTheFourKinds) {
    auto key = store_.CreateKey("\\Software\\KELTRA\\Quillaverendorix\\Backups\\T");
    key.WriteString("Text", "Grüße");
    key.WriteInteger("Number", -7);
    key.WriteBool("Flag", false);
    key.WriteDateTime("When", 46000.75);

    EXPECT_EQ(key.ReadString("Text"), "Grüße");
    EXPECT_EQ(key.ReadString("Missing"), "");
    EXPECT_EQ(key.ReadInteger("Number"), -7);
    EXPECT_FALSE(key.ReadBool("Flag"));
    EXPECT_TRUE(key.ReadBool("Number"));  // any nonzero integer is true
    EXPECT_EQ(key.ReadDateTime("When"), 46000.75);

    struct Case {
        const char* value;
        std::function<void()> read;
        const char* why;
    };
    // Each row gives the value name, the read expected to throw and a German fragment of the
    // reason; a missing value throws for every kind except strings, which read as empty.
    const Case failures[] = {
        {"Missing", [&] { key.ReadInteger("Missing"); }, "fehlt"},
        {"Missing", [&] { key.ReadBool("Missing"); }, "fehlt"},
        {"Missing", [&] { key.ReadDateTime("Missing"); }, "fehlt"},
        {"Text", [&] { key.ReadInteger("Text"); }, "keine Ganzzahl"},
        {"Number", [&] { key.ReadString("Number"); }, "keine Zeichenkette"},
        {"Number", [&] { key.ReadDateTime("Number"); }, "kein Datums- und Zeitwert"},
    };
    for (const auto& failure : failures) {
        try {
            failure.read();
            ADD_FAILURE() << "no error for " << failure.value;
        } catch (const StoreError& error) {
            // The message must quote the value name and give the key's full path.
            EXPECT_THAT(error.what(), HasSubstr(std::string("\"") + failure.value + "\""));
            EXPECT_THAT(error.what(),
                        HasSubstr("\\Software\\KELTRA\\Quillaverendorix\\Backups\\T"));
            EXPECT_THAT(error.what(), HasSubstr(failure.why));
        }
    }
}

TEST_F(SettingsStoreTest, DateTimeIsEightLittleEndianBytesAndOtherSizesAreErrors) {
    auto key = store_.CreateKey("\\K");
    key.WriteDateTime("When", 1.0);  // 0x3FF0000000000000
    // Adds rows without the typed writers: a four-byte blob, too short for a date-time, and
    // 4294967296 (2^32). The reads below must reject both with StoreError instead of misreading
    // them.
    RawSql(
        "INSERT INTO key_values (key, name, folded, kind, data) "
        "SELECT id, 'Short', 'SHORT', 3, x'0000F03F' FROM keys WHERE name = 'K';"
        "INSERT INTO key_values (key, name, folded, kind, data) "
        "SELECT id, 'Big', 'BIG', 4, 4294967296 FROM keys WHERE name = 'K';");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT hex(data) FROM key_values WHERE name = 'When'", -1, &stmt,
                       nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // 1.0 is stored with its lowest byte first, so the most significant pair F0 3F comes last.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "000000000000F03F");
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    EXPECT_THROW(key.ReadDateTime("Short"), StoreError);
    EXPECT_THROW(key.ReadInteger("Big"), StoreError);
}

TEST_F(SettingsStoreTest, DeleteKeyRemovesEverythingBelowIt) {
    auto task = store_.CreateKey("\\Software\\KELTRA\\Quillaverendorix\\Backups\\Daten");
    task.WriteString("Create", "/tmp/");
    store_.CreateKey(JoinKeyPath(task.Path(), "Filters\\Include")).WriteString("*.txt", "");
    store_.CreateKey("\\Software\\KELTRA\\Quillaverendorix\\Backups\\Other").WriteInteger("X", 1);

    store_.DeleteKey("\\software\\keltra\\quillaverendorix\\backups\\DATEN");
    // Deleting a key that never existed is not an error.
    store_.DeleteKey("\\Software\\KELTRA\\Quillaverendorix\\Backups\\NeverThere");

    EXPECT_FALSE(store_.KeyExists("\\Software\\KELTRA\\Quillaverendorix\\Backups\\Daten"));
    EXPECT_FALSE(store_.KeyExists("\\Software\\KELTRA\\Quillaverendorix\\Backups\\Daten\\Filters"));
    EXPECT_TRUE(store_.KeyExists("\\Software\\KELTRA\\Quillaverendorix\\Backups\\Other"));
    // The open handle of a deleted key cannot write into nowhere.
    EXPECT_THROW(task.WriteString("Create", "/x/"), StoreError);
}

TEST_F(SettingsStoreTest, TransactionIsAllOrNothing) {
    store_.CreateKey("\\Software\\KELTRA\\Quillaverendorix\\Backups\\Old").WriteInteger("X", 1);
    try {
        SettingsStore::Transaction transaction(store_);
        store_.DeleteKey("\\Software\\KELTRA\\Quillaverendorix\\Backups\\Old");
        store_.CreateKey("\\Software\\KELTRA\\Quillaverendorix\\Backups\\New").WriteInteger("X", 2);
        {
            SettingsStore::Transaction nested(store_);
            store_.CreateKey("\\Software\\KELTRA\\Quillaverendorix\\FTPs\\1");
            nested.Commit();
        }
        // The outer transaction ends through this exception without Commit, so the delete, the new
        // key and even the nested transaction's committed key are all undone.
        throw std::runtime_error("failure half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(store_.KeyExists("\\Software\\KELTRA\\Quillaverendorix\\Backups\\Old"));
    EXPECT_FALSE(store_.KeyExists("\\Software\\KELTRA\\Quillaverendorix\\Backups\\New"));
    EXPECT_FALSE(store_.KeyExists("\\Software\\KELTRA\\Quillaverendorix\\FTPs"));

    {
        SettingsStore::Transaction transaction(store_);
        store_.CreateKey("\\Software\\KELTRA\\Quillaverendorix\\Backups\\New");
        transaction.Commit();
    }
    EXPECT_TRUE(store_.KeyExists("\\Software\\KELTRA\\Quillaverendorix\\Backups\\New"));
}

TEST_F(SettingsStoreTest, AWriteThatReturnedSurvivesAnAbruptEndOfTheProcess) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens its own store and writes. The parent reads only after the child has
        // ended without closing anything, so the value must already be in the file when
        // WriteString returns.
        SettingsStore writer(file_);
        writer.CreateKey("\\K").WriteString("Value", "kept");
        _exit(0);  // no destructors, no close: as if the process died
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));

    SettingsStore reader(file_);
    auto key = reader.OpenKey("\\K");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("Value"), "kept");
}

TEST_F(SettingsStoreTest, AWriterWaitsForAnotherConnectionsTransaction) {
    SettingsStore other(file_);
    // std::optional lets the transaction end at a chosen point: reset destroys it after Commit and
    // before the writer thread is joined. store_'s write inside it holds the file's write lock
    // meanwhile.
    std::optional<SettingsStore::Transaction> held(std::in_place, store_);
    store_.CreateKey("\\First");

    std::thread writer([&] { other.CreateKey("\\Second"); });
    // The pause gives the writer time to run into the held lock; the test passes only if that
    // write waited for the commit instead of failing.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    held->Commit();
    held.reset();
    writer.join();

    EXPECT_TRUE(store_.KeyExists("\\First"));
    EXPECT_TRUE(store_.KeyExists("\\Second"));
}

// The data version tells another process's commits from this connection's own writes and from
// reads, so that the window refreshes only for what it did not write itself.
TEST_F(SettingsStoreTest, TheDataVersionChangesOnlyWithAnotherConnectionsCommits) {
    SettingsStore other(file_);
    const std::int64_t start = store_.DataVersion();
    store_.CreateKey("\\Own").WriteString("Value", "eigen");
    EXPECT_EQ(store_.DataVersion(), start);
    ASSERT_TRUE(other.OpenKey("\\Own"));
    EXPECT_EQ(store_.DataVersion(), start);  // a reader changes nothing

    other.CreateKey("\\Other").WriteInteger("Value", 1);
    const std::int64_t afterOther = store_.DataVersion();
    EXPECT_NE(afterOther, start);
    EXPECT_EQ(store_.DataVersion(), afterOther);  // once seen, it stays until the next commit

    // A separate raw connection's commit counts as another connection's commit, so the version
    // must move again.
    RawSql("INSERT INTO keys (parent, name, folded) VALUES (1, 'Roh', 'roh')");  // any program
    EXPECT_NE(store_.DataVersion(), afterOther);
}

TEST(SettingsStoreFile, IsPrivateAndFollowsQuillavSettings) {
    test::TempDir dir;
    // The sub folder is not created beforehand, so opening the store must create it; the file must
    // then have mode 0600, read and write for its owner only.
    const auto file = dir / "sub" / "store.db";
    test::ScopedEnv env("QUILLAV_SETTINGS", file.string());
    EXPECT_EQ(SettingsStore::DefaultFile(), file);
    SettingsStore store(SettingsStore::DefaultFile());
    store.CreateKey("\\K").WriteString("V", "x");

    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SettingsStoreFile, DefaultsToTheUsersConfigFolder) {
    // QUILLAV_SETTINGS is removed first because, as the test above shows, it overrides the
    // default. XDG_CONFIG_HOME then decides, and when that is unset the path is built under HOME's
    // .config.
    test::ScopedEnv settings("QUILLAV_SETTINGS", std::nullopt);
    test::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(SettingsStore::DefaultFile(), "/cfg/KELTRA/Quillaverendorix/settings.db");
    test::ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    test::ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(SettingsStore::DefaultFile(), "/home/u/.config/KELTRA/Quillaverendorix/settings.db");
}

}  // namespace
}  // namespace quillav
