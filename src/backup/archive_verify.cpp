#include "backup/archive_verify.h"

#include <array>
#include <exception>
#include <memory>
#include <vector>

#include "backup/aes_entry_reader.h"
#include "backup/aes_key_pool.h"
#include "backup/backup_progress.h"
#include "backup/zip_archive.h"
#include "backup/zip_error_text.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "sync/sync_report.h"

namespace quillav {
namespace {

class Verification {
  public:
    Verification(ZipArchive& archive, const std::string& password, VerifyContext& context,
                 VerifyScope scope)
        : archive_(archive), password_(password), context_(context), scope_(scope) {}

    VerifyResult Run() {
        std::vector<AesSalt> salts;
        for (std::uint64_t index = 0; index < archive_.Slots(); ++index) {
            const ZipEntryInfo info = archive_.Info(index);
            totalBytes_ += info.size;
            if (ReadsAsAes(info)) {
                if (const auto salt = AesEntryReader::SaltOf(archive_, index)) {
                    salts.push_back(*salt);
                }
            }
        }
        if (!salts.empty()) {
            Keys().Prefetch(salts);
        }
        for (std::uint64_t index = 0; index < archive_.Slots(); ++index) {
            TestEntry(index);
            if (context_.state.ExecutionCancelled) {
                break;
            }
            if (failed_ && scope_ == VerifyScope::FirstProblem) {
                break;
            }
        }
        if (!salts.empty()) {
            Keys().DropPrefetch();
        }
        if (context_.state.ExecutionCancelled) {
            return VerifyResult::Cancelled;
        }
        return failed_ ? VerifyResult::Failed : VerifyResult::Passed;
    }

  private:
    // Other key lengths (not written here) go through libzip.
    bool ReadsAsAes(const ZipEntryInfo& info) const {
        return !password_.empty() && info.encryption == ZIP_EM_AES_256;
    }

    AesKeyPool& Keys() {
        if (context_.keys != nullptr) {
            return *context_.keys;
        }
        if (!ownKeys_) {
            ownKeys_ = std::make_unique<AesKeyPool>(password_);
        }
        return *ownKeys_;
    }

    std::unique_ptr<EntryReader> Open(std::uint64_t index, const ZipEntryInfo& info) {
        if (ReadsAsAes(info)) {
            return std::make_unique<AesEntryReader>(archive_, index, info, Keys());
        }
        return archive_.OpenEntry(index, password_);
    }

    void TestEntry(std::uint64_t index) {
        const ZipEntryInfo info = archive_.Info(index);
        // an empty file holds nothing to hide
        if (!password_.empty() && info.encryption == 0 && info.size > 0) {
            Report("Datei " + Quoted(info.name) + " ist nicht verschlüsselt");
            return;
        }
        try {
            ReadToEnd(*Open(index, info));
        } catch (const ZipError& error) {
            if (error.BadCrc()) {
                ReportBadChecksum(info.name);
            } else {
                Report("Prüfung von " + Quoted(info.name) +
                       " fehlgeschlagen: " + ZipErrorText(error));
            }
        }
    }

    void ReadToEnd(EntryReader& reader) {
        std::array<char, 65536> buffer;
        while (const std::size_t read = reader.Read(buffer.data(), buffer.size())) {
            doneBytes_ += read;
            ShowProgress();
            if (context_.state.ExecutionCancelled) {
                return;
            }
        }
    }

    void ShowProgress() {
        if (!RefreshDue(context_.state, context_.clock)) {
            return;
        }
        context_.view.SetActualProgress(BytePercent(doneBytes_, totalBytes_));
        MarkRefreshed(context_.state, context_.clock);
        context_.view.ProcessMessages();
    }

    void ReportBadChecksum(const std::string& name) {
        Report("Prüfsumme von " + Quoted(name) + " nicht korrekt");
    }

    void Report(const std::string& text) {
        ReportError(context_.state, text);
        failed_ = true;
    }

    ZipArchive& archive_;
    const std::string& password_;
    VerifyContext& context_;
    VerifyScope scope_;
    std::uint64_t totalBytes_ = 0;
    std::uint64_t doneBytes_ = 0;
    bool failed_ = false;
    std::unique_ptr<AesKeyPool> ownKeys_;
};

}  // namespace

VerifyResult VerifyArchive(const std::string& path, const std::string& password,
                           VerifyContext& context, VerifyScope scope) {
    try {
        ZipArchive archive(path, ZipArchive::Mode::Read);
        return Verification(archive, password, context, scope).Run();
    } catch (const std::exception&) {
        ReportError(context.state, "Verifizierung des Backups fehlgeschlagen");
        return VerifyResult::Failed;
    }
}

}  // namespace quillav
