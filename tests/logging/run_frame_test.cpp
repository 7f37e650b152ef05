/*
 * Tests RunInFrame, which wraps one backup or sync task's work. It prepares the RunState and the
 * window, runs the work, and writes a report file and event-log entries. It then updates the
 * task's settings key and row and hands the window back. FrameRecordingView stands in for the
 * window and records each call as text, so tests compare the exact order of window calls. The
 * fixture's Run sets the fixed clock to kStart before the frame and to kEnd when the work begins,
 * which is why reports show 14:07:31 and 14:09:02.
 */
#include "logging/run_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "logging/run_report.h"
#include "store/task_store.h"
#include "support/fixed_clock.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

// Records the window's part of a run as one line per call, in call order.
class FrameRecordingView final : public RunView {
  public:
    void ProcessMessages() override { events.push_back("ProcessMessages"); }
    void SetActualText(const std::string& text) override { events.push_back("Actual " + text); }
    void SetActualSpeed(const std::string& text) override { events.push_back("Speed " + text); }
    void SetActualProgress(int percent) override {
        events.push_back("ActualBar " + std::to_string(percent));
    }
    void SetTotalProgress(int percent) override {
        events.push_back("TotalBar " + std::to_string(percent));
    }
    void BeginRunDisplay(const std::string& title) override {
        events.push_back("BeginRunDisplay " + title);
    }
    void EndRunDisplay() override { events.push_back("EndRunDisplay"); }
    void SetTrayHint(const std::string& text) override { events.push_back("TrayHint " + text); }
    void StopScheduler() override { events.push_back("StopScheduler"); }
    void ArmScheduler() override { events.push_back("ArmScheduler"); }
    void UpdateTaskRow(TaskKind kind, const std::string& name, const std::string& nextRun,
                       const std::string& lastRun) override {
        events.push_back("UpdateTaskRow " + std::string(KindKeyName(kind)) + " " + name + " | " +
                         nextRun + " | " + lastRun);
    }
    void OpenReport(const std::filesystem::path& file) override { openedReports.push_back(file); }
    void ShowRunError(const std::string& text) override { errorBoxes.push_back(text); }

    // Window calls except OpenReport and ShowRunError, which go to their own lists so tests can
    // check them apart from the call order.
    std::vector<std::string> events;
    std::vector<std::filesystem::path> openedReports;
    std::vector<std::string> errorBoxes;
};

// 91 seconds before kEnd. Its minute, 14:07, is the one seen in report file names and task rows.
const DateTime kStart = EncodeDateTime({2026, 12, 13}, {14, 7, 31});
const DateTime kEnd = EncodeDateTime({2026, 12, 13}, {14, 9, 2});
// Closes each end entry in the event log, as EndEntry shows.
const std::string kHyphens(77, '-');
// The leading bytes every report file starts with, placed before the banner by ReportText.
const std::string kBom = "\xEF\xBB\xBF";

// Binary mode keeps CRLF and the leading bytes as written. A file that cannot be opened reads as
// an empty string.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every line, the last included, gets CRLF, so {"a", ""} gives "a\r\n\r\n".
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// A whole report file: the mark, the banner, then the given lines.
std::string ReportText(const std::vector<std::string>& afterBanner) {
    return kBom + Joined(BannerLines(GetProgramVersion())) + Joined(afterBanner);
}

// Report header: two empty lines, then task name and type, with values starting at column 20.
std::vector<std::string> Header(const std::string& task, const std::string& type) {
    return {"", "", "Auftrag:           " + task, "Typ:               " + type};
}

// Takes the left side by value and appends to it, so expected reports can be chained from helpers
// and literals.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Start and end in the german_ format, followed by an empty line.
const std::vector<std::string> kTimes{"Gestartet:         13.12.2026 14:07:31",
                                      "Beendet:           13.12.2026 14:09:02", ""};

std::vector<std::string> Abort(const std::string& reason) {
    return {"Abbruch:           " + reason, ""};
}

// Entry written as the run starts, while the clock still reads kStart.
std::string StartEntry(const std::string& action, const std::string& task) {
    return Joined({"Zeitpunkt:          13.12.2026 14:07:31", "Programmaktion:     " + action,
                   "Auftragsname:       " + task});
}

// A Grund line appears only for a non-empty reason; a successful run's entry has none.
std::string EndEntry(const std::string& action, const std::string& reason) {
    std::vector<std::string> lines{"Zeitpunkt:          13.12.2026 14:09:02",
                                   "Programmaktion:     " + action};
    if (!reason.empty()) {
        lines.push_back("Grund:              " + reason);
    }
    lines.push_back(kHyphens);
    return Joined(lines);
}

