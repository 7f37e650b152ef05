// How backup runs end against real servers: success, log-in failure, no write access, full disk,
// cancel while downloading and while zipping, failed verification. Whatever goes wrong, every
// previous archive stays byte for byte and no temporary file is left.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "backup/working_archive.h"
#include "backup_rig.h"

namespace quillav::test {
namespace {

using ::testing::HasSubstr;

// Fixture for how a run ends: it keeps BackupServerTest's per-test served folder and target, and
// adds a hook that acts in the middle of a run and a first run whose archive later runs must leave
// untouched.
class BackupOutcomeTest : public BackupServerTest {
  protected:
    // Runs `action` once, at the first progress shown after the actual label became `label`
    // (which `ends_with` only has to end with).
    void OnProgressAfter(const std::string& label, std::function<void()> action) {
        // Held in a shared_ptr so the state lives outside the lambda and survives copies of the
        // std::function. It stays empty until the first call that shows the label, and then holds
        // how many progress values had been recorded at that call.
        auto progressBefore = std::make_shared<std::optional<std::size_t>>();
        rig_->view.recorder.onProcessMessages = [this, label, progressBefore,
                                                 action = std::move(action)]() mutable {
            const RecordingRunView& view = rig_->view.recorder;
            // A null action means it has already run, so each later call returns here and the hook
            // fires at most once.
            if (!action || view.actualTexts.empty() || !view.actualTexts.back().ends_with(label)) {
                return;
            }
            // Every SetActualProgress or SetTotalProgress call appends one value, so this sum
            // grows by one per progress update of either bar.
            const std::size_t shown = view.actualProgress.size() + view.totalProgress.size();
            if (!*progressBefore) {
                *progressBefore = shown;
            } else if (shown > **progressBefore) {
                // The action is taken out and replaced by nullptr before it is called. It
                // therefore runs only after at least one progress update was shown under the
                // label, not at the moment the label first appears.
                std::exchange(action, nullptr)();
            }
        };
    }

    // A first run makes the archive that the test's run must leave alone.
    std::string FirstArchive(const BackupTask& task) {
        // The task is stored before the run, because Run reads it back from the settings store by
        // name.
        rig_->Save(task);
        PutOnServer("a.txt", "first", Moment(12, 8, 0));
        EXPECT_EQ(rig_->Run(), RunOutcome::Success);
        // The archive's raw bytes, so later checks can compare the archive byte for byte.
        return ReadText(Archive("Web.zip"));
    }

    // Anything in the target folder besides Web.zip is something a failed or cancelled run left
    // behind.
    Lines TargetLeftovers() const {
        Lines names = TargetFolder();
        std::erase(names, "Web.zip");
        return names;
    }
};

TEST_P(BackupOutcomeTest, ASuccessfulRunSavesTheTreeAndNamesItsArchive) {
    PutOnServer("a.txt", "a", Moment(12, 8, 0, 1));
    PutOnServer("sub/b.txt", "b", Moment(12, 8, 0, 3));
    PutOnServer("sub/deep/c.txt", "c", Moment(12, 8, 0, 5));
    // An empty folder gets no PutOnServer, so it is made directly and then handed to the server's
    // user.
    fs::create_directories(served_ / "empty");
    HandToServer();
    rig_->Save(Task());

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    EXPECT_EQ(Report(), ExpectedReport("full_success.txt"));
    // Contents lists entries in archive order: here the files come first, then the folder entries.
    EXPECT_EQ(Contents(Archive("Web.zip")),
              (Lines{"{folder}/a.txt=a", "{folder}/sub/b.txt=b", "{folder}/sub/deep/c.txt=c",
                     "{folder}/empty/", "{folder}/sub/", "{folder}/sub/deep/"}));
    ZipArchive zip(Archive("Web.zip"), ZipArchive::Mode::Read);
    // Entry 1 is sub/b.txt in the order above. Its odd second, 3, would become 2 or 4 if only the
    // DOS time with its two-second steps were kept.
    EXPECT_EQ(zip.EntryTime(1), std::chrono::system_clock::to_time_t(
                                    SystemTimeFromLocalDateTime(Moment(12, 8, 0, 3))))
        << "the remote time, to the second";
    EXPECT_EQ(SevenZip({"t", Archive("Web.zip")}).exitCode, 0);
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});
    EXPECT_EQ(TargetLeftovers(), Lines{});
    // the downloads fill the first half of the total bar, the archive's bytes the second
    const std::vector<int>& total = rig_->view.recorder.totalProgress;
    EXPECT_TRUE(std::is_sorted(total.begin(), total.end()));
    // Three files share the first half of the bar: 50/3 rounds to 17, 100/3 rounds to 33, and the
    // third file reaches 50.
    EXPECT_EQ(std::vector<int>(total.begin(), total.begin() + 4),
              (std::vector<int>{0, 17, 33, 50}));
    EXPECT_EQ(total.back(), 100);
    EXPECT_EQ(rig_->view.trayHints.back(), "Quillaverendorix");
    // The hint before the last one shows the task at 100% before the hint returns to the program
    // name.
    EXPECT_EQ(rig_->view.trayHints[rig_->view.trayHints.size() - 2], "Web (100%)");
    const std::string log = ReadText(rig_->eventLog.FilePath());
    EXPECT_THAT(log, HasSubstr("Programmaktion:     Verifizierung gestartet\r\n"));
    EXPECT_THAT(log, HasSubstr("Programmaktion:     Backup abgeschlossen\r\n"));
}

