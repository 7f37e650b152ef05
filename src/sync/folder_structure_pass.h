#pragma once

namespace quillav {

struct SyncJob;

// Makes every source folder exist on the target side and takes the target's matching folders
// off its list. The run's direction decides which side is which.
void RunFolderStructurePass(SyncJob& job);

}  // namespace quillav