class RunFrameTest : public ::testing::Test {
  protected:
    // With SaveReports off, every run writes the same report.txt.
    RunFrameTest() {
        std::filesystem::create_directories(folders_.appDataPath);
        std::filesystem::create_directories(folders_.reportsPath);
        options_.SaveReports = false;
    }

    // One run whose work starts at kStart and ends at kEnd.
    RunOutcome Run(TaskKind kind, const std::string& name,
                   const std::function<void(RunFrame&)>& work = {}) {
        clock_.Set(kStart);
        RunContext context{settings_, state_,   view_,    clock_,
                           german_,   options_, folders_, eventLog_};
        return RunInFrame(context, kind, name, [&](RunFrame& frame) {
            // Moves the clock before the test's work, so the end time and anything stamped
            // afterwards use kEnd.
            clock_.Set(kEnd);
            if (work) {
                work(frame);
            }
        });
    }

    // An enabled schedule at 18:00. A run at 14:07 on 13 December then yields a next run at 18:00
    // that day, as one test checks.
    void AddDailyTask(TaskKind kind, const std::string& name) {
        SettingsKey key = settings_.CreateKey(TaskStore::TaskKeyPath(kind, name));
        key.WriteBool("AutomaticEnabled", true);
        key.WriteInteger("TypeMulti", 0);
        key.WriteDateTime("MultiTime", EncodeTime(18, 0));
    }

    std::string Report(const std::string& name = "report.txt") const {
        return ReadBytes(std::filesystem::path(folders_.reportsPath) / name);
    }
    std::string Log() const { return ReadBytes(folders_.appDataPath + "quillav.log"); }
    std::vector<std::string> ReportFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folders_.reportsPath)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // No logind on a developer's machine gets asked during the tests.
    test::ScopedEnv noBus_{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quillav-test-bus"};
    // Declared before settings_ and folders_, which use it; members are initialised in declaration
    // order.
    test::TempDir dir_;
    SettingsStore settings_{dir_ / "settings.db"};
    RunState state_;
    FrameRecordingView view_;
    test::FixedClock clock_{kStart};
    RegionalFormat german_{"de_DE.UTF-8"};
    ProgramOptions options_;
    WorkingFolders folders_{dir_.Path().string() + "/app/", dir_.Path().string() + "/reports/",
                            dir_.Path().string() + "/"};
    // The callback is why a ProcessMessages call follows the start entry in the window's call
    // order.
    EventLog eventLog_{folders_.appDataPath, german_, clock_, [this] { view_.ProcessMessages(); }};
};

// One run's work and everything it should leave behind: the report body after the banner, the
// whole event log, and the ErrorsOccured flag.
struct OutcomeCase {
    const char* title;
    TaskKind kind;
    std::string task;
    std::function<void(RunFrame&, RunState&)> work;
    std::vector<std::string> report;  // after the banner
    std::string log;                  // the whole event log
    bool errorsOccured;
};

