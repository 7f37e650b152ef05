#include "platform/secret_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quillav {
namespace {

// Every byte of the buffer is overwritten, also those past the present length that a longer
// earlier value left, and the buffer stays where it was (nothing copied elsewhere first).
TEST(SecretText, EveryByteOfTheBufferIsOverwritten) {
    for (const std::string& password : {std::string("kurz"), std::string(100, 'x') + "-äß"}) {
        SCOPED_TRACE(password);
        std::string secret = password + password;
        secret.resize(password.size());
        const char* buffer = secret.data();
        const std::size_t capacity = secret.capacity();

        WipeSecret(secret);

        EXPECT_TRUE(secret.empty());
        EXPECT_EQ(secret.data(), buffer);
        EXPECT_EQ(std::string_view(buffer, capacity), std::string(capacity, '\0'));
    }
}

TEST(SecretText, TheScopeWipesWhateverWayItIsLeft) {
    std::string first = "eins";
    std::string second(40, 's');
    try {
        const WipedAtEnd wipe{&first, &second};
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "");
}

}  // namespace
}  // namespace quillav
