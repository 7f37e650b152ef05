#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quillav {

struct SyncJob;

// The frame of both file passes: per source file it resets the file's display, passes over
// the file once the run is cancelled, shows that the file is being checked, lets `processFile`
// do the work (given the file's position in `sources`) and then moves the total bar on. It ends at
// once when the log-in failed. `folders` is the number of source folders, counted into the total
// bar before the files.
void RunFilePass(SyncJob& job, const std::vector<std::string>& sources, std::size_t folders,
                 const std::function<void(std::size_t)>& processFile);

}  // namespace quillav
