// What a backup run must never lose or mangle, against real servers: the only archive when
// nothing could be saved, the old archive of an update that cannot go on, names that are not
// UTF-8 or hold a NUL, and the rights that unpacked files get.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backup/aes_key_pool.h"
#include "backup/archive_seal.h"
#include "backup/rekeyed_entry_source.h"
#include "backup_rig.h"

namespace quillav::test {
namespace {

using ::testing::HasSubstr;

const char* const kNewBackupLine =
    "Fehler:            Backup konnte nicht aktualisiert werden, neues Backup erstellt";

class BackupIntegrityTest : public BackupServerTest {
  protected:
    // 7z and unzip print names in the locale's encoding: a UTF-8 one whatever the caller has.
    static ProcessResult Listing(const std::vector<std::string>& argv) {
        return RunProcess(argv, {{"LC_ALL", "C.UTF-8"}, {"LANG", "C.UTF-8"}});
    }
};

// Every download refused: the folder entries alone make no backup. The run takes no archive's
// place, rotates no generation and ends as aborted.
TEST_P(BackupIntegrityTest, ARunThatSavedNoFileLeavesEveryArchiveAlone) {
    PutOnServer("a.txt", "a", Moment(12, 8, 0));
    PutOnServer("sub/b.txt", "b", Moment(12, 8, 0));
    BackupTask task = Task();
    task.instances = 2;
    rig_->Save(task);
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);
    const std::string previous = ReadText(Archive("Web1.zip"));
    fs::permissions(served_ / "a.txt", fs::perms::none);
    fs::permissions(served_ / "sub/b.txt", fs::perms::none);

    EXPECT_EQ(rig_->Run(), RunOutcome::Aborted);

    EXPECT_EQ(Report(), ExpectedReport("nothing_saved.txt"));
    EXPECT_EQ(TargetFolder(), Lines{"Web1.zip"});
    EXPECT_EQ(ReadText(Archive("Web1.zip")), previous);
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});
    EXPECT_THAT(ReadText(rig_->eventLog.FilePath()),
                HasSubstr("Grund:              Backup wäre leer und wurde nicht geschrieben"));
}

// How the archive of an update task is spoilt before the update run.
struct StaleArchiveCase {
    const char* title;
    std::string passwordBefore;  // of the run that made the archive
    std::string passwordAfter;
    bool damage;
    bool notAZip;
    Lines errors;  // the run's "Fehler:" lines before the new-backup line
};

// An update that cannot build on its archive makes a new full one and keeps the old one under
// a name of its own, byte for byte; the next run updates the new archive as usual. The check
// names the first problem it meets.
TEST_P(BackupIntegrityTest, AnUnusableArchiveGivesANewFullBackupAndIsKept) {
    const std::vector<StaleArchiveCase> cases = {
        {"damaged entry",
         "",
         "",
         true,
         false,
         {"Fehler:            Prüfsumme von \"{folder}/random.bin\" nicht korrekt"}},
        {"password changed",
         "alt-1",
         "neu-2",
         false,
         false,
         {"Fehler:            Prüfung von \"{folder}/a.txt\" fehlgeschlagen: Falsches Kennwort "
          "(libzip-Fehler 27)"}},
        {"password set since",
         "",
         "neu-2",
         false,
         false,
         {"Fehler:            Datei \"{folder}/a.txt\" ist nicht verschlüsselt"}},
        {"not a ZIP", "", "", false, true, {}},
    };
    PutOnServer("a.txt", "a", Moment(12, 8, 0));
    PutOnServer("random.bin", RandomBytes(40000, 10), Moment(12, 8, 0));
    for (const StaleArchiveCase& test : cases) {
        SCOPED_TRACE(test.title);
        fs::remove_all(target_);
        BackupTask task = Task();
        task.fullBackup = false;
        task.archivePassword = test.passwordBefore;
        rig_->Save(task);
        ASSERT_EQ(rig_->Run(), RunOutcome::Success);
        std::string old = ReadText(Archive("Web.zip"));
        if (test.damage) {
            old[20000] = static_cast<char>(old[20000] ^ 0x55);
        }
        if (test.notAZip) {
            old = "no archive at all";
        }
        WriteText(Archive("Web.zip"), old);
        task.archivePassword = test.passwordAfter;
        rig_->Save(task);

        EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);

        Lines errors = test.errors;
        errors.push_back(kNewBackupLine);
        EXPECT_EQ(Only(Report(), "Fehler:"), errors);
        EXPECT_EQ(Only(Report(), "Gesichert:").size(), 2u) << "a full run saves every file";
        EXPECT_EQ(TargetFolder(), (Lines{"Web (alt).zip", "Web.zip"}));
        EXPECT_EQ(ReadText(Archive("Web (alt).zip")), old);
        EXPECT_EQ(Contents(Archive("Web.zip"), test.passwordAfter),
                  (Lines{"{folder}/a.txt=a", "{folder}/random.bin=" + RandomBytes(40000, 10)}));
        EXPECT_EQ(SevenZip({"t", "-p" + test.passwordAfter, Archive("Web.zip")}).exitCode, 0);

        PutOnServer("new.txt", "new", Moment(12, 9, 0));
        EXPECT_EQ(rig_->Run(), RunOutcome::Success) << "the next update builds on the new archive";
        EXPECT_EQ(Only(Report(), "Gesichert:"), Lines{"Gesichert:         {folder}/new.txt"});
        EXPECT_EQ(ReadText(Archive("Web (alt).zip")), old);
        RemoveFromServer("new.txt");
    }
}

