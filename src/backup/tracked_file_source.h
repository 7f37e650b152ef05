#pragma once

#include <cstdint>
#include <exception>
#include <string>

struct zip_source;

namespace quillav {

// Hears what libzip does with the files it reads while it writes an archive. An exception of a
// handler cannot pass through libzip: the source keeps it in `failure` and fails the read, so
// that the writing stops and the caller can raise it again.
class ZipFileEvents {
  public:
    virtual ~ZipFileEvents() = default;
    virtual void FileStarted(const std::string& entryName, std::uint64_t size) = 0;
    virtual void BytesRead(std::uint64_t count) = 0;
    virtual void FileEnded(const std::string& entryName) = 0;

    std::exception_ptr failure;
};

// A libzip source that reads a local file for the entry `entryName` and tells `events` when it
// begins, how many bytes it read and when it read the file to its end. libzip's own progress
// counts entries; this is what lets the window count bytes.
zip_source* CreateTrackedFileSource(const std::string& file, const std::string& entryName,
                                    ZipFileEvents& events);

}  // namespace quillav
