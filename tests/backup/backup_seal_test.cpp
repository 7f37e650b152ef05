// The seal that lets an update with an archive password build on its archive without reading
// every entry again, against a real server: which runs seal, when the seal is trusted, and that
// every other archive still goes through the per-entry check.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backup/archive_seal.h"
#include "backup_rig.h"

namespace quillav::test {
namespace {

const std::string kPassword = "geheim-1";
const char* const kCheckText = "Vorhandenes Backup wird geprüft...";

class BackupSealTest : public BackupServerTest {
  protected:
    void SetUp() override {
        BackupServerTest::SetUp();
        PutOnServer("a.txt", "a", Moment(12, 8, 0));
        PutOnServer("random.bin", RandomBytes(40000, 10), Moment(12, 8, 0));
    }

    BackupTask UpdateTask(const std::string& password) const {
        BackupTask task = Task();
        task.fullBackup = false;
        task.archivePassword = password;
        return task;
    }

    std::optional<std::string> StoredSeal() const {
        return TaskStore(rig_->settings).ArchiveSeal("Web");
    }

    // Whether the stored seal vouches for the archive as it is now.
    bool SealHolds(const std::string& password) const {
        const auto seal = StoredSeal();
        return seal && ArchiveSealMatches(Archive("Web.zip"), password, *seal, nullptr) ==
                           SealMatch::Matches;
    }

    int ChecksShown() const {
        const auto& texts = rig_->view.recorder.actualTexts;
        return static_cast<int>(std::count(texts.begin(), texts.end(), kCheckText));
    }

    Lines Saved() const { return Only(Report(), "Gesichert:"); }
};

// Only a task that builds on its archive and encrypts it gets a seal.
TEST_P(BackupSealTest, OnlyEncryptedUpdateTasksSealTheirArchive) {
    struct Case {
        const char* title;
        bool fullBackup;
        std::string password;
        bool sealed;
    };
    const std::vector<Case> cases = {
        {"update with password", false, kPassword, true},
        {"update without password", false, "", false},
        {"full backups with password", true, kPassword, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        fs::remove_all(target_);
        TaskStore(rig_->settings).ClearArchiveSeal("Web");
        BackupTask task = UpdateTask(test.password);
        task.fullBackup = test.fullBackup;
        rig_->Save(task);
        ASSERT_EQ(rig_->Run(), RunOutcome::Success);
        EXPECT_EQ(StoredSeal().has_value(), test.sealed);
        EXPECT_EQ(SealHolds(kPassword), test.sealed);
    }
}

// The seal is made only from bytes that passed the whole check, and a run that finds it
// matching builds on the archive without reading its entries, and so without making a fresh
// seal (each has a salt of its own). A run that changes the archive seals the new bytes.
TEST_P(BackupSealTest, AnUnchangedUpdateBuildsOnItsSealedArchive) {
    rig_->Save(UpdateTask(kPassword));
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);
    const auto first = StoredSeal();
    ASSERT_TRUE(first);
    const std::string archive = ReadText(Archive("Web.zip"));

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);
    EXPECT_EQ(ChecksShown(), 1);
    EXPECT_EQ(Saved(), Lines{});
    EXPECT_EQ(ReadText(Archive("Web.zip")), archive);
    EXPECT_EQ(StoredSeal(), first) << "the archive was not checked entry by entry";

