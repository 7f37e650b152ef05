// What a backup run takes and how it treats single files against real servers: duplicates,
// names that would leave the archive, the skip question for a file the archive cannot open,
// and servers without file times.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "backup_rig.h"
#include "sync/cut_proxy.h"

namespace quillav::test {
namespace {

using ::testing::HasSubstr;

class BackupSelectionTest : public BackupServerTest {
  protected:
    // At the first look at the window once zipping began, the temporary file becomes a folder,
    // which the archive cannot open (or, with `remove`, goes).
    void SpoilTempFileWhenZipping(const std::string& tempName, bool remove = false) {
        rig_->view.recorder.onProcessMessages = [this, tempName, remove, done = false]() mutable {
            const Lines& texts = rig_->view.recorder.actualTexts;
            if (done || texts.empty() || texts.back() != "Dateien werden gezippt...") {
                return;
            }
            done = true;
            for (const auto& entry : fs::directory_iterator(rig_->folders.tempPath)) {
                const fs::path file = entry.path() / tempName;
                fs::remove(file);
                if (!remove) {
                    fs::create_directories(file);
                }
            }
        };
    }
};

// A file selected on its own and found in a selected folder again is saved once; a name that
// would leave the archive is never saved. (The store keeps one of two selections that differ in
// case only, so case duplicates come from the server: see below.)
TEST_P(BackupSelectionTest, DuplicatesAndUnsafeNamesAreDroppedWithTheirLines) {
    const DateTime time = Moment(13, 8, 0);
    PutOnServer("a.txt", "a", time);
    PutOnServer("sub/b.txt", "b", time);
    PutOnServer("sub/a\\b.txt", "backslash", time);
    BackupTask task = Task();
    const std::string root = "/" + folder_ + "/";
    task.files = {root + "a.txt", root + "sub/../a.txt", root + "sub/"};
    task.folders = {root + "sub/", root};
    rig_->Save(task);

    EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);

    EXPECT_EQ(Report(), ExpectedReport("duplicates_and_unsafe.txt"));
    EXPECT_EQ(Contents(Archive("Web.zip")),
              (Lines{"{folder}/a.txt=a", "{folder}/sub/b.txt=b", "{folder}/sub/"}));
}

// Two server files whose names differ in case only: the second in list order is dropped.
TEST_P(BackupSelectionTest, OfTwoNamesThatDifferInCaseOnlyTheFirstIsSaved) {
    PutOnServer("Doc.txt", "upper", Moment(13, 8, 0));
    PutOnServer("doc.txt", "lower", Moment(13, 8, 0));
    rig_->Save(Task());

    EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);

    const Lines errors = Only(Report(), "Fehler:");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Gleichnamige Datei bereits vorhanden, Datei \"/{folder}/"));
    const Lines contents = Contents(Archive("Web.zip"));
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::Not(HasSubstr(contents[0].substr(9, 7))))
        << "the one saved is not the one dropped";
}

struct SkipCase {
    const char* title;
    bool preventErrors;
    std::vector<SkipAnswer> answers;
    std::size_t questions;
    RunOutcome outcome;
};

// The skip question, when a downloaded file cannot be opened for the archive: retry asks
// again, ignore leaves it out with its lines, abort cancels the run; PreventErrors ignores
// without asking.
TEST_P(BackupSelectionTest, AFileTheArchiveCannotOpenRaisesTheSkipQuestion) {
    const std::vector<SkipCase> cases = {
        {"prevent errors", true, {}, 0, RunOutcome::CompletedWithErrors},
        {"retry, then ignore",
         false,
         {SkipAnswer::Retry, SkipAnswer::Ignore},
         2,
         RunOutcome::CompletedWithErrors},
        {"abort", false, {SkipAnswer::Abort}, 1, RunOutcome::Cancelled},
    };
    PutOnServer("a.txt", "a", Moment(13, 8, 0));
    PutOnServer("b.txt", "b", Moment(13, 8, 0));
    rig_->Save(Task());
    for (const SkipCase& test : cases) {
        SCOPED_TRACE(test.title);
        fs::remove_all(target_);
        fs::remove(rig_->eventLog.FilePath());
        rig_->options.PreventErrors = test.preventErrors;
        rig_->view.skipAnswers = test.answers;
        rig_->view.questions.clear();
        SpoilTempFileWhenZipping("00000001.tmp");

        EXPECT_EQ(rig_->Run(), test.outcome);

        ASSERT_EQ(rig_->view.questions.size(), test.questions);
        const Lines report = Report();
        const std::string log = ReadText(rig_->eventLog.FilePath());
        EXPECT_THAT(log,
                    HasSubstr("Programmaktion:     Zip-Fehler ermittelt\r\nOriginalmeldung:    "
                              "Datei \"" +
                              rig_->folders.tempPath));
        EXPECT_THAT(log, HasSubstr("/00000001.tmp\" übersprungen (SkipReason: 2)\r\n"));
        if (test.outcome == RunOutcome::Cancelled) {
            EXPECT_EQ(report, ExpectedReport("cancelled.txt"));
            EXPECT_FALSE(fs::exists(Archive("Web.zip")));
            continue;
        }
        EXPECT_EQ(Only(report, "Nicht gesichert:"),
                  Lines{"Nicht gesichert:   {temp}/00000001.tmp"});
        EXPECT_EQ(Only(report, "Gesichert:"), Lines{"Gesichert:         {folder}/b.txt"});
        EXPECT_EQ(Contents(Archive("Web.zip")), Lines{"{folder}/b.txt=b"});
        EXPECT_EQ(rig_->TempLeftovers(), Lines{});
    }
    ASSERT_FALSE(rig_->view.questions.empty());
    EXPECT_EQ(rig_->view.questions[0].substr(0, 53),
              "Die folgende Datei konnte nicht gesichert werden:\r\n\r\n");
    EXPECT_THAT(rig_->view.questions[0],
                HasSubstr("/00000001.tmp\r\r\r\rSoll der Versuch wiederholt werden?"));
}

