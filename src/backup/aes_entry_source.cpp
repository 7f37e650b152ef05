#include "backup/aes_entry_source.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "backup/aes_key_pool.h"
#include "backup/zip_archive.h"

namespace quillav {
namespace {

constexpr int kDeflateLevel = 6;
constexpr int kRawDeflateWindow = -MAX_WBITS;  // no zlib header: ZIP stores raw deflate
constexpr int kDeflateMemory = 8;
constexpr std::size_t kChunk = 128 * 1024;

class AesEntry {
  public:
    AesEntry(zip_source* plain, AesKeyPool& keys) : plain_(plain), keys_(keys) {
        zip_error_init(&error_);
    }
    ~AesEntry() {
        EndDeflate();
        zip_source_free(plain_);
        zip_error_fini(&error_);
    }
    AesEntry(const AesEntry&) = delete;
    AesEntry& operator=(const AesEntry&) = delete;

    zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command);

  private:
    zip_int64_t Open();
    zip_int64_t Read(std::uint8_t* data, zip_uint64_t length);
    zip_int64_t Close();
    zip_int64_t Stat(void* data, zip_uint64_t length);
    zip_int64_t FailFromPlain();
    // Fills the output with the next cipher text, or with the authentication code at the end.
    // False on a failure, which error_ then holds.
    bool Produce();
    bool Deflate();
    void EndDeflate();

