/*
 * Checks the task list rows. FormatTaskListMoment writes a moment with the locale's month name.
 * ReadTaskListRows reads every stored backup and sync task into a row that shows its next and last
 * run as text, backups first and then by name. Missing, manual or impossible values show as
 * "manuell" or "n/a". A value of the wrong type marks its column "unlesbar" and is listed in
 * unreadable, which UnreadableValuesText turns into a message for the user.
 */
#include "scheduling/task_list_rows.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "store/task_store.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

TEST(TaskListMoment, UsesTheLocalesMonthNames) {
    // Seconds are dropped: 09:07:59 shows as 09:07, not rounded up.
    const DateTime moment = EncodeDateTime({2026, 3, 5}, {9, 7, 59});
    const RegionalFormat german("de_DE.UTF-8");
    EXPECT_EQ(FormatTaskListMoment(moment, german), "05. März 2026 , 09:07 Uhr");
    EXPECT_EQ(FormatTaskListMoment(EncodeDateTime({2026, 12, 24}, {23, 59}), german),
              "24. Dezember 2026 , 23:59 Uhr");
    // The "C" locale gives English month names in the same layout.
    const RegionalFormat plain("C");
    EXPECT_EQ(FormatTaskListMoment(moment, plain), "05. March 2026 , 09:07 Uhr");
}

TEST(TaskListRows, ShowNextAndLastRunByTheListsRules) {
    test::TempDir dir;
    SettingsStore settings(dir / "settings.db");
    TaskStore store(settings);
    // Writes raw values straight to the task key, so the next and last run can be set
    // independently of the automatic flag.
    auto write = [&](TaskKind kind, const char* name, bool automatic, DateTime next,
                     std::optional<DateTime> last) {
        SettingsKey key = settings.CreateKey(TaskStore::TaskKeyPath(kind, name));
        key.WriteBool("AutomaticEnabled", automatic);
        key.WriteDateTime("NextExec", next);
        if (last) {
            key.WriteDateTime("LastExec", *last);
        }
    };
    const DateTime next = EncodeDateTime({2026, 12, 14}, {18, 0});
    const DateTime last = EncodeDateTime({2026, 12, 13}, {18, 0, 4});
    write(TaskKind::Sync, "Daten", true, next, last);
    // A manual task shows "manuell" even when a next run is stored.
    write(TaskKind::Backup, "Daten", false, next, std::nullopt);  // a stray "NextExec"
    // A next run of 0 also shows as no next run.
    write(TaskKind::Backup, "alpha", true, 0, std::nullopt);
    // A key with no values still gives a row.
    settings.CreateKey(TaskStore::TaskKeyPath(TaskKind::Backup, "Bare"));

    const RegionalFormat german("de_DE.UTF-8");
    const auto rows = ReadTaskListRows(settings, german).rows;

    // Names sort ignoring case, so "alpha" comes before "Bare". The stored last run of 18:00:04
    // shows as 18:00.
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::tuple<TaskKind, std::string, std::string, std::string>> expected{
        {TaskKind::Backup, "alpha", "manuell", "n/a"},
        {TaskKind::Backup, "Bare", "manuell", "n/a"},
        {TaskKind::Backup, "Daten", "manuell", "n/a"},
        {TaskKind::Sync, "Daten", "14. Dezember 2026 , 18:00 Uhr", "13. Dezember 2026 , 18:00 Uhr"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(std::tie(rows[i].kind, rows[i].name, rows[i].nextRun, rows[i].lastRun),
                  std::tie(std::get<0>(expected[i]), std::get<1>(expected[i]),
                           std::get<2>(expected[i]), std::get<3>(expected[i])));
    }
}

// Whatever eight bytes the store holds: a value that is no moment shows as no date, as if it
// were missing.
TEST(TaskListRows, StoredValuesThatAreNoMomentShowAsNoDate) {
    test::TempDir dir;
    SettingsStore settings(dir / "settings.db");
    // NaN, infinity, both far extremes, and one day past the end of 9999, each stored as a
    // date-time.
    const double broken[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), -1e300, 1e300,
                             EncodeDate(9999, 12, 31) + 1};
    for (std::size_t i = 0; i < std::size(broken); ++i) {
        SettingsKey key =
            settings.CreateKey(TaskStore::TaskKeyPath(TaskKind::Sync, "T" + std::to_string(i)));
        key.WriteBool("AutomaticEnabled", true);
        key.WriteDateTime("NextExec", broken[i]);
        key.WriteDateTime("LastExec", broken[i]);
    }
    const auto rows = ReadTaskListRows(settings, RegionalFormat("de_DE.UTF-8")).rows;
    ASSERT_EQ(rows.size(), std::size(broken));
    for (const auto& row : rows) {
        EXPECT_EQ(row.nextRun, "manuell") << row.name;
        EXPECT_EQ(row.lastRun, "n/a") << row.name;
    }
}

