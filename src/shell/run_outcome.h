#pragma once

#include <string>

namespace quillav {

// How a run ended, for callers that report it further (the command line's exit code).
enum class RunOutcome {
    Success,
    CompletedWithErrors,  // ran to its end, but some file or folder failed
    Cancelled,
    LoginFailed,
    Aborted,
    UnexpectedError,
};

// A finished run in a few numbers, for a view that sums it up after the report is written.
struct RunSummary {
    RunOutcome outcome = RunOutcome::Success;
    std::string reason;   // the report's "Abbruch:" text; empty when the run was not stopped
    int transferred = 0;  // "Gesichert:", "Hochgeladen:", "Heruntergeladen:" lines
    int deleted = 0;
    int errors = 0;  // "Fehler:" lines
    int notSaved = 0;
    int notDeleted = 0;
    std::string reportPath;
    bool reportWritten = false;
};

}  // namespace quillav