// Log action names differ by outcome: a failed log-in or an abort gives "Backup abgebrochen", but
// an exception gives "Backup-Auftrag abgebrochen". A backup has an empty line where its target
// lines would be, while a sync without endpoints has none.
std::vector<OutcomeCase> OutcomeCases() {
    const auto backup = [](const std::string& task) { return Header(task, "Backup"); };
    const auto sync = [](const std::string& task) { return Header(task, "Synchronisation"); };
    const std::string backupStart = StartEntry("Backup-Auftrag gestartet", "Webseite");
    const std::string syncStart = StartEntry("Synchronisations-Auftrag gestartet", "Daten");
    return {
        {"backup success without body lines", TaskKind::Backup, "Webseite",
         [](RunFrame& frame, RunState& state) {
             // 1288490189 bytes / 1048576 = 1228.80, printed in German form as "1.228,80 MB".
             frame.SetBackupTarget("/data/Webseite.zip", 1288490189);
             state.SavedFiles = {"Gesichert:         /www/index.html",
                                 "Gesichert:         /www/a.css"};
         },
         backup("Webseite") +
             std::vector<std::string>{"Ziel:              /data/Webseite.zip",
                                      "Größe:             1.228,80 MB", ""} +
             kTimes +
             std::vector<std::string>{"", "Gesichert:         /www/index.html",
                                      "Gesichert:         /www/a.css"},
         backupStart + EndEntry("Backup abgeschlossen", ""), false},
        {"backup log-in failure", TaskKind::Backup, "Webseite",
         [](RunFrame& frame, RunState&) { frame.SetLoginFailed(); },
         backup("Webseite") + std::vector<std::string>{""} + kTimes +
             Abort("FTP-Login wiederholt fehlgeschlagen") + std::vector<std::string>{""},
         backupStart + EndEntry("Backup abgebrochen", "FTP-Login wiederholt fehlgeschlagen"), true},
        {"sync log-in failure: no endpoints, no empty line", TaskKind::Sync, "Daten",
         [](RunFrame& frame, RunState&) { frame.SetLoginFailed(); },
         sync("Daten") + kTimes + Abort("FTP-Login wiederholt fehlgeschlagen") +
             std::vector<std::string>{""},
         syncStart + EndEntry("Synchronisation abgebrochen", "FTP-Login wiederholt fehlgeschlagen"),
         true},
        {"sync aborted with every section", TaskKind::Sync, "Daten",
         [](RunFrame& frame, RunState& state) {
             // Messages added before and after the endpoints both land after the Abbruch line. The
             // error, deleted and saved sections follow in that order, each set off by an empty
             // line.
             state.LogMessages.push_back("Fehler:            vor der Anmeldung");
             frame.AddSourceAndTargetLines("/home/u/data/", "/site/");
             state.LogMessages.push_back("Fehler:            danach");
             state.ErrorFiles = {"Nicht gesichert:   /home/u/data/a.txt"};
             state.DeletedFiles = {"Gelöscht:          /site/old.txt"};
             state.SavedFiles = {"Hochgeladen:       /site/b.txt"};
             frame.SetAborted("Zielverzeichnis \"/site/\" kann nicht erstellt werden");
         },
         sync("Daten") +
             std::vector<std::string>{"Quelle:            /home/u/data/",
                                      "Ziel:              /site/", ""} +
             kTimes + Abort("Zielverzeichnis \"/site/\" kann nicht erstellt werden") +
             std::vector<std::string>{
                 "Fehler:            vor der Anmeldung", "Fehler:            danach", "",
                 "Nicht gesichert:   /home/u/data/a.txt", "", "Gelöscht:          /site/old.txt",
                 "", "Hochgeladen:       /site/b.txt"},
         syncStart + EndEntry("Synchronisation abgebrochen",
                              "Zielverzeichnis \"/site/\" kann nicht erstellt werden"),
         true},
        {"sync cancelled wins over aborted", TaskKind::Sync, "Daten",
         [](RunFrame& frame, RunState& state) {
             // The cancel flag decides the reason, so "egal" never appears and the user-abort text
             // is used.
             frame.AddSourceAndTargetLines("/home/u/data/", "/site/");
             frame.SetAborted("egal");
             state.ExecutionCancelled = true;
         },
         sync("Daten") +
             std::vector<std::string>{"Quelle:            /home/u/data/",
                                      "Ziel:              /site/", ""} +
             kTimes + Abort("Manueller Benutzerabbruch") + std::vector<std::string>{""},
         syncStart + EndEntry("Synchronisation abgebrochen", "Manueller Benutzerabbruch"), true},
        {"backup unexpected error", TaskKind::Backup, "Webseite",
         [](RunFrame& frame, RunState& state) {
             // The target set before the throw is not reported: only an empty line stands where
             // Ziel and Größe would be.
             frame.SetBackupTarget("/data/Webseite.zip", 1);
             state.LogMessages.push_back("Fehler:            a");
             throw std::runtime_error("Datei fehlt");
         },
         backup("Webseite") + std::vector<std::string>{""} + kTimes +
             Abort("Unbehandelte Ausnahme (Datei fehlt)") +
             std::vector<std::string>{"Fehler:            a", ""},
         backupStart +
             EndEntry("Backup-Auftrag abgebrochen", "Unbehandelte Ausnahme (Datei fehlt)"),
         true},
        {"sync unexpected error of no known type", TaskKind::Sync, "Daten",
         [](RunFrame&, RunState&) { throw 42; },
         sync("Daten") + kTimes + Abort("Unbehandelte Ausnahme (Unbekannter Fehler)") +
             std::vector<std::string>{""},
         syncStart + EndEntry("Synchronisations-Auftrag abgebrochen",
                              "Unbehandelte Ausnahme (Unbekannter Fehler)"),
         true},
        {"an error after the cancel is dropped", TaskKind::Sync, "Daten",
         [](RunFrame&, RunState& state) {
             // Once cancelled, a later exception is swallowed: the report stops after the message,
             // with no times or Abbruch line. The log holds only the start entry and ErrorsOccured
             // stays false.
             state.LogMessages.push_back("Fehler:            a");
             state.ExecutionCancelled = true;
             throw std::runtime_error("zu spät");
         },
         sync("Daten") + std::vector<std::string>{"Fehler:            a"}, syncStart, false},
    };
}

