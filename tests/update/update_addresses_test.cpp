/*
 * Checks that the update addresses keep their built-in defaults until a string value is stored
 * under the product key, and that loading them creates no key. It also checks that an address is
 * fetched only when it begins with the https scheme, in any letter case, and has something after
 * the scheme.
 */
#include "update/update_addresses.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quillav {
namespace {

TEST(UpdateAddresses, DefaultsUntilTheHiddenValuesAreStored) {
    test::TempDir dir;
    SettingsStore store(dir / "settings.db");
    const UpdateAddresses defaults = LoadUpdateAddresses(store);
    EXPECT_EQ(defaults.updateFile, "https://www.keltra.de/quillaverendorix/update.ini");
    EXPECT_EQ(defaults.installer, "https://www.keltra.de/quillaverendorix/quillaverendorix.deb");
    EXPECT_FALSE(store.KeyExists(kProductKey)) << "reading writes nothing";

    SettingsKey key = store.CreateKey(kProductKey);
    key.WriteString("updatefileurl", "https://127.0.0.1:4443/u.ini");
    // An integer stored under the installer's value name leaves the default in place, so only
    // string values replace an address.
    key.WriteInteger("UpdateInstallerURL", 5);
    const UpdateAddresses stored = LoadUpdateAddresses(store);
    EXPECT_EQ(stored.updateFile, "https://127.0.0.1:4443/u.ini");
    EXPECT_EQ(stored.installer, defaults.installer) << "a value of another kind is ignored";
}

TEST(UpdateAddresses, OnlyHttpsIsFetched) {
    EXPECT_TRUE(IsHttpsAddress("https://example.org/u.ini"));
    EXPECT_TRUE(IsHttpsAddress("HTTPS://example.org/u.ini"));
    // A plain-http address, a bare scheme with nothing after it, another scheme, an empty text and
    // an address with a leading space are each refused.
    for (const char* address : {"http://example.org/u.ini", "https://", "ftp://x/y", "",
                                "file:///etc/passwd", " https://x/"}) {
        EXPECT_FALSE(IsHttpsAddress(address)) << address;
    }
}

}  // namespace
}  // namespace quillav