// The password keys the archive with its UTF-8 bytes, as other programs on this system take
// it: 7z in a UTF-8 terminal and libzip's own reader open it with the password as typed.
TEST_P(BackupOutcomeTest, APasswordGivesAnAes256ArchiveThatOtherProgramsOpenOnlyWithIt) {
    PutOnServer("a.txt", "geheim", Moment(12, 8, 0));
    PutOnServer("sub/tiny", "x", Moment(12, 8, 0));
    BackupTask task = Task();
    task.archivePassword = "Kennwort-äß";
    rig_->Save(task);

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    // The connection's stored password is the FTP password, and the check expects it to be empty
    // after the run.
    EXPECT_EQ(rig_->session.Client().Settings().password, "") << "forgotten once the run ended";
    const std::string archive = Archive("Web.zip");
    EXPECT_EQ(Contents(archive, "Kennwort-äß"),
              (Lines{"{folder}/a.txt=geheim", "{folder}/sub/tiny=x", "{folder}/sub/"}));
    ZipArchive zip(archive, ZipArchive::Mode::Read);
    EXPECT_NE(zip.Info(0).encryption, 0);
    EXPECT_NE(zip.Info(1).encryption, 0);
    // The same text as single bytes E4 DF must not open the entry, which shows the key is the
    // UTF-8 form.
    EXPECT_THROW(zip.OpenEntry(0, "Kennwort-\xE4\xDF"), ZipError) << "not the Windows-1252 bytes";
    const ProcessResult listing = SevenZip({"l", "-slt", archive});
    EXPECT_THAT(listing.out, HasSubstr("Method = AES-256 Deflate"));
    EXPECT_THAT(listing.out, HasSubstr("Encrypted = +"));
    // Under both locales, 7z must accept the password exactly as typed and reject a lookalike
    // spelling.
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        const std::map<std::string, std::optional<std::string>> terminal = {{"LC_ALL", locale},
                                                                            {"LANG", locale}};
        EXPECT_EQ(RunProcess({"/usr/bin/7z", "t", "-pKennwort-äß", archive}, terminal).exitCode, 0)
            << locale;
        EXPECT_NE(RunProcess({"/usr/bin/7z", "t", "-pKennwort-ae", archive}, terminal).exitCode, 0)
            << locale;
    }
}

// Once is enough: each server makes a wrong password wait a few seconds.
class BackupLogInTest : public BackupOutcomeTest {};

TEST_P(BackupLogInTest, AFailedLogInChangesNothing) {
    BackupTask task = Task();
    // The first run uses the right password. Only the second run gets the wrong one, so the
    // archive from the first run must survive it.
    const std::string previous = FirstArchive(task);
    task.connection.password = "wrong";
    rig_->Save(task);

    EXPECT_EQ(rig_->Run(), RunOutcome::LoginFailed);

    EXPECT_EQ(Report(), ExpectedReport("login_failed.txt"));
    EXPECT_EQ(ReadText(Archive("Web.zip")), previous);
}

TEST_P(BackupOutcomeTest, ATargetFolderThatCannotBeWrittenAbortsBeforeAnyDownload) {
    PutOnServer("a.txt", "a", Moment(12, 8, 0));
    // A plain file at target_ means target_/Sich cannot be created as a folder.
    WriteText(target_, "a file where the folder should be");
    BackupTask task = Task();
    task.create = target_ + "/Sich";
    rig_->Save(task);

    EXPECT_EQ(rig_->Run(), RunOutcome::Aborted);

    EXPECT_EQ(Report(), ExpectedReport("no_write_access.txt"));
    // No text shown during the run may announce a download, because the abort must come first.
    for (const std::string& text : rig_->view.recorder.actualTexts) {
        EXPECT_THAT(text, ::testing::Not(HasSubstr("heruntergeladen")));
    }
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});
}

TEST_P(BackupOutcomeTest, ACancelDuringTheDownloadLeavesThePreviousArchive) {
    BackupTask task = Task();
    const std::string previous = FirstArchive(task);
    // 4 MiB takes long enough to download that several progress updates are shown before the
    // cancel lands. Each test uses its own seed.
    PutOnServer("big.bin", RandomBytes(4 << 20, 7), Moment(12, 9, 0));
    OnProgressAfter(" wird heruntergeladen...", [this] { rig_->session.CancelRun(); });

    EXPECT_EQ(rig_->Run(), RunOutcome::Cancelled);

    EXPECT_EQ(Report(), ExpectedReport("cancelled.txt"));
    EXPECT_EQ(ReadText(Archive("Web.zip")), previous);
    EXPECT_EQ(TargetLeftovers(), Lines{});
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});
}