// The log is deleted before each case so c.log covers this run alone; report.txt is simply
// overwritten.
TEST_F(RunFrameTest, WritesTheWholeReportAndEventLogForEveryOutcome) {
    for (const OutcomeCase& c : OutcomeCases()) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove(folders_.appDataPath + "quillav.log");
        Run(c.kind, c.task, [&](RunFrame& frame) { c.work(frame, state_); });
        EXPECT_EQ(Report(), ReportText(c.report));
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(state_.ErrorsOccured, c.errorsOccured);
        // The frame empties all four lists after writing them, and re-arming the scheduler is
        // always the last window call.
        EXPECT_TRUE(state_.LogMessages.empty() && state_.ErrorFiles.empty() &&
                    state_.DeletedFiles.empty() && state_.SavedFiles.empty());
        EXPECT_EQ(view_.events.back(), "ArmScheduler");
    }
}

// Each iteration runs one backup and one sync that throw. The box text is a kind-specific line, an
// empty line, then the exception message, and PreventErrors suppresses both boxes.
TEST_F(RunFrameTest, TheErrorBoxShowsUnlessErrorsArePrevented) {
    for (const bool prevent : {true, false}) {
        options_.PreventErrors = prevent;
        view_.errorBoxes.clear();
        Run(TaskKind::Backup, "Webseite", [](RunFrame&) { throw std::runtime_error("kaputt"); });
        Run(TaskKind::Sync, "Daten", [](RunFrame&) { throw std::runtime_error("weg"); });
        const std::vector<std::string> expected{
            "Der Backup-Vorgang wurde abgebrochen:\r\n\r\nkaputt",
            "Die Synchronisation wurde abgebrochen:\r\n\r\nweg"};
        EXPECT_EQ(view_.errorBoxes, prevent ? std::vector<std::string>{} : expected);
    }
}

// Leftovers from an earlier run must be reset before the work sees the state. The flags must also
// be false after a run that raised none.
TEST_F(RunFrameTest, TakesTheWindowOverAndHandsItBackInOrder) {
    state_.ExecutionCancelled = true;  // leftovers of an earlier run
    state_.ErrorsOccured = true;
    state_.ErrorFiles = {"Nicht gesichert:   alt"};
    state_.LogMessages = {"alt"};
    state_.FTPSize = 123;
    state_.LastRefresh = 7;
    state_.LastNoop = 9;
    std::vector<std::string> seenByWork;
    Run(TaskKind::Backup, "Webseite", [&](RunFrame&) {
        seenByWork = view_.events;
        EXPECT_EQ(state_.CurrentTaskName, "Webseite");
        // The frame resets the size to -1 and both counters to 0 before the work runs.
        EXPECT_EQ(state_.FTPSize, -1);
        EXPECT_EQ(state_.LastRefresh + state_.LastNoop, 0u);
        EXPECT_TRUE(state_.ErrorFiles.empty());
        EXPECT_EQ(state_.LogMessages.size(), 14u);  // banner, two empty, Auftrag, Typ, empty
    });

    // The scheduler is stopped before anything else, and the work starts after the log-in text is
    // shown.
    const std::vector<std::string> start{
        "StopScheduler",
        "ProcessMessages",  // after the event-log entry
        "ActualBar 0",
        "TotalBar 0",
        "Speed ",
        "Actual Auftragsdaten werden geladen...",
        "TrayHint Webseite (0%)",
        "ProcessMessages",
        "BeginRunDisplay Der Backup-Auftrag \"Webseite\" wird momentan durchgeführt.",
        "Actual FTP-Login wird durchgeführt...",
        "ProcessMessages",
    };
    EXPECT_EQ(seenByWork, start);
    // A task without a settings key shows "manuell" as its next run. The tray hint returns to the
    // program name before the window is handed back.
    const std::vector<std::string> end{
        "ProcessMessages",
        "UpdateTaskRow Backups Webseite | manuell | 13. Dezember 2026 , 14:07 Uhr",
        "TrayHint Quillaverendorix",
        "EndRunDisplay",
        "ArmScheduler",
    };
    // Slicing at start.size() relies on the work itself adding no window calls.
    EXPECT_EQ(std::vector<std::string>(view_.events.begin() + start.size(), view_.events.end()),
              end);
    EXPECT_FALSE(state_.ExecutionCancelled);
    EXPECT_FALSE(state_.ErrorsOccured);
}

