/*
 * Tests ReadTaskFile, which parses the key=value text of a task file into a TaskFile. The TaskFile
 * holds a SyncTask or a BackupTask plus the schedule time as text, and defaults fill in whatever
 * the text leaves out. Read parses a string with kToday as the current day, so dates that default
 * to today are known in advance. The cases cover both task kinds, comments, section lines,
 * spacing, CR LF endings, spellings of booleans and dates, repeated list keys, schedule defaults,
 * and errors that name the key or the line.
 */
#include "cli/task_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace quillav::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Saturday 12 December 2026, 10:00
const DateTime kToday = EncodeDateTime({2026, 12, 12}, {10, 0});

// kToday is the date ReadTaskFile uses as the default for the yearly date.
TaskFile Read(const std::string& text) {
    std::istringstream in(text);
    return ReadTaskFile(in, kToday);
}

TEST(TaskFile, ReadsASynchronisationWithListsAndSchedule) {
    // Shows what the reader tolerates: a "#" comment, a "[Task]" line, blanks around "=", a CR
    // before the newline, and a lower-case key ("ftppassive"). It accepts "nein", "true" and "ja"
    // as booleans, and collects repeated Include keys into a list.
    const TaskFile file = Read(
        "# Webseite hochladen\n"
        "[Task]\n"
        "Kind = Synchronisation\n"
        "Name=Web Seite\n"
        "FTPHost=127.0.0.1\r\n"
        "FTPUser=anna\n"
        "FTPPass= geheim = mit Gleich \n"
        "ftppassive=nein\n"
        "LocalDir=/home/anna/web\n"
        "FTPDir=/htdocs\n"
        "LocalToFTP=1\n"
        "DeleteFiles=true\n"
        "AutomaticEnabled=ja\n"
        "TypeMulti=4\n"
        "MultiTime=18:30\n"
        "MultiYearly=24.12.2026\n"
        "Include=*.html\n"
        "Include=\\img\\*\n"
        "Exclude=*.tmp\n");
    const auto& task = std::get<SyncTask>(file.task);
    EXPECT_EQ(task.name, "Web Seite");
    // Only the first "=" separates key from value, and both ends of the value are trimmed. So "
    // geheim = mit Gleich " becomes "geheim = mit Gleich".
    EXPECT_EQ(task.connection.password, "geheim = mit Gleich");
    EXPECT_FALSE(task.connection.passive);
    EXPECT_TRUE(task.localToFtp);
    EXPECT_TRUE(task.deleteFiles);
    EXPECT_TRUE(task.schedule.automaticEnabled);
    EXPECT_EQ(task.schedule.typeMulti, 4);
    EXPECT_EQ(task.schedule.multiYearly, EncodeDate(2026, 12, 24));
    // The time is kept as the text given, not converted.
    EXPECT_EQ(file.multiTimeText, "18:30");
    EXPECT_THAT(task.includes, ElementsAre("*.html", "\\img\\*"));
    EXPECT_THAT(task.excludes, ElementsAre("*.tmp"));
}

TEST(TaskFile, ReadsABackupAndKeepsDefaultsForWhatIsMissing) {
    const TaskFile file = Read(
        "Kind=Backup\nName=Daten\nCreate=/srv/sicherung\nInstances=3\nFullBackup=0\n"
        "Files=/web/index.html\nFolders=/web/img/\nFolders=/\nPassword=zip\n"
        "MultiYearly=2027-02-28\n");
    // Dates are read both as dd.mm.yyyy, as in the case above, and as yyyy-mm-dd, as here.
    const auto& task = std::get<BackupTask>(file.task);
    EXPECT_EQ(task.instances, 3);
    EXPECT_FALSE(task.fullBackup);
    EXPECT_THAT(task.files, ElementsAre("/web/index.html"));
    EXPECT_THAT(task.folders, ElementsAre("/web/img/", "/"));
    // Includes default to "*.*" when the file names none, and the time text defaults to "08:00".
    EXPECT_THAT(task.includes, ElementsAre("*.*"));
    EXPECT_EQ(task.archivePassword, "zip");
    EXPECT_EQ(task.schedule.multiYearly, EncodeDate(2027, 2, 28));
    EXPECT_EQ(file.multiTimeText, "08:00");
}

// A task saved without its schedule opens in the assistant as a new one would: Monday to
// Friday, the 1st of the month, yearly on the day it was saved, at 08:00, by hand.
TEST(TaskFile, AnOmittedScheduleTakesTheAssistantsDefaults) {
    // Reads text holding only a kind line, so every schedule field takes its default.
    for (const char* kind : {"Kind=Backup\n", "Kind=Synchronisation\n"}) {
        const TaskFile file = Read(kind);
        const Schedule schedule =
            std::visit([](const auto& task) { return task.schedule; }, file.task);
        EXPECT_FALSE(schedule.automaticEnabled) << kind;
        EXPECT_EQ(schedule.typeMulti, 0) << kind;
        EXPECT_EQ(schedule.multiDay, 0) << kind;
        EXPECT_EQ(schedule.multiDays1, 0) << kind;
        EXPECT_EQ(schedule.multiDays2, 4) << kind;
        EXPECT_EQ(schedule.multiMonthly, 0) << kind;
        EXPECT_EQ(schedule.multiYearly, EncodeDate(2026, 12, 12)) << kind;
        EXPECT_EQ(file.multiTimeText, "08:00") << kind;
    }
    // Values given in the file take precedence over the defaults.
    const TaskFile given = Read("Kind=Synchronisation\nMultiDays2=6\nMultiYearly=01.03.2027\n");
    EXPECT_EQ(std::get<SyncTask>(given.task).schedule.multiDays2, 6);
    EXPECT_EQ(std::get<SyncTask>(given.task).schedule.multiYearly, EncodeDate(2027, 3, 1));
}

TEST(TaskFile, BadInputNamesTheKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"Name=x\n", "\"Kind\""},
        {"Kind=Archiv\n", "\"Kind\""},
        {"Kind=Backup\nLocalDir=/x\n", "\"LocalDir\": unbekannt"},
        {"Kind=Synchronisation\nFiles=/x\n", "\"Files\": unbekannt"},
        {"Kind=Backup\nInstances=10\n", "\"Instances\""},
        {"Kind=Backup\nInstances=3x\n", "\"Instances\""},
        {"Kind=Synchronisation\nSSL=vielleicht\n", "\"SSL\""},
        {"Kind=Synchronisation\nMultiMonthly=32\n", "\"MultiMonthly\""},
        {"Kind=Synchronisation\nMultiYearly=30.02.2026\n", "\"MultiYearly\""},
        {"Kind=Synchronisation\nnur text\n", "Zeile 2"},
    };
    for (const auto& [text, expected] : cases) {
        // Each case must throw TaskFileError; returning normally counts as a failure.
        try {
            Read(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const TaskFileError& error) {
            EXPECT_THAT(error.what(), HasSubstr(expected)) << text;
        }
    }
}

}  // namespace
}  // namespace quillav::cli
