#pragma once

namespace quillav {

class RunFrame;
struct BackupJob;

// The archive step of a run that got through its downloads: puts the downloaded files (under
// their remote paths, with their remote times) and the folder entries into the archive, writes
// it under its working name, verifies it, and only then lets it take the previous archive's
// place (rotating the generations of a full archive). A cancel, a failure or a verification
// problem leaves every previous archive as it was. On success the frame learns the archive's
// path and size for the report.
void RunArchivePhase(BackupJob& job, RunFrame& frame);

}  // namespace quillav