// With generations the old archive simply becomes the previous generation; a second spoilt
// archive of a task without generations is kept beside the first one.
TEST_P(BackupIntegrityTest, KeptArchivesAreNeverReplaced) {
    PutOnServer("a.txt", "a", Moment(12, 8, 0));
    BackupTask task = Task();
    task.fullBackup = false;
    task.combineEnabled = true;
    task.combineCount = 5;
    task.instances = 3;
    rig_->Save(task);
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);
    WriteText(Archive("Web1.zip"), "spoilt");

    EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);

    EXPECT_EQ(TargetFolder(), (Lines{"Web1.zip", "Web2.zip"}));
    EXPECT_EQ(ReadText(Archive("Web2.zip")), "spoilt");
    EXPECT_EQ(Contents(Archive("Web1.zip")), Lines{"{folder}/a.txt=a"});
    EXPECT_EQ(rig_->CombinedExec(), 0);

    fs::remove_all(target_);
    task.combineEnabled = false;
    rig_->Save(task);
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);
    for (const std::string spoilt : {"first", "second"}) {
        WriteText(Archive("Web.zip"), spoilt);
        EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);
        EXPECT_EQ(Only(Report(), "Hinweis:"), Lines{});
    }
    EXPECT_EQ(TargetFolder(), (Lines{"Web (alt 2).zip", "Web (alt).zip", "Web.zip"}));
    EXPECT_EQ(ReadText(Archive("Web (alt).zip")), "first");
    EXPECT_EQ(ReadText(Archive("Web (alt 2).zip")), "second");
}

// Archives kept by failed updates do not pile up: the two newest stay, and the report names
// each one that goes, also all those an earlier version left.
TEST_P(BackupIntegrityTest, OnlyTheTwoNewestKeptArchivesStay) {
    PutOnServer("a.txt", "a", Moment(12, 8, 0));
    BackupTask task = Task();
    task.fullBackup = false;
    rig_->Save(task);
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);
    for (const std::string spoilt : {"first", "second", "third"}) {
        WriteText(Archive("Web.zip"), spoilt);
        EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);
    }

    EXPECT_EQ(TargetFolder(), (Lines{"Web (alt 2).zip", "Web (alt 3).zip", "Web.zip"}));
    EXPECT_EQ(ReadText(Archive("Web (alt 2).zip")), "second");
    EXPECT_EQ(ReadText(Archive("Web (alt 3).zip")), "third");
    const Lines report = Report();
    EXPECT_EQ(Only(report, "Hinweis:"),
              Lines{"Hinweis:           Aufbewahrtes altes Backup \"{target}/Web (alt).zip\" "
                    "gelöscht (nur die beiden neuesten bleiben)"});
    EXPECT_EQ(Only(report, "Fehler:"), Lines{kNewBackupLine});

    for (int number = 4; number <= 8; ++number) {
        WriteText(Archive("Web (alt " + std::to_string(number) + ").zip"), "left");
    }
    WriteText(Archive("Web.zip"), "fourth");
    EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);
    EXPECT_EQ(TargetFolder(), (Lines{"Web (alt 8).zip", "Web (alt 9).zip", "Web.zip"}));
    EXPECT_EQ(ReadText(Archive("Web (alt 9).zip")), "fourth");
    EXPECT_EQ(Only(Report(), "Hinweis:").size(), 6u);
    EXPECT_EQ(Contents(Archive("Web.zip")), Lines{"{folder}/a.txt=a"});
}

