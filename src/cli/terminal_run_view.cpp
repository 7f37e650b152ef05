/*
 * Shows a run on the terminal and turns SIGINT and SIGTERM into a cancel request. The signal
 * handler only sets a flag; the run's own calls to ProcessMessages notice it and run the cancel
 * handler. The setters only store values, and Redraw builds the single progress line from them,
 * rewriting it in place. ClearLine removes that line before any full line is printed, so title and
 * closing lines never run into it.
 */
#include "cli/terminal_run_view.h"

#include <signal.h>

#include <atomic>

#include "logging/log_text.h"

namespace quillav::cli {
namespace {

// sig_atomic_t is the type a signal handler may safely write; the flag is set and never cleared.
volatile sig_atomic_t interrupted = 0;
constexpr std::uint32_t kRedrawMs = 100;
constexpr std::size_t kMaxActualWidth = 60;

extern "C" void OnInterrupt(int) {
    interrupted = 1;
}

// Keeps the end of a long text, where the file name is.
std::string Shorten(const std::string& text, std::size_t width) {
    if (text.size() <= width) {
        return text;
    }
    // Leaves room for the three dots, so width must be at least 3. Example: a 100-byte text at
    // width 60 starts at byte 43, giving "..." plus 57 bytes, or fewer if continuation bytes are
    // skipped.
    std::size_t start = text.size() - (width - 3);
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        ++start;  // never cut a UTF-8 character in two
    }
    return "..." + text.substr(start);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking call returns and the run looks at the flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() {
    return interrupted != 0;
}

TerminalRunView::TerminalRunView(std::ostream& out, bool interactive, const Clock& clock)
    : out_(out), interactive_(interactive), clock_(clock) {}

std::string RunSummaryLine(const RunSummary& summary) {
    std::string line;
    switch (summary.outcome) {
        case RunOutcome::Success:
            line = "Erfolgreich abgeschlossen";
            break;
        case RunOutcome::CompletedWithErrors:
            line = "Mit Fehlern abgeschlossen";
            break;
        case RunOutcome::Cancelled:
            line = "Vom Benutzer abgebrochen";
            break;
        case RunOutcome::LoginFailed:
        case RunOutcome::Aborted:
        case RunOutcome::UnexpectedError:
            // The reason text is escaped before printing, like the report path below.
            line = "Abgebrochen (" + EscapeControlCharacters(summary.reason) + ")";
            break;
    }
    line += ": " + std::to_string(summary.transferred) + " übertragen, " +
            std::to_string(summary.deleted) + " gelöscht, " + std::to_string(summary.errors) +
            " Fehler, " + std::to_string(summary.notSaved) + " nicht gesichert";
    // Printed only when something was left undeleted.
    if (summary.notDeleted > 0) {
        line += ", " + std::to_string(summary.notDeleted) + " nicht gelöscht";
    }
    line +=
        summary.reportWritten ? ". Bericht: " : ". Der Bericht konnte nicht geschrieben werden: ";
    return line + EscapeControlCharacters(summary.reportPath);
}

void TerminalRunView::ProcessMessages() {
    // cancelled_ limits the notice and the cancel handler to one call, although the flag stays set
    // for the rest of the run.
    if (InterruptRequested() && !cancelled_) {
        cancelled_ = true;
        ClearLine();
        if (interactive_) {
            out_ << "Abbruch angefordert...\n" << std::flush;
        }
        if (cancel_) {
            cancel_();
        }
    }
    Redraw();
}

void TerminalRunView::SetActualText(const std::string& text) {
    actual_ = text;
}
void TerminalRunView::SetActualSpeed(const std::string& text) {
    speed_ = text;
}
void TerminalRunView::SetActualProgress(int percent) {
    actualPercent_ = percent;
}
void TerminalRunView::SetTotalProgress(int percent) {
    totalPercent_ = percent;
}

void TerminalRunView::BeginRunDisplay(const std::string& title) {
    if (interactive_) {
        ClearLine();
        out_ << EscapeControlCharacters(title) << "\n" << std::flush;
        titleShown_ = true;
    }
}

void TerminalRunView::EndRunDisplay() {
    ClearLine();
    titleShown_ = false;
}

void TerminalRunView::SetTrayHint(const std::string& text) {
    task_ = text;
}

// The closing line names the report whatever the option says; the error is its reason.
void TerminalRunView::OpenReport(const std::filesystem::path& /*file*/) {}
void TerminalRunView::ShowRunError(const std::string& /*text*/) {}

void TerminalRunView::ShowRunSummary(const RunSummary& summary) {
    ClearLine();
    out_ << RunSummaryLine(summary) << "\n" << std::flush;
}

void TerminalRunView::Redraw() {
    if (!interactive_ || !titleShown_) {
        return;
    }
    const std::uint32_t now = clock_.TickCount();
    // The unsigned subtraction keeps the interval right when TickCount wraps around. The first
    // draw after a clear is never held back, because lineShown_ is false then.
    if (lineShown_ && now - lastDraw_ < kRedrawMs) {
        return;
    }
    lastDraw_ = now;
    // "\r" returns to the start of the line and "\x1b[K" erases the rest of the old line, which
    // may have been longer.
    out_ << "\r\x1b[K" << EscapeControlCharacters(task_) << " | "
         << Shorten(EscapeControlCharacters(actual_), kMaxActualWidth) << " | " << actualPercent_
         << "%";
    if (!speed_.empty()) {
        out_ << " | " << speed_;
    }
    out_ << std::flush;
    lineShown_ = true;
}

void TerminalRunView::ClearLine() {
    // On non-interactive output no progress line is ever written, so there is nothing to clear.
    if (interactive_ && lineShown_) {
        out_ << "\r\x1b[K" << std::flush;
        lineShown_ = false;
    }
}

}  // namespace quillav::cli