TEST_F(RunFrameTest, SynchronisationTitle) {
    Run(TaskKind::Sync, "Daten");
    EXPECT_NE(std::find(view_.events.begin(), view_.events.end(),
                        "BeginRunDisplay Der Synchronisations-Auftrag \"Daten\" wird momentan "
                        "durchgeführt."),
              view_.events.end());
}

// The backup key gets NextExec 18:00 and LastExec kStart. The sync task has no key and none is
// created, yet its row is still updated, with "manuell".
TEST_F(RunFrameTest, StoresTheRunTimesInTheTaskKeyAndShowsThemInItsRow) {
    AddDailyTask(TaskKind::Backup, "Webseite");
    Run(TaskKind::Backup, "Webseite");
    Run(TaskKind::Sync, "Verschwunden");  // no key: none is made for it

    const SettingsKey key =
        *settings_.OpenKey(TaskStore::TaskKeyPath(TaskKind::Backup, "Webseite"));
    EXPECT_EQ(key.ReadDateTime("NextExec"), EncodeDateTime({2026, 12, 13}, {18, 0}));
    EXPECT_EQ(key.ReadDateTime("LastExec"), kStart);
    EXPECT_FALSE(settings_.KeyExists(TaskStore::TaskKeyPath(TaskKind::Sync, "Verschwunden")));
    std::vector<std::string> rows;
    std::copy_if(view_.events.begin(), view_.events.end(), std::back_inserter(rows),
                 [](const std::string& e) { return e.rfind("UpdateTaskRow", 0) == 0; });
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "UpdateTaskRow Backups Webseite | 13. Dezember 2026 , 18:00 Uhr | "
                        "13. Dezember 2026 , 14:07 Uhr",
                        "UpdateTaskRow Synchronisations Verschwunden | manuell | "
                        "13. Dezember 2026 , 14:07 Uhr"}));
}

// The key is enabled but has no time, so no next run can be computed. The report is still complete
// and the window is still handed back.
TEST_F(RunFrameTest, FinishesEvenWhenTheRunTimesCannotBeComputed) {
    settings_.CreateKey(TaskStore::TaskKeyPath(TaskKind::Backup, "Kaputt"))
        .WriteBool("AutomaticEnabled", true);  // a schedule without its time
    Run(TaskKind::Backup, "Kaputt");
    EXPECT_EQ(Report(), ReportText(Header("Kaputt", "Backup") + std::vector<std::string>{""} +
                                   kTimes + std::vector<std::string>{""}));
    const std::vector<std::string> end{"TrayHint Quillaverendorix", "EndRunDisplay",
                                       "ArmScheduler"};
    EXPECT_EQ(std::vector<std::string>(view_.events.end() - 3, view_.events.end()), end);
}

// A report path below a regular file cannot be created. Even with ShowReports always, nothing is
// opened, while LastExec, the row and the hand-back still happen.
TEST_F(RunFrameTest, AReportThatCannotBeWrittenStopsNoLaterStep) {
    std::ofstream(dir_ / "file") << "x";
    folders_.reportsPath = (dir_ / "file").string() + "/";  // below a regular file
    options_.ShowReports = kShowReportsAlways;
    AddDailyTask(TaskKind::Sync, "Daten");
    Run(TaskKind::Sync, "Daten", [](RunFrame& frame) { frame.SetLoginFailed(); });

    EXPECT_TRUE(view_.openedReports.empty());
    EXPECT_EQ(settings_.OpenKey(TaskStore::TaskKeyPath(TaskKind::Sync, "Daten"))
                  ->ReadDateTime("LastExec"),
              kStart);
    const std::vector<std::string> end{
        "UpdateTaskRow Synchronisations Daten | 13. Dezember 2026 , 18:00 Uhr | "
        "13. Dezember 2026 , 14:07 Uhr",
        "TrayHint Quillaverendorix", "EndRunDisplay", "ArmScheduler"};
    EXPECT_EQ(std::vector<std::string>(view_.events.end() - 4, view_.events.end()), end);
}