    zip_source* plain_;
    AesKeyPool& keys_;
    zip_error_t error_;
    std::unique_ptr<WinZipAesStream> cipher_;
    z_stream deflater_{};
    bool deflating_ = false;
    bool plainEnded_ = false;
    bool deflated_ = false;
    bool finished_ = false;  // authentication code produced
    bool complete_ = false;  // every byte delivered: CRC and sizes are known
    // only while open: libzip keeps every entry's source until the archive is written
    std::vector<std::uint8_t> input_;
    std::vector<std::uint8_t> output_;
    std::size_t outputBegin_ = 0;
    std::size_t outputEnd_ = 0;
    std::uint32_t crc_ = 0;
    std::uint64_t plainSize_ = 0;
    std::uint64_t storedSize_ = 0;
};

zip_int64_t AesEntry::FailFromPlain() {
    const zip_error_t* failure = zip_source_error(plain_);
    zip_error_set(&error_, zip_error_code_zip(failure), zip_error_code_system(failure));
    return -1;
}

void AesEntry::EndDeflate() {
    if (deflating_) {
        deflateEnd(&deflater_);
        deflating_ = false;
    }
}

zip_int64_t AesEntry::Open() {
    if (zip_source_open(plain_) < 0) {
        return FailFromPlain();
    }
    input_.resize(kChunk);
    output_.resize(kChunk);
    try {
        const WinZipAesKeys keys = keys_.TakeFresh();
        cipher_ = std::make_unique<WinZipAesStream>(keys);
        std::copy(keys.salt.begin(), keys.salt.end(), output_.begin());
        std::copy(keys.verifier.begin(), keys.verifier.end(), output_.begin() + kAesSaltSize);
    } catch (const ZipError& failure) {
        zip_source_close(plain_);
        zip_error_set(&error_, failure.ZipCode(), failure.SystemCode());
        return -1;
    }
    deflater_ = z_stream{};
    if (deflateInit2(&deflater_, kDeflateLevel, Z_DEFLATED, kRawDeflateWindow, kDeflateMemory,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        zip_source_close(plain_);
        zip_error_set(&error_, ZIP_ER_ZLIB, 0);
        return -1;
    }
    deflating_ = true;
    plainEnded_ = deflated_ = finished_ = complete_ = false;
    outputBegin_ = 0;
    outputEnd_ = kAesSaltSize + kAesVerifierSize;
    crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    plainSize_ = 0;
    storedSize_ = outputEnd_;
    return 0;
}

// Runs deflate until it gives output or has ended; reads plain data as it needs it.
bool AesEntry::Deflate() {
    for (;;) {
        if (deflater_.avail_in == 0 && !plainEnded_) {
            const zip_int64_t read = zip_source_read(plain_, input_.data(), input_.size());
            if (read < 0) {
                FailFromPlain();
                return false;
            }
            plainEnded_ = read == 0;
            const auto count = static_cast<std::size_t>(read);
            crc_ = static_cast<std::uint32_t>(crc32(crc_, input_.data(), static_cast<uInt>(count)));
            plainSize_ += count;
            deflater_.next_in = input_.data();
            deflater_.avail_in = static_cast<uInt>(count);
        }
        deflater_.next_out = output_.data();
        deflater_.avail_out = static_cast<uInt>(output_.size());
        const int flush = plainEnded_ && deflater_.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH;
        const int result = deflate(&deflater_, flush);
        if (result == Z_STREAM_ERROR) {
            zip_error_set(&error_, ZIP_ER_ZLIB, 0);
            return false;
        }
        deflated_ = result == Z_STREAM_END;
        outputBegin_ = 0;
        outputEnd_ = output_.size() - deflater_.avail_out;
        if (outputEnd_ > 0 || deflated_) {
            return true;
        }
    }
}

bool AesEntry::Produce() {
    try {
        if (!deflated_) {
            if (!Deflate()) {
                return false;
            }
            cipher_->Encrypt(output_.data(), outputEnd_);
        } else {
            const auto code = cipher_->Mac();
            std::copy(code.begin(), code.end(), output_.begin());
            outputBegin_ = 0;
            outputEnd_ = code.size();
            finished_ = true;
        }
    } catch (const ZipError& failure) {
        zip_error_set(&error_, failure.ZipCode(), failure.SystemCode());
        return false;
    }
    storedSize_ += outputEnd_;
    return true;
}

zip_int64_t AesEntry::Read(std::uint8_t* data, zip_uint64_t length) {
    zip_uint64_t delivered = 0;
    while (delivered < length) {
        if (outputBegin_ == outputEnd_) {
            if (finished_) {
                complete_ = true;
                break;
            }
            if (!Produce()) {
                return -1;
            }
            continue;
        }
        const std::size_t step = static_cast<std::size_t>(
            std::min<zip_uint64_t>(length - delivered, outputEnd_ - outputBegin_));
        std::memcpy(data + delivered, output_.data() + outputBegin_, step);
        outputBegin_ += step;
        delivered += step;
    }
    return static_cast<zip_int64_t>(delivered);
}

zip_int64_t AesEntry::Close() {
    EndDeflate();
    cipher_.reset();
    std::vector<std::uint8_t>().swap(input_);
    std::vector<std::uint8_t>().swap(output_);
    return zip_source_close(plain_) < 0 ? FailFromPlain() : 0;
}

zip_int64_t AesEntry::Stat(void* data, zip_uint64_t length) {
    auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
    if (stat == nullptr) {
        return -1;
    }
    if (zip_source_stat(plain_, stat) < 0) {
        return FailFromPlain();
    }
    stat->valid &= ~(ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC);
    stat->comp_method = ZIP_CM_DEFLATE;
    stat->encryption_method = ZIP_EM_AES_256;
    stat->valid |= ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if (complete_) {
        stat->size = plainSize_;
        stat->comp_size = storedSize_;
        stat->crc = crc_;
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
    }
    return sizeof(zip_stat_t);
}

zip_int64_t AesEntry::Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
        case ZIP_SOURCE_OPEN:
            return Open();
        case ZIP_SOURCE_READ:
            return Read(static_cast<std::uint8_t*>(data), length);
        case ZIP_SOURCE_CLOSE:
            return Close();
        case ZIP_SOURCE_STAT:
            return Stat(data, length);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

}  // namespace

zip_source* CreateAesEntrySource(zip_source* plain, AesKeyPool& keys) {
    auto* entry = new AesEntry(plain, keys);
    try {
        return CreateFunctionSource(
            [](void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
                return static_cast<AesEntry*>(state)->Command(data, length, command);
            },
            entry);
    } catch (const ZipError&) {
        delete entry;  // frees `plain` too, as promised
        throw;
    }
}

}  // namespace quillav
