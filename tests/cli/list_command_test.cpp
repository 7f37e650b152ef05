/*
 * Runs the built command-line program's list command against a settings file that the
 * CliProcessTest fixture prepares for each test, and checks its exit code, standard output and
 * standard error. Tasks are written directly through SettingsStore and TaskStore inside a block
 * that ends before Cli runs, so the stores are gone before the child process opens the same file.
 * The cases cover an empty store, column layout and order, usage errors that exit with 2, a broken
 * store that exits with 1, and one unreadable stored value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "cli/cli_process_test.h"
#include "store/task_store.h"

namespace quillav {
namespace {

using ::testing::HasSubstr;

using CliListTest = test::CliProcessTest;

// A newcomer's first command must say that the list is empty and how to fill it.
TEST_F(CliListTest, EmptyStoreSaysSoAndHowToCreateATask) {
    const auto result = Cli({"list"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.out, HasSubstr("Es sind noch keine Aufträge gespeichert."));
    EXPECT_THAT(result.out, HasSubstr("quillav-cli save DATEI"));
    EXPECT_EQ(result.err, "");
}

TEST_F(CliListTest, ListsBackupsBeforeSynchronisationsInStoreOrder) {
    {
        SettingsStore settings(settings_);
        TaskStore store(settings);
        SyncTask web;
        web.name = "Web";
        web.schedule.automaticEnabled = true;
        web.nextExec = EncodeDateTime({2026, 12, 14}, {18, 0});
        web.lastExec = EncodeDateTime({2026, 3, 1}, {7, 5});
        store.WriteTask(web);
        BackupTask daten;
        daten.name = "Daten";
        store.WriteTask(daten);
        // The same BackupTask object is written again under a new name, so a second backup task
        // exists. The expected output lists "archiv" above "Daten", which plain byte order would
        // not do, because upper case sorts before lower case.
        daten.name = "archiv";
        store.WriteTask(daten);
    }
    const auto result = Cli({"list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Column widths follow the widest entry in each column, here the dated Web row. A task without
    // an automatic schedule shows "manuell" as its next run, and a task never run shows "n/a".
    EXPECT_EQ(result.out,
              "Art              Auftragsname  Nächste Durchführung           Letzte Durchführung\n"
              "Backup           archiv        manuell                        n/a\n"
              "Backup           Daten         manuell                        n/a\n"
              "Synchronisation  Web           14. Dezember 2026 , 18:00 Uhr  01. März 2026 , 07:05 "
              "Uhr\n");
}

TEST_F(CliListTest, UsageErrorsExitWithTwo) {
    // Each argument list is a usage error: no arguments, an unknown command, and list with an
    // extra argument. Every one must exit with 2, point to --help on standard error and print
    // nothing on standard output.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"lst"}, {"list", "x"}}) {
        const auto result = Cli(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_THAT(result.err, HasSubstr("quillav-cli --help"));
        EXPECT_EQ(result.out, "");
    }
    // --help is not an error: it exits with 0 and prints the command overview on standard output.
    const auto help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("Befehle:"));
}

TEST_F(CliListTest, StoreErrorExitsWithOneAndItsMessage) {
    // Replaces the settings file with text that is not a database, so opening the store fails. The
    // program must exit with 1 and name the file's path.
    std::ofstream(settings_) << "this is not a database, but it is long enough to be read as one";
    const auto broken = Cli({"list"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_THAT(broken.err, HasSubstr(settings_.string()));
}

// One unreadable value: every task is listed, the value shows as "unlesbar" and standard error
// names it; the list itself succeeded.
TEST_F(CliListTest, AnUnreadableValueIsNamedAndTheOtherTasksAreListed) {
    {
        SettingsStore settings(settings_);
        TaskStore store(settings);
        BackupTask daten;
        daten.name = "Daten";
        store.WriteTask(daten);
        SyncTask web;
        web.name = "Web";
        store.WriteTask(web);
        // Writes a raw LastExec string under the key path of a backup task "X" that TaskStore
        // never wrote. "X" still appears in the list, and its value cannot be read as a time.
        settings.CreateKey(TaskStore::TaskKeyPath(TaskKind::Backup, "X"))
            .WriteString("LastExec", "gestern");
    }
    const auto result = Cli({"list"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out,
              "Art              Auftragsname  Nächste Durchführung  Letzte Durchführung\n"
              "Backup           Daten         manuell               n/a\n"
              "Backup           X             manuell               unlesbar\n"
              "Synchronisation  Web           manuell               n/a\n");
    // The warning goes to standard error, while the exit code stays 0.
    EXPECT_EQ(result.err,
              "quillav-cli: Der gespeicherte Wert \"LastExec\" des Backup-Auftrags \"X\" ist "
              "unlesbar.\nBitte löschen Sie den Auftrag und legen Sie ihn neu an.\n");
}

}  // namespace
}  // namespace quillav
