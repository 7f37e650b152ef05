// Names and places: entry names from remote paths, temporary names, which archive a run works
// on (with CombinedExec), the rotation of generations and the write-access check.

#include "backup/archive_names.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup/entry_names.h"
#include "backup/temp_files.h"
#include "backup/working_archive.h"
#include "backup/write_access.h"
#include "backup_rig.h"

namespace quillav::test {
namespace {

// One remote path and the entry name expected for it, nullopt when the path must not become an
// entry.
struct EntryNameCase {
    std::string remotePath;
    std::optional<std::string> entryName;
};

// A leading slash is dropped and dots inside a name are allowed, but a .. component, a doubled
// leading slash, a backslash or an embedded NUL rejects the path.
TEST(EntryNameTest, RemotePathsBecomeRelativeNamesAndUnsafeOnesNone) {
    // The std::string(text, length) forms keep the embedded NUL that a plain literal would cut
    // off; the last three cases show bytes that are not valid UTF-8 being converted while UTF-8
    // text passes unchanged.
    const std::vector<EntryNameCase> cases = {
        {"/web/index.html", "web/index.html"},
        {"/web/", "web/"},
        {"/", ""},
        {"web/x.txt", "web/x.txt"},
        {"/a..b/c..", "a..b/c.."},
        {"/web/.hidden", "web/.hidden"},
        {"/a/../b.txt", std::nullopt},
        {"/../b.txt", std::nullopt},
        {"/a/..", std::nullopt},
        {"/a/../", std::nullopt},
        {"//etc/passwd", std::nullopt},
        {"/web/a\\b.txt", std::nullopt},
        {"/..\\escape.txt", std::nullopt},
        {std::string("/..\0/inside.txt", 15), std::nullopt},
        {std::string("/a\0b.txt", 8), std::nullopt},
        {"/Gr\xFC\xDF"
         "e.txt",
         "Grüße.txt"},
        {"/\xC4rger/\x80/", "Ärger/€/"},
        {"/Grüße/€.txt", "Grüße/€.txt"},
    };
    for (const EntryNameCase& test : cases) {
        EXPECT_EQ(EntryNameOf(test.remotePath), test.entryName) << test.remotePath;
    }
}

// The counter is zero-padded to eight digits, and longer numbers are written in full.
TEST(TempFileNameTest, EightDigitsAtLeast) {
    EXPECT_EQ(TempFileName(1), "00000001.tmp");
    EXPECT_EQ(TempFileName(12345678), "12345678.tmp");
    EXPECT_EQ(TempFileName(123456789), "123456789.tmp");
}

// PlanArchive against a real store: which archive, which mode, what CombinedExec becomes.
struct PlanCase {
    const char* title;
    bool fullBackup;
    bool combineEnabled;
    int combineCount;
    // The CombinedExec stored before planning; combinedExecAfter is what the store holds
    // afterwards.
    int combinedExec;
    int instances;
    std::vector<std::string> existing;  // archives already in the target folder
    std::string path;                   // expected, below the target folder
    bool fullMode;
    // The expected rotateGenerations, 0 where no rotation is planned.
    int rotate;
    int combinedExecAfter;
};

// Each test gets a fresh folder with its own settings file and task store.
class PlanArchiveTest : public ::testing::Test {
  protected:
    TempDir dir_;
    SettingsStore settings_{dir_ / "settings.db"};
    TaskStore store_{settings_};
};

// In these cases a full backup writes afresh and leaves CombinedExec as it was. With combining,
// each update raises CombinedExec until it reaches combineCount; then a full run resets it to 0,
// and so does a missing archive. With several instances the archive is generation 1, rotated by
// the instance count only when generation 1 already exists. Without combining, updates go to the
// plain name whatever the instance count.
TEST_F(PlanArchiveTest, TheRulesChooseArchiveModeAndCombinedExec) {
    const std::vector<PlanCase> cases = {
        {"full, one generation", true, false, 1, 0, 1, {"Web.zip"}, "Web.zip", true, 0, 0},
        {"full, generations", true, false, 1, 0, 3, {"Web1.zip"}, "Web1.zip", true, 3, 0},
        {"full ignores combining", true, true, 2, 1, 1, {"Web.zip"}, "Web.zip", true, 0, 1},
        {"combine, update", false, true, 2, 0, 1, {"Web.zip"}, "Web.zip", false, 0, 1},
        {"combine, second update", false, true, 2, 1, 1, {"Web.zip"}, "Web.zip", false, 0, 2},
        {"combine, cycle over", false, true, 2, 2, 1, {"Web.zip"}, "Web.zip", true, 0, 0},
        {"combine, cycle over, generations",
         false,
         true,
         2,
         2,
         3,
         {"Web1.zip"},
         "Web1.zip",
         true,
         3,
         0},
        {"combine, archive deleted", false, true, 2, 1, 1, {}, "Web.zip", true, 0, 0},
        {"combine, generation 1 missing",
         false,
         true,
         2,
         1,
         3,
         {"Web.zip", "Web2.zip"},
         "Web1.zip",
         true,
         0,
         0},
        {"combine, generation 1 updated",
         false,
         true,
         2,
         0,
         3,
         {"Web1.zip"},
         "Web1.zip",
         false,
         0,
         1},
        {"update only", false, false, 1, 5, 3, {"Web.zip"}, "Web.zip", false, 0, 5},
        {"update only, no archive yet", false, false, 1, 0, 3, {"Web1.zip"}, "Web.zip", true, 0, 0},
    };
    for (const PlanCase& test : cases) {
        SCOPED_TRACE(test.title);
        // Each case has its own target folder named after its title, so files from one case cannot
        // sway another.
        const std::string target = (dir_ / test.title).string();
        for (const std::string& name : test.existing) {
            WriteText(fs::path(target) / name, name);
        }
        BackupTask task;
        task.name = "Web";
        task.create = target;
        task.fullBackup = test.fullBackup;
        task.combineEnabled = test.combineEnabled;
        task.combineCount = test.combineCount;
        task.combinedExec = test.combinedExec;
        task.instances = test.instances;
        // Stored first, as PlanArchive writes the new CombinedExec back to the store, where it is
        // checked below.
        store_.WriteTask(task);

        const ArchivePlan plan = PlanArchive(task, store_);

        EXPECT_EQ(plan.path, target + "/" + test.path);
        // The base is the target folder plus the task name without extension; generation and
        // kept-copy names are built from it.
        EXPECT_EQ(plan.base, target + "/Web");
        EXPECT_EQ(plan.fullMode, test.fullMode);
        EXPECT_EQ(plan.rotateGenerations, test.rotate);
        EXPECT_EQ(store_.LoadBackupTask("Web").combinedExec, test.combinedExecAfter);
        // Each existing file still holds its own name as content, so planning neither moved nor
        // rewrote any archive.
        for (const std::string& name : test.existing) {
            EXPECT_EQ(ReadText(fs::path(target) / name), name) << "planning touches no archive";
        }
    }
}

TEST_F(PlanArchiveTest, AMissingTargetFolderIsMadeWithItsParents) {
    BackupTask task;
    task.name = "Web";
    // The trailing slash is kept, so the expected path is this string plus the file name.
    task.create = (dir_ / "a" / "b").string() + "/";
    store_.WriteTask(task);

    EXPECT_EQ(PlanArchive(task, store_).path, task.create + "Web.zip");
    // Planning created both missing folders, a and b.
    EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b"));
}

// RotateGenerations: generation files (by number) before, and after as number → old number.
struct RotationCase {
    const char* title;
    int count;
    std::set<int> before;
    // Maps each generation number present afterwards to the generation its content came from.
    std::map<int, int> after;
};

// The highest generation is dropped and each lower one moves up by one number, leaving slot 1
// free; without a generation 1 nothing moves, and a single generation stays where it is.
TEST(RotateGenerationsTest, TheOldestGoesAndTheOthersMoveDown) {
    const std::vector<RotationCase> cases = {
        {"all three", 3, {1, 2, 3}, {{2, 1}, {3, 2}}},
        {"second missing", 3, {1, 3}, {{2, 1}}},
        {"first only", 3, {1}, {{2, 1}}},
        {"no first: nothing moves", 3, {2, 3}, {{2, 2}, {3, 3}}},
        {"one generation", 1, {1}, {{1, 1}}},
        {"nine",
         9,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}}},
    };
    for (const RotationCase& test : cases) {
        SCOPED_TRACE(test.title);
        TempDir dir;
        const std::string base = (dir / "Web").string();
        // Each file holds its own generation number, so the contents read back show where it came
        // from.
        for (const int generation : test.before) {
            WriteText(GenerationPath(base, generation), std::to_string(generation));
        }

        RotateGenerations(base, test.count);

        std::map<int, int> after;
        // Slots up to 9 are scanned, which covers the largest count tested.
        for (int generation = 1; generation <= 9; ++generation) {
            if (fs::exists(GenerationPath(base, generation))) {
                after[generation] = std::stoi(ReadText(GenerationPath(base, generation)));
            }
        }
        EXPECT_EQ(after, test.after);
    }
}