TEST_P(BackupOutcomeTest, ACancelWhileZippingLeavesThePreviousArchive) {
    BackupTask task = Task();
    const std::string previous = FirstArchive(task);
    // Deflate cannot shrink random bytes, so zipping this file also reports progress more than
    // once.
    PutOnServer("big.bin", RandomBytes(4 << 20, 8), Moment(12, 9, 0));
    OnProgressAfter("Dateien werden gezippt...", [this] { rig_->session.CancelRun(); });

    EXPECT_EQ(rig_->Run(), RunOutcome::Cancelled);

    EXPECT_EQ(Report(), ExpectedReport("cancelled.txt"));
    EXPECT_EQ(ReadText(Archive("Web.zip")), previous);
    EXPECT_EQ(TargetLeftovers(), Lines{});
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});
}

// In update mode too, and the vanished entries stay when the update is cancelled.
TEST_P(BackupOutcomeTest, ACancelledUpdateLeavesTheArchiveAsItWas) {
    BackupTask task = Task();
    task.fullBackup = false;
    // gone.txt is in the first archive and is removed before the update. A completed update would
    // report it as deleted, but a cancelled one must report nothing of the kind.
    PutOnServer("gone.txt", "gone", Moment(12, 8, 0));
    const std::string previous = FirstArchive(task);
    RemoveFromServer("gone.txt");
    PutOnServer("big.bin", RandomBytes(4 << 20, 9), Moment(12, 9, 0));
    OnProgressAfter("Dateien werden gezippt...", [this] { rig_->session.CancelRun(); });

    EXPECT_EQ(rig_->Run(), RunOutcome::Cancelled);

    EXPECT_EQ(Only(Report(), "Gelöscht:"), Lines{});
    EXPECT_EQ(ReadText(Archive("Web.zip")), previous);
    EXPECT_EQ(TargetLeftovers(), Lines{});
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});
}

// The written archive is damaged on disk while it is verified: it does not take the previous
// archive's place.
TEST_P(BackupOutcomeTest, AnArchiveThatFailsTheVerificationTakesNoPlace) {
    BackupTask task = Task();
    const std::string previous = FirstArchive(task);
    PutOnServer("random.bin", RandomBytes(4 << 20, 10), Moment(12, 9, 0));
    // once written and closed, before the verification opens it
    rig_->view.recorder.onProcessMessages = [this, done = false]() mutable {
        const Lines& texts = rig_->view.recorder.actualTexts;
        if (done || texts.empty() || texts.back() != "Backup wird verifiziert...") {
            return;
        }
        done = true;
        // The run writes to the working path, not to Web.zip. Flipping bits of the byte in the
        // middle of that file damages it after it was written and before verification reads it.
        std::fstream working(WorkingPathOf(Archive("Web.zip")),
                             std::ios::binary | std::ios::in | std::ios::out);
        working.seekg(0, std::ios::end);
        const std::streamoff middle = working.tellg() / 2;
        working.seekg(middle);
        const char byte = static_cast<char>(working.get() ^ 0x55);
        working.seekp(middle);
        working.put(byte);
    };

    EXPECT_EQ(rig_->Run(), RunOutcome::Aborted);

    EXPECT_EQ(Report(), ExpectedReport("verification_failed.txt"));
    EXPECT_EQ(ReadText(Archive("Web.zip")), previous);
    EXPECT_EQ(TargetLeftovers(), Lines{});
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});
}

// A full disk while the archive is written (a small tmpfs as the target folder).
TEST_P(BackupOutcomeTest, AFullDiskAbortsAndLeavesThePreviousArchive) {
    fs::create_directories(target_);
    // Mounting needs privileges; without them the test is skipped rather than failed.
    if (::mount("tmpfs", target_.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "no tmpfs mounts here";
    }
    // The destructor unmounts at the end of scope, even after failed expectations, before the
    // fixture removes the target's parent folder.
    struct Unmount {
        std::string folder;
        ~Unmount() { ::umount(folder.c_str()); }
    } unmount{target_};
    BackupTask task = Task();
    const std::string previous = FirstArchive(task);
    // 2 MiB of incompressible data cannot fit in the 1 MiB tmpfs, while the first archive, holding
    // one small file, fits.
    PutOnServer("big.bin", RandomBytes(2 << 20, 11), Moment(12, 9, 0));

    EXPECT_EQ(rig_->Run(), RunOutcome::Aborted);

    EXPECT_EQ(Report(), ExpectedReport("disk_full.txt"));
    EXPECT_EQ(ReadText(Archive("Web.zip")), previous);
    EXPECT_EQ(TargetLeftovers(), Lines{});
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});
}

// A wrong password makes the server wait, so the log-in case runs against vsftpd alone.
INSTANTIATE_TEST_SUITE_P(Servers, BackupLogInTest, ::testing::Values("vsftpd"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });
INSTANTIATE_TEST_SUITE_P(Servers, BackupOutcomeTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
