#pragma once

#include <string>

namespace quillav {

class Clock;
class RunView;
struct RunState;

// What a verification reports to and checks with.
struct VerifyContext {
    RunState& state;
    RunView& view;
    const Clock& clock;
};

enum class VerifyResult { Passed, Failed, Cancelled };

// Tests every entry of the archive the way an unpacker would read it: decrypts with the
// password (Windows-1252 bytes; empty for none), inflates and compares the CRC-32 (for AES
// entries that store none, the authentication code). Each problem becomes a "Fehler:" line;
// the actual bar shows the bytes tested. Stops when the run is cancelled.
VerifyResult VerifyArchive(const std::string& path, const std::string& password,
                           VerifyContext& context);

}  // namespace quillav