// Kept copies: which names count, in which order, where the next one goes and which go.
struct KeptCase {
    const char* title;
    Lines existing;  // file names beside Web.zip
    Lines kept;      // KeptCopies, oldest first
    // The name the set-aside archive should get.
    std::string next;
    // What SurplusKeptCopies reports once the new copy exists, oldest first.
    Lines surplusAfterNext;
};

// Copies are named Web (alt).zip, then Web (alt N).zip from 2 upward and are ordered by number.
// The next copy takes one above the highest, and once it is added all but the two newest are
// surplus.
TEST(KeptCopiesTest, OnlyTheTwoNewestStayAndNumbersKeepCountingUp) {
    // The last case lists names outside that exact pattern, which are ignored: a number of 1,
    // leading zeros, non-digits, a sign, an extra suffix, a doubled space, another base or case,
    // and a number as large as 1000000.
    const std::vector<KeptCase> cases = {
        {"none", {}, {}, "Web (alt).zip", {}},
        {"one", {"Web (alt).zip"}, {"Web (alt).zip"}, "Web (alt 2).zip", {}},
        {"two",
         {"Web (alt).zip", "Web (alt 2).zip"},
         {"Web (alt).zip", "Web (alt 2).zip"},
         "Web (alt 3).zip",
         {"Web (alt).zip"}},
        {"numbers, not names, tell the order",
         {"Web (alt 10).zip", "Web (alt 9).zip", "Web (alt 2).zip"},
         {"Web (alt 2).zip", "Web (alt 9).zip", "Web (alt 10).zip"},
         "Web (alt 11).zip",
         {"Web (alt 2).zip", "Web (alt 9).zip"}},
        {"a gap is not filled: the new one is the newest",
         {"Web (alt 3).zip"},
         {"Web (alt 3).zip"},
         "Web (alt 4).zip",
         {}},
        {"names the program never gives",
         {"Web (alt 1).zip", "Web (alt 02).zip", "Web (alt x).zip", "Web (alt -3).zip",
          "Web (alt 2).zip.part", "Web (alt  2).zip", "Webseite (alt).zip", "web (alt).zip",
          "Web (alt 1000000).zip"},
         {},
         "Web (alt).zip",
         {}},
    };
    for (const KeptCase& test : cases) {
        SCOPED_TRACE(test.title);
        TempDir dir;
        const std::string base = (dir / "Web").string();
        for (const std::string& name : test.existing) {
            WriteText(dir / name, name);
        }
        // Web.zip is the archive to be set aside; its content lets the test find where it went.
        WriteText(dir / "Web.zip", "spoilt");
        const auto names = [&dir](const Lines& files) {
            Lines paths;
            for (const std::string& name : files) {
                paths.push_back((dir / name).string());
            }
            return paths;
        };
        EXPECT_EQ(KeptCopies(base), names(test.kept));
        ArchivePlan plan;
        plan.base = base;
        // Only base and path are filled in; SetAside moves the file at path to the next kept name.
        plan.path = PlainArchivePath(base);

        SetAside(plan);

        EXPECT_FALSE(fs::exists(plan.path));
        EXPECT_EQ(ReadText(dir / test.next), "spoilt");
        EXPECT_EQ(SurplusKeptCopies(base), names(test.surplusAfterNext));
    }
}