TEST_F(RunFrameTest, OpensTheReportAsTheOptionSays) {
    const auto success = [](RunFrame&, RunState&) {};
    const auto errorFile = [](RunFrame&, RunState& state) {
        state.ErrorFiles.push_back("Nicht gesichert:   a");
    };
    const auto errorLine = [](RunFrame&, RunState& state) {
        state.LogMessages.push_back("Fehler:            a");
        state.ErrorsOccured = true;
    };
    const auto cancelled = [](RunFrame&, RunState& state) { state.ExecutionCancelled = true; };
    const auto loginFailed = [](RunFrame& frame, RunState&) { frame.SetLoginFailed(); };
    // Always opens even on success; on errors opens for an error file, an error line, a cancel or
    // a failed log-in; never opens for none.
    const std::vector<std::tuple<int, std::function<void(RunFrame&, RunState&)>, bool>> cases{
        {kShowReportsAlways, success, true},     {kShowReportsOnErrors, success, false},
        {kShowReportsOnErrors, errorFile, true}, {kShowReportsOnErrors, errorLine, true},
        {kShowReportsOnErrors, cancelled, true}, {kShowReportsOnErrors, loginFailed, true},
        {kShowReportsNever, loginFailed, false}, {kShowReportsNever, errorFile, false},
    };
    for (const auto& [rule, work, opens] : cases) {
        options_.ShowReports = rule;
        view_.openedReports.clear();
        Run(TaskKind::Sync, "Daten", [&](RunFrame& frame) { work(frame, state_); });
        // With SaveReports off the opened file is always reportsPath plus report.txt.
        const std::vector<std::filesystem::path> expected{folders_.reportsPath + "report.txt"};
        EXPECT_EQ(view_.openedReports, opens ? expected : std::vector<std::filesystem::path>{})
            << "rule " << rule;
    }
}

TEST_F(RunFrameTest, WithoutSaveReportsEveryRunReplacesTheOneReport) {
    Run(TaskKind::Backup, "Erster", [](RunFrame& frame) { frame.SetLoginFailed(); });
    Run(TaskKind::Sync, "Zweiter");
    EXPECT_EQ(ReportFiles(), std::vector<std::string>{"report.txt"});
    // The second run's sync report replaces the first; a sync without endpoints has no empty line
    // before the times.
    EXPECT_EQ(Report(), ReportText(Header("Zweiter", "Synchronisation") + kTimes +
                                   std::vector<std::string>{""}));
}

// Names are the task name plus the start's day and minute. Two runs in the same minute share one
// file, and the second, successful run's text, without an Abbruch line, wins.
TEST_F(RunFrameTest, WithSaveReportsEachTaskAndMinuteHasItsReport) {
    options_.SaveReports = true;
    Run(TaskKind::Backup, "Webseite", [](RunFrame& frame) { frame.SetLoginFailed(); });
    Run(TaskKind::Backup, "Webseite");  // the same minute: replaces the first
    EXPECT_EQ(ReportFiles(), std::vector<std::string>{"Webseite 13-12-2026 14-07.txt"});
    EXPECT_EQ(Report("Webseite 13-12-2026 14-07.txt"),
              ReportText(Header("Webseite", "Backup") + std::vector<std::string>{""} + kTimes +
                         std::vector<std::string>{""}));
}

// ErrorsOccured alone counts as completed with errors. A cancel outranks a failed log-in in the
// last case.
TEST_F(RunFrameTest, TellsTheCallerHowTheRunEnded) {
    const std::pair<std::function<void(RunFrame&)>, RunOutcome> cases[] = {
        {[](RunFrame&) {}, RunOutcome::Success},
        {[&](RunFrame&) { state_.ErrorFiles.push_back("Nicht gesichert:   /a"); },
         RunOutcome::CompletedWithErrors},
        {[&](RunFrame&) { state_.ErrorsOccured = true; }, RunOutcome::CompletedWithErrors},
        {[](RunFrame& frame) { frame.SetLoginFailed(); }, RunOutcome::LoginFailed},
        {[](RunFrame& frame) { frame.SetAborted("weg"); }, RunOutcome::Aborted},
        {[](RunFrame&) { throw std::runtime_error("kaputt"); }, RunOutcome::UnexpectedError},
        {[&](RunFrame& frame) {
             frame.SetLoginFailed();
             state_.ExecutionCancelled = true;
         },
         RunOutcome::Cancelled},
    };
    for (const auto& [work, outcome] : cases) {
        EXPECT_EQ(Run(TaskKind::Sync, "Web", work), outcome);
        EXPECT_TRUE(state_.ErrorFiles.empty());  // the frame empties the lists afterwards
    }
}

}  // namespace
}  // namespace quillav
