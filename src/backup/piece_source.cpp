/*
 * Adapts PieceSource subclasses to libzip's callback sources. Command dispatches each libzip
 * request. Read copies out of the buffer and asks Produce for more whenever it is empty. A
 * ZipError thrown by a subclass is stored in error_, where libzip fetches it with
 * ZIP_SOURCE_ERROR. Ownership passes to libzip in Create and ends when ZIP_SOURCE_FREE deletes the
 * object.
 */
#include "backup/piece_source.h"

#include <algorithm>
#include <cstring>

#include "backup/zip_archive.h"

namespace quillav {

PieceSource::PieceSource(std::size_t bufferSize) : bufferSize_(bufferSize) {
    zip_error_init(&error_);
}

PieceSource::~PieceSource() {
    zip_error_fini(&error_);
}

zip_source* PieceSource::Create(std::unique_ptr<PieceSource> source) {
    zip_source* created = CreateFunctionSource(
        [](void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
            return static_cast<PieceSource*>(state)->Command(data, length, command);
        },
        source.get());
    // The release comes only after CreateFunctionSource has returned; if that throws, the
    // unique_ptr still frees the source.
    source.release();  // libzip's now
    return created;
}

void PieceSource::SetPiece(std::size_t size) {
    begin_ = 0;
    end_ = size;
}

zip_int64_t PieceSource::Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    try {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                buffer_.resize(bufferSize_);
                // The positions are reset so that a reopened source starts with an empty piece,
                // which Open may then fill.
                begin_ = end_ = 0;
                ended_ = false;
                Open();
                return 0;
            case ZIP_SOURCE_READ:
                return Read(static_cast<std::uint8_t*>(data), length);
            case ZIP_SOURCE_CLOSE:
                // Swapping with an empty vector frees the memory, which clear() would keep.
                std::vector<std::uint8_t>().swap(buffer_);
                Close();
                return 0;
            case ZIP_SOURCE_STAT:
                return Stat(data, length);
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error_, data, length);
            case ZIP_SOURCE_FREE:
                // This is libzip's last call: the object deletes itself, so nothing of it may be
                // touched afterwards.
                delete this;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_READABLE;
            default:
                throw ZipErrorOfCode(ZIP_ER_OPNOTSUPP);
        }
    } catch (const ZipError& failure) {
        // The library and system codes are kept so that libzip's later ZIP_SOURCE_ERROR request
        // returns them.
        zip_error_set(&error_, failure.ZipCode(), failure.SystemCode());
        return -1;
    }
}

zip_int64_t PieceSource::Read(std::uint8_t* data, zip_uint64_t length) {
    zip_uint64_t delivered = 0;
    while (delivered < length && !ended_) {
        if (begin_ == end_) {
            // An empty piece from Produce just loops again, and only a false ends the data, so
            // Read returns fewer bytes than asked only at the end.
            ended_ = !Produce();
            continue;
        }
        const auto step =
            static_cast<std::size_t>(std::min<zip_uint64_t>(length - delivered, end_ - begin_));
        std::memcpy(data + delivered, buffer_.data() + begin_, step);
        begin_ += step;
        delivered += step;
    }
    return static_cast<zip_int64_t>(delivered);
}

zip_int64_t PieceSource::Stat(void* data, zip_uint64_t length) {
    auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
    if (stat == nullptr) {
        return -1;
    }
    Describe(*stat);
    return sizeof(zip_stat_t);
}

}  // namespace quillav