// Earlier versions keyed the archive with the Windows-1252 bytes of the password (and sealed it
// with them). Such an archive as they left it: every entry given keys from those bytes.
void KeyLikeAnEarlierVersion(const std::string& archive, const std::string& password,
                             const std::string& legacyBytes) {
    AesKeyPool present(password);
    AesKeyPool legacy(legacyBytes);
    ZipArchive zip(archive, ZipArchive::Mode::Update);
    const auto original = std::make_shared<ZipArchive>(archive, ZipArchive::Mode::Read);
    for (std::uint64_t index = 0; index < zip.Slots(); ++index) {
        if (zip.Info(index).encryption != 0) {
            zip.ReplaceStoredData(index,
                                  CreateRekeyedEntrySource(original, index, present, legacy));
        }
    }
    zip.Close();
}

// An update builds on such an archive: the check opens it with the old bytes, the run gives
// every entry it keeps keys from the password as typed, and from then on 7z and libzip open the
// whole archive with it, and the next update trusts its fresh seal.
TEST_P(BackupIntegrityTest, AnArchiveOfAnEarlierVersionOpensWithThePasswordAsTypedAfterAnUpdate) {
    const std::string password = "Kennwort-äß";
    const std::string legacyBytes = "Kennwort-\xE4\xDF";
    PutOnServer("a.txt", "a", Moment(12, 8, 0));
    PutOnServer("b.txt", "b", Moment(12, 8, 0));
    PutOnServer("sub/random.bin", RandomBytes(40000, 11), Moment(12, 8, 0));
    BackupTask task = Task();
    task.fullBackup = false;
    task.archivePassword = password;
    rig_->Save(task);
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);
    KeyLikeAnEarlierVersion(Archive("Web.zip"), password, legacyBytes);
    TaskStore(rig_->settings)
        .SetArchiveSeal("Web", *MakeArchiveSeal(Archive("Web.zip"), legacyBytes, nullptr));
    ASSERT_NE(SevenZip({"t", "-p" + password, Archive("Web.zip")}).exitCode, 0);
    PutOnServer("b.txt", "b2", Moment(12, 9, 0));

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    const Lines report = Report();
    EXPECT_EQ(Only(report, "Fehler:"), Lines{});
    EXPECT_EQ(Only(report, "Gesichert:"), Lines{"Gesichert:         {folder}/b.txt"});
    EXPECT_EQ(Only(report, "Hinweis:"),
              Lines{"Hinweis:           2 ältere Einträge neu verschlüsselt, damit auch andere "
                    "ZIP-Programme sie mit dem Kennwort öffnen"});
    EXPECT_EQ(Contents(Archive("Web.zip"), password),
              (Lines{"{folder}/a.txt=a", "{folder}/sub/random.bin=" + RandomBytes(40000, 11),
                     "{folder}/sub/", "{folder}/b.txt=b2"}));
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        EXPECT_EQ(RunProcess({"/usr/bin/7z", "t", "-p" + password, Archive("Web.zip")},
                             {{"LC_ALL", locale}, {"LANG", locale}})
                      .exitCode,
                  0)
            << locale;
    }
    const auto seal = TaskStore(rig_->settings).ArchiveSeal("Web");
    ASSERT_TRUE(seal);
    EXPECT_EQ(ArchiveSealMatches(Archive("Web.zip"), password, *seal, nullptr), SealMatch::Matches);

    const std::string updated = ReadText(Archive("Web.zip"));
    EXPECT_EQ(rig_->Run(), RunOutcome::Success);
    EXPECT_EQ(Only(Report(), "Hinweis:"), Lines{});
    EXPECT_EQ(ReadText(Archive("Web.zip")), updated) << "nothing to change, nothing written";
}

// pyftpdlib lists a name that is not UTF-8 with "?" for its bytes: it cannot serve such names.
class BackupEncodingTest : public BackupIntegrityTest {};

