#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quillav {

// A libzip source whose data a subclass makes piece by piece into an output buffer, which this
// hands out as libzip reads. A failure is a ZipError thrown by the subclass; it becomes the
// source's error.
class PieceSource {
  public:
    virtual ~PieceSource();
    PieceSource(const PieceSource&) = delete;
    PieceSource& operator=(const PieceSource&) = delete;

    // Hands the source to libzip, which frees it. Throws ZipError (the source is freed then).
    static zip_source* Create(std::unique_ptr<PieceSource> source);

  protected:
    explicit PieceSource(std::size_t bufferSize);

    // Begins the data; may put a first piece in place (SetPiece).
    virtual void Open() = 0;
    // Puts the next piece into the buffer (SetPiece, which may be empty); false once there is
    // none left.
    virtual bool Produce() = 0;
    virtual void Close() = 0;
    // What libzip is to know of the data (sizes, CRC-32, methods).
    virtual void Describe(zip_stat_t& stat) = 0;

    std::uint8_t* Buffer() { return buffer_.data(); }
    std::size_t BufferSize() const { return buffer_.size(); }
    void SetPiece(std::size_t size);
    // Whether every byte has been handed out.
    bool Ended() const { return ended_; }

  private:
    zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t Read(std::uint8_t* data, zip_uint64_t length);
    zip_int64_t Stat(void* data, zip_uint64_t length);

    std::size_t bufferSize_;
    zip_error_t error_;
    // only while open: libzip keeps every entry's source until the archive is written
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

}  // namespace quillav