// One value of the wrong kind costs only that value: every task keeps its row, the broken
// columns say "unlesbar", and the values are named for the user.
TEST(TaskListRows, AValueOfTheWrongKindShowsAsUnreadableAndIsNamed) {
    test::TempDir dir;
    SettingsStore settings(dir / "settings.db");
    const DateTime next = EncodeDateTime({2026, 12, 14}, {18, 0});
    const auto task = [&](TaskKind kind, const char* name) {
        SettingsKey key = settings.CreateKey(TaskStore::TaskKeyPath(kind, name));
        key.WriteBool("AutomaticEnabled", true);
        key.WriteDateTime("NextExec", next);
        return key;
    };
    task(TaskKind::Backup, "Alpha");
    // LastExec stored as a string makes only the last-run column unreadable.
    task(TaskKind::Backup, "Gestern").WriteString("LastExec", "gestern");
    task(TaskKind::Backup, "Zeta");
    // An integer NextExec makes the next-run column unreadable.
    task(TaskKind::Sync, "Kaputt").WriteInteger("NextExec", 7);
    // A string AutomaticEnabled also makes the next-run column show "unlesbar".
    task(TaskKind::Sync, "Schalter").WriteString("AutomaticEnabled", "ja");
    task(TaskKind::Sync, "Web");

    const auto reading = ReadTaskListRows(settings, RegionalFormat("de_DE.UTF-8"));

    const std::string shown = "14. Dezember 2026 , 18:00 Uhr";
    const std::vector<std::tuple<std::string, std::string, std::string>> expected{
        {"Alpha", shown, "n/a"},       {"Gestern", shown, "unlesbar"},  {"Zeta", shown, "n/a"},
        {"Kaputt", "unlesbar", "n/a"}, {"Schalter", "unlesbar", "n/a"}, {"Web", shown, "n/a"},
    };
    ASSERT_EQ(reading.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TaskListRow& row = reading.rows[i];
        EXPECT_EQ(std::tie(row.name, row.nextRun, row.lastRun), expected[i]);
    }
    // The three unreadable values are listed in row order. The closing sentence is plural for
    // several values and singular for one, and an empty list gives empty text.
    ASSERT_EQ(reading.unreadable.size(), 3u);
    EXPECT_EQ(UnreadableValuesText(reading.unreadable),
              "Der gespeicherte Wert \"LastExec\" des Backup-Auftrags \"Gestern\" ist unlesbar.\n"
              "Der gespeicherte Wert \"NextExec\" des Synchronisations-Auftrags \"Kaputt\" ist "
              "unlesbar.\n"
              "Der gespeicherte Wert \"AutomaticEnabled\" des Synchronisations-Auftrags "
              "\"Schalter\" ist unlesbar.\n"
              "Bitte löschen Sie diese Aufträge und legen Sie sie neu an.");
    EXPECT_EQ(UnreadableValuesText({reading.unreadable[0]}),
              "Der gespeicherte Wert \"LastExec\" des Backup-Auftrags \"Gestern\" ist unlesbar.\n"
              "Bitte löschen Sie den Auftrag und legen Sie ihn neu an.");
    EXPECT_EQ(UnreadableValuesText({}), "");
}

}  // namespace
}  // namespace quillav