// Names in ISO-8859-1 (Windows-1252) are saved under their UTF-8 form, flagged as UTF-8, and an
// update finds them again: nothing is downloaded or deleted twice.
TEST_P(BackupEncodingTest, NamesThatAreNotUtf8AreSavedUnderTheirUtf8Form) {
    PutOnServer(
        "Gr\xFC\xDF"
        "e.txt",
        "latin", Moment(12, 8, 0));
    PutOnServer("\xC4rger/Notiz.txt", "note", Moment(12, 8, 0));
    BackupTask task = Task();
    task.fullBackup = false;
    rig_->Save(task);

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    EXPECT_EQ(Only(Report(), "Gesichert:"), (Lines{"Gesichert:         {folder}/Grüße.txt",
                                                   "Gesichert:         {folder}/Ärger/Notiz.txt"}));
    EXPECT_EQ(
        Contents(Archive("Web.zip")),
        (Lines{"{folder}/Grüße.txt=latin", "{folder}/Ärger/Notiz.txt=note", "{folder}/Ärger/"}));
    for (const auto& argv :
         {std::vector<std::string>{"/usr/bin/7z", "l", Archive("Web.zip")},
          std::vector<std::string>{"/usr/bin/unzip", "-l", Archive("Web.zip")}}) {
        const ProcessResult listing = Listing(argv);
        EXPECT_EQ(listing.exitCode, 0) << argv[0];
        EXPECT_THAT(listing.out, HasSubstr(folder_ + "/Grüße.txt")) << argv[0];
        EXPECT_THAT(listing.out, HasSubstr(folder_ + "/Ärger/Notiz.txt")) << argv[0];
    }

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    EXPECT_EQ(Only(Report(), "Gesichert:"), Lines{});
    EXPECT_EQ(Only(Report(), "Gelöscht:"), Lines{});
    EXPECT_EQ(Contents(Archive("Web.zip")).size(), 3u);
}

// The same name in UTF-8 and in Windows-1252 would be one entry: the second is dropped with its
// line instead of silently replacing the first.
TEST_P(BackupEncodingTest, TwoEncodingsOfOneNameAreDuplicates) {
    PutOnServer(
        "Gr\xFC\xDF"
        "e.txt",
        "latin", Moment(12, 8, 0));
    PutOnServer("Grüße.txt", "utf-8", Moment(12, 8, 0));
    rig_->Save(Task());

    EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);

    const Lines errors = Only(Report(), "Fehler:");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Gleichnamige Datei bereits vorhanden, Datei \"/{folder}/Gr"));
    EXPECT_EQ(Contents(Archive("Web.zip")).size(), 1u);
}

// A NUL would cut the entry's name ("..\0/inside.txt" became ".."): such a name is skipped
// with the line a synchronisation gives it, the NUL shown as an escape.
TEST_P(BackupIntegrityTest, ANameWithANulIsSkipped) {
    PutOnServer("a.txt", "a", Moment(12, 8, 0));
    BackupTask task = Task();
    const std::string root = "/" + folder_ + "/";
    task.folders = {};
    task.files = {root + "a.txt", root + std::string("..\0/inside.txt", 14)};
    rig_->Save(task);

    EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);

    EXPECT_EQ(Only(Report(), "Fehler:"),
              Lines{"Fehler:            Ungültiger Dateiname \"/{folder}/..\\x00/inside.txt\" wird "
                    "übersprungen"});
    EXPECT_EQ(Only(Report(), "Nicht gesichert:"),
              Lines{"Nicht gesichert:   /{folder}/..\\x00/inside.txt"});
    EXPECT_EQ(Contents(Archive("Web.zip")), Lines{"{folder}/a.txt=a"});
}

// Unpacked files are no one else's to write, whatever the unpacker's umask; folder entries are
// stored as drwxr-xr-x. (unzip gives a folder that it had to make for a file before meeting
// the folder's entry its own mode, so the folders are checked in the listing.)
TEST_P(BackupIntegrityTest, UnpackedFilesAndFoldersAreWritableByTheOwnerOnly) {
    PutOnServer("sub/b.txt", "b", Moment(12, 8, 0));
    rig_->Save(Task());
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);
    const fs::path out = targetDir_ / "out";

    const ProcessResult unzip =
        RunProcess({"/bin/sh", "-c", "umask 000 && /usr/bin/unzip -q \"$0\" -d \"$1\"",
                    Archive("Web.zip"), out.string()});

    ASSERT_EQ(unzip.exitCode, 0) << unzip.err;
    const auto mode = [](const fs::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode(out / folder_ / "sub/b.txt"), 0644u);
    const ProcessResult listing = SevenZip({"l", "-slt", Archive("Web.zip")});
    EXPECT_THAT(listing.out, HasSubstr("Path = " + folder_ + "/sub/b.txt\nFolder = -\nSize = 1\n"));
    EXPECT_THAT(listing.out, HasSubstr("Attributes =  -rw-r--r--\n"));
    EXPECT_THAT(listing.out, HasSubstr("Attributes = D drwxr-xr-x\n"));
}

INSTANTIATE_TEST_SUITE_P(Servers, BackupEncodingTest, ::testing::Values("vsftpd"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });
INSTANTIATE_TEST_SUITE_P(Servers, BackupIntegrityTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
