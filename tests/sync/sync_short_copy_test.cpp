// Data connections that end early with a normal close (FIN, not a reset): both sides take that
// for the end of the transfer, and only the size shows that the copy is short. Such a copy
// must never replace the good one nor take the source's time, or every later run would take
// it for equal and keep it for good.

#include <gtest/gtest.h>

#include <string>

#include "cut_proxy.h"
#include "sync_rig.h"

namespace quillav::test {
namespace {

constexpr double kOneMillisecond = 1.0 / 86400000.0;

class ShortCopyTest : public SyncServerTest {
  protected:
    // One direction with its own folders below the test's: the new file at the source, a good
    // older copy at the target.
    struct Side {
        bool upload;
        std::string folder;  // "up/" or "down/"
        std::string source;  // the report's name of the source file
        std::string target;  // the report's name of the target file
        fs::path targetFile;
    };

    Side Prepare(bool upload) {
        Side side{upload, upload ? "up/" : "down/", "", "", {}};
        const std::string local = "{local}" + side.folder + "big.bin";
        const std::string remote = "{remote}" + side.folder + "big.bin";
        side.source = upload ? local : remote;
        side.target = upload ? remote : local;
        side.targetFile = upload ? served_ / side.folder / "big.bin"
                                 : fs::path(localRoot_ + side.folder + "big.bin");
        if (upload) {
            PutLocal(side.folder + "big.bin", content_, kNew);
            PutOnServer(side.folder + "big.bin", kOldCopy, kOld);
        } else {
            PutOnServer(side.folder + "big.bin", content_, kNew);
            PutLocal(side.folder + "big.bin", kOldCopy, kOld);
        }
        return side;
    }

    void Run(const Side& side, int port) {
        rig_->session.ApplyProgramOptions(port, std::chrono::milliseconds(10000), {});
        rig_->Run(rig_->Task(localRoot_ + side.folder, remoteRoot_ + side.folder, side.upload));
    }

    Lines Errors() const { return Only(Report(), "Fehler:"); }

    static constexpr const char* kOldCopy = "the good old copy";
    const DateTime kNew = Moment(9, 14, 0, 7);
    const DateTime kOld = Moment(1, 14, 0, 7);
    // The proxy passes 100,000 bytes of it, then ends the receiver's side normally and reads
    // the sender's side to its end: the sender sees a transfer that went well.
    const std::string content_ = std::string(150000, 'n') + std::string(150000, 'e');
};

TEST_P(ShortCopyTest, AShortCopyIsRefusedTheOldOneStaysAndTheNextRunRepairsIt) {
    for (const bool upload : {true, false}) {
        const Side side = Prepare(upload);
        SCOPED_TRACE(side.folder);
        {
            CutProxy proxy(rig_->server.port, /*nthDataConnection=*/0, /*afterBytes=*/100000,
                           Cut::CleanClose);
            Run(side, proxy.Port());
            ASSERT_TRUE(proxy.Cut()) << "the proxy never cut: the test proved nothing";
        }
        EXPECT_EQ(Errors(), Lines{"Fehler:            Dateigrößen von \"" + side.source +
                                  "\" und \"" + side.target + "\" nach " +
                                  (upload ? "Upload" : "Download") + " nicht identisch"});
        EXPECT_EQ(Only(Report(), "Nicht gesichert:"), Lines{"Nicht gesichert:   " + side.source});
        EXPECT_EQ(Only(Report(), upload ? "Hochgeladen:" : "Heruntergeladen:"), Lines{});
        EXPECT_TRUE(ReadText(side.targetFile) == kOldCopy);
        EXPECT_NEAR(GetLocalFileModTime(side.targetFile), kOld, kOneMillisecond)
            << "no time for a short copy";
        EXPECT_EQ(TreeOf(side.targetFile.parent_path()), Lines{"big.bin"}) << "no leftovers";

        Run(side, rig_->server.port);
        EXPECT_EQ(Errors(), Lines{});
        EXPECT_TRUE(ReadText(side.targetFile) == content_) << "the next run repairs it";
        EXPECT_NEAR(GetLocalFileModTime(side.targetFile), kNew, kOneMillisecond);
    }
}

// Only the file's own data connection (the second, after the folder's listing) ends early:
// like any failed transfer it is made once more, and the whole file arrives.
TEST_P(ShortCopyTest, ACopyThatArrivesShortOnceIsSentAgain) {
    for (const bool upload : {true, false}) {
        const Side side = Prepare(upload);
        SCOPED_TRACE(side.folder);
        CutProxy proxy(rig_->server.port, /*nthDataConnection=*/2, /*afterBytes=*/100000,
                       Cut::CleanClose);
        Run(side, proxy.Port());
        EXPECT_TRUE(proxy.Cut()) << "the proxy never cut: the test proved nothing";
        EXPECT_EQ(Errors(), Lines{});
        EXPECT_EQ(Only(Report(), "Nicht gesichert:"), Lines{});
        EXPECT_TRUE(ReadText(side.targetFile) == content_);
        EXPECT_NEAR(GetLocalFileModTime(side.targetFile), kNew, kOneMillisecond);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ShortCopyTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
