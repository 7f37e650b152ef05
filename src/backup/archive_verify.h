#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillav {

class AesKeyPool;
class Clock;
class RunView;
struct RunState;

// What a verification reports to and checks with.
struct VerifyContext {
    RunState& state;
    RunView& view;
    const Clock& clock;
    // The run's key derivations for the archive password, when it has them (the keys of the
    // entries it wrote are known there); else the verification derives its own.
    AesKeyPool* keys = nullptr;
    // The key derivations for the password's Windows-1252 bytes, which keyed the archives of
    // earlier versions, when they differ from its UTF-8 bytes: an AES entry that does not open
    // with the password tries these before it counts as a problem.
    AesKeyPool* legacyKeys = nullptr;
    // Filled with the entries that opened with the legacy keys alone.
    std::vector<std::uint64_t>* legacyEntries = nullptr;
};

enum class VerifyResult { Passed, Failed, Cancelled };
// Whether to test every entry (a new archive: every problem is reported) or to stop at the
// first problem (an archive to build on: one reason is enough).
enum class VerifyScope { AllEntries, FirstProblem };

// Tests every entry of the archive the way an unpacker would read it: decrypts with the
// password (UTF-8 bytes; empty for none), inflates and compares the CRC-32 and, for AES
// entries, the authentication code; with a password, a file entry that is not encrypted is a
// problem too. Each problem becomes a "Fehler:" line naming the entry; the actual bar shows the
// bytes tested. Stops when the run is cancelled. The keys of the AES entries are derived on
// the other cores ahead of the entry being read.
//
// A failed authentication code after a passed verifier counts as a wrong password when the
// other AES entries' verifiers refuse the password (or, in an archive with no other, when not
// a byte of the data could be read), else as damage.
VerifyResult VerifyArchive(const std::string& path, const std::string& password,
                           VerifyContext& context, VerifyScope scope = VerifyScope::AllEntries);

}  // namespace quillav
