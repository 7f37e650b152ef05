#pragma once

struct zip_source;

namespace quillav {

class AesKeyPool;

// A libzip source giving an entry's data as stored: deflated at level 6 (as libzip would) and
// encrypted with WinZip AES-256 (salt, password verifier, cipher text, authentication code), made
// from the plain data of `plain`, which it takes over. libzip copies such data unchanged into an
// entry marked AES-256 without a password of its own; so the cipher runs here over whole buffers
// with a key the pool derived beforehand, not per 16-byte block with a key derived while the
// archive waits. Its stat tells libzip the CRC-32 and sizes once the data is read.
zip_source* CreateAesEntrySource(zip_source* plain, AesKeyPool& keys);

}  // namespace quillav
