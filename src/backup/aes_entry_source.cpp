/*
 * Builds the stored form of a ZIP entry on the fly, as a PieceSource that libzip reads. Open takes
 * fresh keys from the pool and puts the salt and verifier into the first piece. Each Produce
 * deflates the next plain data and encrypts it in place, and once deflate has ended one more
 * Produce emits the authentication code. The CRC-32 and sizes counted along the way reach libzip
 * through Describe once the source has ended. Close releases the deflater, the cipher and the
 * input buffer, so the source can be opened again; the destructor frees the plain source.
 */
#include "backup/aes_entry_source.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "backup/aes_key_pool.h"
#include "backup/piece_source.h"
#include "backup/zip_archive.h"

namespace quillav {
namespace {

constexpr int kDeflateLevel = 6;
constexpr int kRawDeflateWindow = -MAX_WBITS;  // no zlib header: ZIP stores raw deflate
// Memory level 8 is zlib's default.
constexpr int kDeflateMemory = 8;
constexpr std::size_t kChunk = 128 * 1024;

class AesEntry final : public PieceSource {
  public:
    AesEntry(zip_source* plain, AesKeyPool& keys)
        : PieceSource(kChunk), plain_(plain), keys_(keys) {}
    ~AesEntry() override {
        EndDeflate();
        zip_source_free(plain_);
    }

  private:
    void Open() override;
    // The next cipher text, or the authentication code at the end.
    bool Produce() override;
    void Close() override;
    void Describe(zip_stat_t& stat) override;
    [[noreturn]] void FailFromPlain();
    void Deflate();
    void EndDeflate();

    zip_source* plain_;
    AesKeyPool& keys_;
    std::unique_ptr<WinZipAesStream> cipher_;
    z_stream deflater_{};
    bool deflating_ = false;
    bool plainEnded_ = false;
    bool deflated_ = false;
    bool finished_ = false;  // authentication code produced
    // only while open
    std::vector<std::uint8_t> input_;
    std::uint32_t crc_ = 0;
    std::uint64_t plainSize_ = 0;
    std::uint64_t storedSize_ = 0;
};

void AesEntry::FailFromPlain() {
    const zip_error_t* failure = zip_source_error(plain_);
    throw ZipError(zip_error_code_zip(failure), zip_error_code_system(failure),
                   zip_error_strerror(const_cast<zip_error_t*>(failure)));
}

void AesEntry::EndDeflate() {
    if (deflating_) {
        deflateEnd(&deflater_);
        deflating_ = false;
    }
}

void AesEntry::Open() {
    if (zip_source_open(plain_) < 0) {
        FailFromPlain();
    }
    // The input buffer exists only while the source is open; Close releases it.
    input_.resize(kChunk);
    try {
        const WinZipAesKeys keys = keys_.TakeFresh();
        cipher_ = std::make_unique<WinZipAesStream>(keys);
        // The first piece is the salt followed by the verifier, both written straight into the
        // output buffer.
        std::copy(keys.salt.begin(), keys.salt.end(), Buffer());
        std::copy(keys.verifier.begin(), keys.verifier.end(), Buffer() + kAesSaltSize);
    } catch (const ZipError&) {
        // The plain source is closed before rethrowing, so a failed Open leaves nothing open.
        zip_source_close(plain_);
        throw;
    }
    // Resetting the stream lets a reopened source start a new deflate run.
    deflater_ = z_stream{};
    if (deflateInit2(&deflater_, kDeflateLevel, Z_DEFLATED, kRawDeflateWindow, kDeflateMemory,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        zip_source_close(plain_);
        throw ZipErrorOfCode(ZIP_ER_ZLIB);
    }
    deflating_ = true;
    // Resetting these flags lets a Close followed by another Open produce the entry afresh.
    plainEnded_ = deflated_ = finished_ = false;
    SetPiece(kAesSaltSize + kAesVerifierSize);
    crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    plainSize_ = 0;
    storedSize_ = kAesSaltSize + kAesVerifierSize;
}

// Runs deflate until it gives output or has ended; reads plain data as it needs it.
void AesEntry::Deflate() {
    for (;;) {
        // More plain data is read only once deflate has consumed everything it was given.
        if (deflater_.avail_in == 0 && !plainEnded_) {
            const zip_int64_t read = zip_source_read(plain_, input_.data(), input_.size());
            if (read < 0) {
                FailFromPlain();
            }
            plainEnded_ = read == 0;
            const auto count = static_cast<std::size_t>(read);
            // The CRC-32 and the plain size are counted as data is read; the final read of 0 adds
            // nothing.
            crc_ = static_cast<std::uint32_t>(crc32(crc_, input_.data(), static_cast<uInt>(count)));
            plainSize_ += count;
            deflater_.next_in = input_.data();
            deflater_.avail_in = static_cast<uInt>(count);
        }
        deflater_.next_out = Buffer();
        deflater_.avail_out = static_cast<uInt>(BufferSize());
        // Z_FINISH is passed only once the plain data has ended and all of it has been fed in.
        const int flush = plainEnded_ && deflater_.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH;
        const int result = deflate(&deflater_, flush);
        if (result == Z_STREAM_ERROR) {
            throw ZipErrorOfCode(ZIP_ER_ZLIB);
        }
        deflated_ = result == Z_STREAM_END;
        const std::size_t produced = BufferSize() - deflater_.avail_out;
        // A pass with no output goes round again. The end of the stream is handed on even when
        // empty, so Produce moves on to the code next time.
        if (produced > 0 || deflated_) {
            // Encryption runs in place over the deflated bytes before they become the piece.
            cipher_->Encrypt(Buffer(), produced);
            SetPiece(produced);
            storedSize_ += produced;
            return;
        }
    }
}

bool AesEntry::Produce() {
    if (finished_) {
        return false;
    }
    if (!deflated_) {
        Deflate();
        return true;
    }
    const auto code = cipher_->Mac();
    std::copy(code.begin(), code.end(), Buffer());
    SetPiece(code.size());
    storedSize_ += code.size();
    finished_ = true;
    return true;
}

void AesEntry::Close() {
    EndDeflate();
    cipher_.reset();
    std::vector<std::uint8_t>().swap(input_);
    if (zip_source_close(plain_) < 0) {
        FailFromPlain();
    }
}

void AesEntry::Describe(zip_stat_t& stat) {
    if (zip_source_stat(plain_, &stat) < 0) {
        FailFromPlain();
    }
    // The sizes and CRC of the plain source do not describe the stored form, so the compressed
    // size and CRC are withdrawn until this source has counted them.
    stat.valid &= ~(ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC);
    stat.comp_method = ZIP_CM_DEFLATE;
    stat.encryption_method = ZIP_EM_AES_256;
    stat.valid |= ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    // Only after the last piece are the counted plain size, stored size and CRC-32 reported.
    if (Ended()) {
        stat.size = plainSize_;
        stat.comp_size = storedSize_;
        stat.crc = crc_;
        stat.valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
    }
}

}  // namespace

zip_source* CreateAesEntrySource(zip_source* plain, AesKeyPool& keys) {
    // freed, `plain` with it, also when libzip cannot take it
    return PieceSource::Create(std::make_unique<AesEntry>(plain, keys));
}

}  // namespace quillav
