#include "platform/secret_text.h"

#include <openssl/crypto.h>

namespace quillav {

void WipeSecret(std::string& secret) noexcept {
    secret.resize(secret.capacity());  // within the buffer: no new one is allocated
    OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

}  // namespace quillav
