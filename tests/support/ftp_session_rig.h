#pragma once

#include <chrono>
#include <string>

#include "platform/regional_format.h"
#include "platform/settings_store.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_session.h"
#include "shell/run_state.h"
#include "store/task_records.h"
#include "support/fixed_clock.h"
#include "support/ftp_test_server.h"
#include "support/recording_run_view.h"
#include "support/temp_dir.h"

namespace quillav::test {

// An FtpSession with everything it works with: a private settings store for certificate trust,
// the run state, a recording view and a fixed clock (tick 1000 at the start, so that a tick
// taken from it is never the "none yet" 0).
struct FtpSessionRig {
    explicit FtpSessionRig(const std::string& locale = "C") : format(locale) {}

    // Points the session at a fixture server, plain FTP, passive.
    void UseServer(const FtpTestServer& server, const std::string& password) {
        session.ApplyProgramOptions(server.port, std::chrono::milliseconds(10000), {});
        FtpConnection connection;
        connection.host = "127.0.0.1";
        connection.user = server.user;
        connection.password = password;
        session.ApplyConnection(connection);
    }
    void UseServer(const FtpTestServer& server) { UseServer(server, server.password); }

    TempDir dir;
    SettingsStore store{dir / "settings.db"};
    CertificateTrust trust{store};
    RunState state;
    RecordingRunView view;
    FixedClock clock{45000.5, 1000};
    RegionalFormat format;
    FtpSession session{trust, state, view, clock, format};
};

}  // namespace quillav::test