    PutOnServer("new.txt", "new", Moment(12, 9, 0));
    EXPECT_EQ(rig_->Run(), RunOutcome::Success);
    EXPECT_EQ(Saved(), Lines{"Gesichert:         {folder}/new.txt"});
    EXPECT_NE(StoredSeal(), first);
    EXPECT_TRUE(SealHolds(kPassword));
    EXPECT_EQ(SevenZip({"t", "-p" + kPassword, Archive("Web.zip")}).exitCode, 0);
}

// What stands between a sealed archive and the next update. Whatever fails the seal, the run
// checks every entry: an intact archive passes and gets a fresh seal; a spoilt one is kept
// aside, and the new full archive is sealed in turn.
TEST_P(BackupSealTest, AnArchiveTheSealDoesNotVouchForIsCheckedEntryByEntry) {
    enum class Seal { Own, OfOtherBytes, Unreadable, None };
    struct Case {
        const char* title;
        bool damage;
        std::string passwordAfter;
        Seal seal;
        Lines errors;
    };
    const std::string damagedLine =
        "Fehler:            Prüfsumme von \"{folder}/random.bin\" nicht korrekt";
    const std::vector<Case> cases = {
        {"damaged entry", true, kPassword, Seal::Own, {damagedLine}},
        {"password changed",
         false,
         "neu-2",
         Seal::Own,
         {"Fehler:            Prüfung von \"{folder}/a.txt\" fehlgeschlagen: Falsches Kennwort "
          "(libzip-Fehler 27)"}},
        {"seal of other bytes", false, kPassword, Seal::OfOtherBytes, {}},
        {"seal that cannot be read", false, kPassword, Seal::Unreadable, {}},
        {"no seal", false, kPassword, Seal::None, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        fs::remove_all(target_);
        BackupTask task = UpdateTask(kPassword);
        rig_->Save(task);
        ASSERT_EQ(rig_->Run(), RunOutcome::Success);
        ASSERT_TRUE(SealHolds(kPassword));
        const auto before = StoredSeal();
        std::string old = ReadText(Archive("Web.zip"));
        if (test.damage) {
            old[20000] = static_cast<char>(old[20000] ^ 0x55);
            WriteText(Archive("Web.zip"), old);
        }
        TaskStore store(rig_->settings);
        if (test.seal == Seal::OfOtherBytes) {
            const std::string other = target_ + "/other.bin";
            WriteText(other, old + "x");
            store.SetArchiveSeal("Web", *MakeArchiveSeal(other, kPassword, nullptr));
            fs::remove(other);
        } else if (test.seal == Seal::Unreadable) {
            store.SetArchiveSeal("Web", "1:100000:zz");
        } else if (test.seal == Seal::None) {
            store.ClearArchiveSeal("Web");
        }
        task.archivePassword = test.passwordAfter;
        rig_->Save(task);

        const bool spoilt = !test.errors.empty();
        EXPECT_EQ(rig_->Run(), spoilt ? RunOutcome::CompletedWithErrors : RunOutcome::Success);

        Lines errors = test.errors;
        if (spoilt) {
            errors.push_back(
                "Fehler:            Backup konnte nicht aktualisiert werden, neues Backup "
                "erstellt");
        }
        EXPECT_EQ(Only(Report(), "Fehler:"), errors);
        EXPECT_EQ(Saved().size(), spoilt ? 2u : 0u);
        EXPECT_EQ(TargetFolder(), spoilt ? (Lines{"Web (alt).zip", "Web.zip"}) : Lines{"Web.zip"});
        EXPECT_NE(StoredSeal(), before) << "a fresh seal";
        EXPECT_TRUE(SealHolds(test.passwordAfter));
        EXPECT_EQ(SevenZip({"t", "-p" + test.passwordAfter, Archive("Web.zip")}).exitCode, 0);
        if (spoilt) {
            EXPECT_EQ(ReadText(Archive("Web (alt).zip")), old);
        }
    }
}

// A run that gives up on its spoilt archive takes the seal away even when it writes no new
// archive in the end.
TEST_P(BackupSealTest, AFallBackForgetsTheSeal) {
    rig_->Save(UpdateTask(kPassword));
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);
    ASSERT_TRUE(StoredSeal());
    WriteText(Archive("Web.zip"), "spoilt");
    fs::permissions(served_ / "a.txt", fs::perms::none);
    fs::permissions(served_ / "random.bin", fs::perms::none);

    EXPECT_EQ(rig_->Run(), RunOutcome::Aborted);

    EXPECT_EQ(StoredSeal(), std::nullopt);
    EXPECT_EQ(ReadText(Archive("Web.zip")), "spoilt");
}

INSTANTIATE_TEST_SUITE_P(Servers, BackupSealTest, ::testing::Values("vsftpd"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