// A downloaded file that is gone when the archive wants it: reported, no question.
TEST_P(BackupSelectionTest, AMissingTemporaryFileIsReported) {
    PutOnServer("a.txt", "a", Moment(13, 8, 0));
    PutOnServer("b.txt", "b", Moment(13, 8, 0));
    rig_->Save(Task());
    rig_->options.PreventErrors = false;
    SpoilTempFileWhenZipping("00000001.tmp", /*remove=*/true);

    EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);

    EXPECT_EQ(rig_->view.questions, Lines{});
    EXPECT_EQ(Only(Report(), "Fehler:"),
              Lines{"Fehler:            Datei \"{temp}/00000001.tmp\" nicht gefunden"});
    EXPECT_THAT(
        ReadText(rig_->eventLog.FilePath()),
        HasSubstr("Programmaktion:     Zip-Fehler ermittelt\r\nOriginalmeldung:    Datei \"" +
                  rig_->folders.tempPath));
    EXPECT_EQ(Contents(Archive("Web.zip")), Lines{"{folder}/b.txt=b"});
}

// The download's data connection breaks off, and with it the control connection: the run logs
// in again and fetches the file once more, without an error line.
TEST_P(BackupSelectionTest, ACutConnectionIsMadeAgainAndTheFileIsSaved) {
    CutProxy proxy(rig_->server.port, /*nthDataConnection=*/2, /*afterBytes=*/100000);
    rig_->session.ApplyProgramOptions(proxy.Port(), std::chrono::milliseconds(10000), {});
    const std::string big = RandomBytes(1 << 20, 12);
    PutOnServer("big.bin", big, Moment(13, 8, 0));
    rig_->Save(Task());

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    EXPECT_EQ(Only(Report(), "Fehler:"), Lines{});
    EXPECT_EQ(Contents(Archive("Web.zip")), Lines{"{folder}/big.bin=" + big});
    EXPECT_TRUE(proxy.Cut()) << "the proxy never cut: the test proved nothing";
}

INSTANTIATE_TEST_SUITE_P(Servers, BackupSelectionTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

// A server that gives no file times: in update mode a file the archive already holds is saved
// on every run (its time cannot match), and a new one is saved too: it has no entry to match.
class BackupNoMdtmTest : public BackupServerTest {};

TEST_P(BackupNoMdtmTest, UpdatesSaveNewAndArchivedFilesAlike) {
    BackupTask task = Task();
    task.fullBackup = false;
    rig_->Save(task);
    PutOnServer("a.txt", "a", Moment(13, 8, 0));
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);
    PutOnServer("new.txt", "new", Moment(13, 8, 0));

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    EXPECT_EQ(Only(Report(), "Gesichert:"),
              (Lines{"Gesichert:         {folder}/a.txt", "Gesichert:         {folder}/new.txt"}));
    EXPECT_EQ(Contents(Archive("Web.zip")), (Lines{"{folder}/a.txt=a", "{folder}/new.txt=new"}));
}

INSTANTIATE_TEST_SUITE_P(Servers, BackupNoMdtmTest, ::testing::Values("pyftpdlib-nomdtm"),
                         [](const auto& paramInfo) {
                             std::string name = paramInfo.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace quillav::test
