/*
 * Gives each task kind its key name and orders names ignoring ASCII case, the way the store
 * compares them.
 */
#include "store/task_records.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace quillav {

std::string_view KindKeyName(TaskKind kind) {
    return kind == TaskKind::Backup ? "Backups" : "Synchronisations";
}

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    // The unsigned cast sorts bytes above 127 after all ASCII ones.
    auto fold = [](char c) { return static_cast<unsigned char>(AsciiUpper(c)); };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

}  // namespace quillav