// A folder carrying the first kept name isn't counted as a copy, and its name is skipped, so the
// archive becomes Web (alt 2).zip.
TEST(KeptCopiesTest, AFolderWithAKeptNameIsNoCopyAndIsSteppedOver) {
    TempDir dir;
    const std::string base = (dir / "Web").string();
    fs::create_directories(dir / "Web (alt).zip");
    WriteText(dir / "Web.zip", "spoilt");
    ArchivePlan plan;
    plan.base = base;
    plan.path = PlainArchivePath(base);

    SetAside(plan);

    EXPECT_EQ(KeptCopies(base), Lines{(dir / "Web (alt 2).zip").string()});
}

// CanWriteArchive passes for a missing and for an existing archive, and leaves neither an extra
// file nor a change to the existing one.
TEST(WriteAccessTest, AWritableFolderPassesAndKeepsNothing) {
    TempDir dir;
    const std::string archive = (dir / "Web.zip").string();
    EXPECT_TRUE(CanWriteArchive(archive));
    WriteText(archive, "old");
    EXPECT_TRUE(CanWriteArchive(archive));
    EXPECT_EQ(ReadText(archive), "old");
    // A single entry, Web.zip, shows that the check left no file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(WriteAccessTest, AFolderThatCannotBeThereOrAnArchiveThatIsAFolderFails) {
    TempDir dir;
    WriteText(dir / "file", "a file, not a folder");
    // The parent path is a regular file, so no folder can be created there.
    EXPECT_FALSE(CanWriteArchive((dir / "file" / "Web.zip").string()));
    fs::create_directories(dir / "Web.zip");
    // A folder at the archive's path counts as locked, while a missing file does not.
    EXPECT_TRUE(IsFileLocked((dir / "Web.zip").string()));
    EXPECT_FALSE(CanWriteArchive((dir / "Web.zip").string()));
    EXPECT_FALSE(IsFileLocked((dir / "missing.zip").string()));
}

// A read-only mount: root may write anywhere else, but not there.
TEST(WriteAccessTest, AReadOnlyFolderFails) {
    TempDir dir;
    const fs::path folder = dir / "ro";
    WriteText(folder / "Web.zip", "old");
    // Binding the folder onto itself makes a mount point that can be remounted read-only without
    // touching the rest of the temporary folder; without the right to mount, the test skips.
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "no bind mounts here";
    }
    const bool readOnly =
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    // Checked while the folder is still read-only; the skip waits until after umount, so the bind
    // mount is never left in place.
    const bool writable = CanWriteArchive((folder / "Web.zip").string());
    ::umount(folder.c_str());
    if (!readOnly) {
        GTEST_SKIP() << "no read-only remount here";
    }
    EXPECT_FALSE(writable);
}

}  // namespace
}  // namespace quillav::test
