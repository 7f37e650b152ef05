/*
 * Gives libzip a source that reads one local file through a plain descriptor and reports its
 * progress to a ZipFileEvents object. Command sends each libzip command to Open, Read, Close or
 * Stat, which all share one TrackedFile that libzip owns from creation until ZIP_SOURCE_FREE
 * deletes it. Open reports the start with the file's size, each read reports its byte count, and
 * Close reports the end only once a read has returned zero. An exception from a handler is stored
 * in events.failure and becomes ZIP_ER_INTERNAL, so libzip stops writing.
 */
#include "backup/tracked_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>

#include "backup/zip_archive.h"

namespace quillav {
namespace {

// State of one source. `events` is a reference, so the ZipFileEvents object must outlive the
// source.
struct TrackedFile {
    std::string path;
    std::string entryName;
    ZipFileEvents& events;
    int descriptor = -1;
    // Set by each read and checked by Close to decide whether FileEnded is sent.
    bool atEnd = false;
    // Filled by failing commands and handed to libzip through ZIP_SOURCE_ERROR.
    zip_error_t error{};
};

// Runs an event handler; an exception is kept for the caller and fails the libzip command.
template <typename Handler>
bool Notify(TrackedFile& file, Handler handler) {
    try {
        handler();
        return true;
    } catch (...) {
        // Only the latest exception is kept, for the caller to raise again once libzip has failed
        // the command.
        file.events.failure = std::current_exception();
        zip_error_set(&file.error, ZIP_ER_INTERNAL, 0);
        return false;
    }
}

zip_int64_t Open(TrackedFile& file) {
    // O_CLOEXEC keeps the descriptor from passing into child processes.
    file.descriptor = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.descriptor < 0) {
        zip_error_set(&file.error, ZIP_ER_OPEN, errno);
        return -1;
    }
    file.atEnd = false;
    struct stat info {};
    // When fstat fails, the start is reported with size 0 rather than failing the open.
    const std::uint64_t size =
        ::fstat(file.descriptor, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return Notify(file, [&] { file.events.FileStarted(file.entryName, size); }) ? 0 : -1;
}

zip_int64_t Read(TrackedFile& file, void* data, zip_uint64_t length) {
    const ssize_t read = ::read(file.descriptor, data, length);
    if (read < 0) {
        zip_error_set(&file.error, ZIP_ER_READ, errno);
        return -1;
    }
    // Example: for a 10-byte file, a first read returns 10 and atEnd stays false; the next read
    // returns 0 and sets it.
    file.atEnd = read == 0;
    const auto count = static_cast<std::uint64_t>(read);
    return Notify(file, [&] { file.events.BytesRead(count); }) ? read : -1;
}

zip_int64_t Close(TrackedFile& file) {
    ::close(file.descriptor);
    file.descriptor = -1;
    // A close before the end (libzip stopped early) sends no FileEnded, so a file is only reported
    // complete when it was read through.
    if (!file.atEnd) {
        return 0;
    }
    return Notify(file, [&] { file.events.FileEnded(file.entryName); }) ? 0 : -1;
}

zip_int64_t Stat(TrackedFile& file, void* data, zip_uint64_t length) {
    // The macro checks that the buffer is large enough for a zip_stat_t and sets the error
    // otherwise.
    auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &file.error);
    if (stat == nullptr) {
        return -1;
    }
    struct stat info {};
    // Stat goes by path, so it works whether or not the descriptor is open.
    if (::stat(file.path.c_str(), &info) != 0) {
        zip_error_set(&file.error, ZIP_ER_READ, errno);
        return -1;
    }
    zip_stat_init(stat);
    stat->size = static_cast<zip_uint64_t>(info.st_size);
    stat->mtime = info.st_mtime;
    stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    return sizeof(zip_stat_t);
}

zip_int64_t Command(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& file = *static_cast<TrackedFile*>(state);
    switch (command) {
        case ZIP_SOURCE_OPEN:
            return Open(file);
        case ZIP_SOURCE_READ:
            return Read(file, data, length);
        case ZIP_SOURCE_CLOSE:
            return Close(file);
        case ZIP_SOURCE_STAT:
            return Stat(file, data, length);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&file.error, data, length);
        case ZIP_SOURCE_FREE:
            if (file.descriptor >= 0) {
                ::close(file.descriptor);
            }
            zip_error_fini(&file.error);
            // After FREE libzip makes no more calls, so the state is deleted here, closing a
            // descriptor still open.
            delete &file;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Only reading is offered; every other command falls to the default branch and fails
            // with ZIP_ER_OPNOTSUPP.
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            zip_error_set(&file.error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

}  // namespace

zip_source* CreateTrackedFileSource(const std::string& file, const std::string& entryName,
                                    ZipFileEvents& events) {
    auto* state = new TrackedFile{file, entryName, events};
    zip_error_init(&state->error);
    try {
        // Until this call succeeds libzip does not own the state, so a thrown ZipError must free
        // it here.
        return CreateFunctionSource(Command, state);
    } catch (const ZipError&) {
        zip_error_fini(&state->error);
        delete state;
        throw;
    }
}

}  // namespace quillav
