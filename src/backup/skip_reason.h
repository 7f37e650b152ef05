#pragma once

namespace quillav {

// Why a file could not go into the archive, numbered as the event log's
// "Datei ... übersprungen (SkipReason: n)" entries have always shown them. This engine meets
// only FileOpenError: a downloaded temporary file that exists but cannot be opened for reading
// as a regular file when the archive step takes it. The other numbers stay reserved so that a
// number in an old log keeps its meaning.
enum class SkipReason : int {
    BadPassword = 0,
    NoOverwrite = 1,
    FileOpenError = 2,
    CreateError = 3,
    ExcludeList = 4,
    ArchiveBitNotSet = 5,
    NoFileToFreshen = 6,
    SkippedInStartEvent = 7,
};

}  // namespace quillav
