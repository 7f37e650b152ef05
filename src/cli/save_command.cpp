/*
 * Stores a task described in a task file from the command line. SaveCommand parses the options,
 * opens the file and lets ReadTaskFile build the task. Save then takes the password from standard
 * input if asked, parses the time text into the schedule and hands the task to SaveTask with a
 * fresh settings store and event log. The catch blocks sort errors by exception type: a task file
 * error counts as usage, and a rejected field or any other exception means nothing was saved.
 */
#include "cli/save_command.h"

#include <fstream>
#include <iostream>
#include <optional>

#include "assistant/task_saving.h"
#include "cli/cli_output.h"
#include "cli/task_file.h"
#include "logging/event_log.h"
#include "platform/regional_format.h"
#include "scheduling/task_list_rows.h"
#include "shell/working_folders.h"
#include "store/password_scrambler.h"

namespace quillav::cli {
namespace {

struct SaveArguments {
    bool overwrite = false;
    bool passwordFromStdin = false;
    std::string editing;
    std::string file;
};

// Flags may come in any order. The first argument not starting with "--" is the file, and a second
// such argument is an error. A trailing "--edit" without a name falls through to the error branch
// because it starts with "--".
std::optional<SaveArguments> ParseArguments(const std::vector<std::string>& args,
                                            std::ostream& err) {
    SaveArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--overwrite") {
            parsed.overwrite = true;
        } else if (args[i] == "--password-stdin") {
            parsed.passwordFromStdin = true;
        } else if (args[i] == "--edit" && i + 1 < args.size()) {
            parsed.editing = args[++i];
        } else if (parsed.file.empty() && !args[i].starts_with("--")) {
            parsed.file = args[i];
        } else {
            err << "quillav-cli save: unerwartete Angabe \"" << args[i] << "\".\n";
            return std::nullopt;
        }
    }
    if (parsed.file.empty()) {
        err << "quillav-cli save: Es wurde keine Auftragsdatei angegeben.\n";
        return std::nullopt;
    }
    return parsed;
}

// The assistant's messages break their line with "\r"; a terminal wants a blank.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r') {
            c = ' ';
        }
    }
    return text;
}

// Maps a rejected field back to the task file key that sets it, so the message names what the user
// wrote.
std::string FieldKey(TaskField field) {
    switch (field) {
        case TaskField::Picks:
            return "Files/Folders";
        case TaskField::Time:
            return "MultiTime";
        case TaskField::Target:
            return "Create";
        case TaskField::Name:
            return "Name";
    }
    return {};
}

int Save(const SaveArguments& args, TaskFile file, std::istream& in, std::ostream& out) {
    std::visit(
        [&](auto& task) {
            // std::getline empties the string before reading, so with this flag the first line of
            // standard input replaces any password the file gave.
            if (args.passwordFromStdin) {
                std::getline(in, task.connection.password);
            }
            task.schedule.multiTime = ParseTimeOfDay(file.multiTimeText);
        },
        file.task);

    SettingsStore store(SettingsStore::DefaultFile());
    const WorkingFolders folders = SettleWorkingFolders(store);
    const RegionalFormat format;
    EventLog log(folders.appDataPath, format, DefaultClock());
    TaskSaveContext context{store, DefaultClock(), log};
    const bool saved = std::visit(
        [&](auto& task) {
            // The clash callback simply answers with --overwrite, so an existing task of that name
            // is replaced only when the flag was given.
            return SaveTask(context, task, args.editing, [&] { return args.overwrite; });
        },
        file.task);
    if (!saved) {
        // Caught by SaveCommand's std::exception branch, so a name clash exits as a failure rather
        // than a usage error.
        throw std::runtime_error(
            "Es existiert bereits ein Auftrag mit dieser Bezeichnung! Mit --overwrite wird er "
            "ersetzt.");
    }
    std::visit(
        [&](auto& task) {
            // The variant holds either a BackupTask or a SyncTask, so the alternative's type alone
            // picks the wording.
            const bool backup = std::is_same_v<std::decay_t<decltype(task)>, BackupTask>;
            out << (backup ? "Backup-Auftrag" : "Synchronisations-Auftrag") << " \"" << task.name
                << "\" gespeichert.\n";
        },
        file.task);
    return kExitOk;
}

}  // namespace

int SaveCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
    const auto parsed = ParseArguments(args, err);
    if (!parsed) {
        return kExitUsage;
    }
    std::ifstream file(parsed->file);
    if (!file) {
        err << "quillav-cli save: Die Auftragsdatei \"" << parsed->file
            << "\" kann nicht gelesen werden.\n";
        return kExitUsage;
    }
    try {
        // The current time from DefaultClock becomes `today`, which ReadTaskFile uses for the
        // schedule a new task starts with.
        return Save(*parsed, ReadTaskFile(file, DefaultClock().Now()), in, out);
    } catch (const TaskFileError& error) {
        err << "quillav-cli save: " << error.what() << "\n";
        return kExitUsage;
    } catch (const TaskInputError& error) {
        err << "quillav-cli save: Angabe \"" << FieldKey(error.Field())
            << "\": " << OneLine(error.what()) << "\n";
        return kExitFailed;
    } catch (const std::exception& error) {
        err << "quillav-cli save: " << OneLine(error.what()) << "\n";
        return kExitFailed;
    }
}

}  // namespace quillav::cli
