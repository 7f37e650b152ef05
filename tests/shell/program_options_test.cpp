/*
 * Checks LoadOptions and SaveOptions against a SettingsStore kept in a fresh temporary file. The
 * tests cover defaults for missing values, a full round trip, and the stored form of the proxy
 * password, which is scrambled under kProductKey with a ProxyPassEnc flag beside it.
 */
#include "shell/program_options.h"

#include <gtest/gtest.h>

#include "store/password_scrambler.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

class ProgramOptionsTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    SettingsStore store_{dir_ / "settings.db"};
};

TEST_F(ProgramOptionsTest, MissingValuesTakeTheirDefaultsAndProxyTextsKeepTheirFields) {
    ProgramOptions held;
    held.ProxyServer = "proxy.local";
    held.FTPPort = 2121;
    // The store is empty, so flags and numbers fall to their defaults even where held has another
    // value (FTPPort 2121 becomes 21), while the proxy server text is taken from held.
    const ProgramOptions loaded = LoadOptions(store_, held);
    EXPECT_TRUE(loaded.AutoStart);
    EXPECT_FALSE(loaded.StartInvisible);
    EXPECT_TRUE(loaded.FetchTasks);
    EXPECT_TRUE(loaded.CheckForUpdates);
    EXPECT_FALSE(loaded.UseProxy);
    EXPECT_TRUE(loaded.SaveReports);
    EXPECT_TRUE(loaded.PreventErrors);
    EXPECT_EQ(loaded.FTPPort, 21);
    EXPECT_EQ(loaded.FTPTimeout, 10000);
    EXPECT_EQ(loaded.ProxyPort, 0);
    EXPECT_EQ(loaded.ProxyType, 1);
    EXPECT_EQ(loaded.ShowReports, 1);
    EXPECT_EQ(loaded.ProxyServer, "proxy.local");
}

TEST_F(ProgramOptionsTest, RoundTripStoresTheProxyPasswordScrambled) {
    ProgramOptions options;
    options.StartInvisible = true;
    options.UseProxy = true;
    options.FTPPort = 2121;
    options.FTPTimeout = 30000;
    options.ProxyServer = "proxy.local";
    options.ProxyPort = 8021;
    options.ProxyType = 6;
    options.ProxyUsername = "pu";
    options.ProxyPassword = "proxy-geheim";
    options.ShowReports = 2;
    SaveOptions(store_, options);

    const ProgramOptions loaded = LoadOptions(store_);
    EXPECT_TRUE(loaded.StartInvisible);
    EXPECT_EQ(loaded.FTPTimeout, 30000);
    EXPECT_EQ(loaded.ProxyType, 6);
    EXPECT_EQ(loaded.ProxyPassword, "proxy-geheim");
    EXPECT_EQ(loaded.ShowReports, 2);
    // The raw value equals ScramblePassword of the plain text, which depends only on its input,
    // and the flag marks the value as scrambled.
    const auto key = store_.OpenKey(kProductKey);
    EXPECT_EQ(key->ReadString("ProxyPassword"), ScramblePassword("proxy-geheim"));
    EXPECT_TRUE(key->ReadBool("ProxyPassEnc"));
}

TEST_F(ProgramOptionsTest, AProxyPasswordWithoutFlagIsPlainText) {
    // Only the password is written, with no ProxyPassEnc value, so LoadOptions must return it
    // unchanged as plain text.
    store_.CreateKey(kProductKey).WriteString("ProxyPassword", "alt-klartext");
    EXPECT_EQ(LoadOptions(store_).ProxyPassword, "alt-klartext");
}

}  // namespace
}  // namespace quillav
