// The key pool hands out exactly the keys a derivation in place would give, never one salt
// twice, and stops cleanly with work still queued.

#include "backup/aes_key_pool.h"

#include <gtest/gtest.h>

#include <set>

namespace quillav::test {
namespace {

void ExpectDerivedFrom(const WinZipAesKeys& keys, const std::string& password) {
    const WinZipAesKeys expected = DeriveWinZipAesKeys(password, keys.salt);
    EXPECT_EQ(keys.cipherKey, expected.cipherKey);
    EXPECT_EQ(keys.macKey, expected.macKey);
    EXPECT_EQ(keys.verifier, expected.verifier);
}

TEST(AesKeyPool, FreshKeysAreTrueDerivationsWithSaltsOfTheirOwn) {
    AesKeyPool pool("Geheim");
    pool.PrepareFresh(40);
    std::set<AesSalt> salts;
    // more than prepared: the rest is derived in place
    for (int index = 0; index < 50; ++index) {
        const WinZipAesKeys keys = pool.TakeFresh();
        ExpectDerivedFrom(keys, "Geheim");
        salts.insert(keys.salt);
    }
    EXPECT_EQ(salts.size(), 50u);
    // the keys handed out are remembered for reading the entries back
    const WinZipAesKeys again = pool.KeysFor(*salts.begin());
    EXPECT_EQ(again.salt, *salts.begin());
    ExpectDerivedFrom(again, "Geheim");
}

TEST(AesKeyPool, KeysForSaltsFromAnArchiveMatchTheirDerivation) {
    AesKeyPool pool("anderes Kennwort");
    std::vector<AesSalt> salts(30);
    for (AesSalt& salt : salts) {
        salt = RandomAesSalt();
    }
    pool.Prefetch(salts);
    for (const AesSalt& salt : salts) {
        const WinZipAesKeys keys = pool.KeysFor(salt);
        EXPECT_EQ(keys.salt, salt);
        ExpectDerivedFrom(keys, "anderes Kennwort");
    }
    const AesSalt unknown = RandomAesSalt();
    ExpectDerivedFrom(pool.KeysFor(unknown), "anderes Kennwort");
}

TEST(AesKeyPool, StopsWithWorkQueuedOrDropped) {
    std::vector<AesSalt> salts(5000);
    for (AesSalt& salt : salts) {
        salt = RandomAesSalt();
    }
    {
        AesKeyPool pool("pw");
        pool.PrepareFresh(5000);
        pool.Prefetch(salts);
    }
    AesKeyPool pool("pw");
    pool.Prefetch(salts);
    pool.DropPrefetch();
    // a dropped salt is derived in place, not awaited for ever
    ExpectDerivedFrom(pool.KeysFor(salts.back()), "pw");
}

}  // namespace
}  // namespace quillav::test
