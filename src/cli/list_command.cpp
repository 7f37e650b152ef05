/*
 * Prints the stored tasks as aligned columns. The rows come already formatted from
 * ReadTaskListRows for the given regional format, and values it could not read are reported on err
 * first.
 */
#include "cli/list_command.h"

#include "cli/cli_output.h"
#include "scheduling/task_list_rows.h"

namespace quillav::cli {

void ListTasks(SettingsStore& store, const RegionalFormat& format, std::ostream& out,
               std::ostream& err) {
    const TaskListReading reading = ReadTaskListRows(store, format);
    // Unreadable values are only reported; the listing still goes on with the rows that were
    // returned.
    if (!reading.unreadable.empty()) {
        err << "quillav-cli: " << UnreadableValuesText(reading.unreadable) << "\n";
    }
    const auto& tasks = reading.rows;
    if (tasks.empty()) {
        out << "Es sind noch keine Aufträge gespeichert.\n"
               "Einen Auftrag legt \"quillav-cli save DATEI\" aus einer Auftragsdatei an "
               "(Schlüssel=Wert je Zeile;\nBeispiel in README.md, alle Befehle mit "
               "\"quillav-cli --help\").\n";
        return;
    }
    // The header is the first row so FormatColumns aligns it with the task rows.
    std::vector<std::vector<std::string>> rows{
        {"Art", "Auftragsname", "Nächste Durchführung", "Letzte Durchführung"}};
    for (const auto& task : tasks) {
        rows.push_back({TaskGroupName(task.kind), task.name, task.nextRun, task.lastRun});
    }
    out << FormatColumns(rows);
}

}  // namespace quillav::cli
