#include "backup/archive_verify.h"

#include <array>
#include <exception>

#include "backup/aes_authentication.h"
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
        for (std::uint64_t index = 0; index < archive_.Slots(); ++index) {
            totalBytes_ += archive_.Info(index).size;
        }
        for (std::uint64_t index = 0; index < archive_.Slots(); ++index) {
            TestEntry(index);
            if (context_.state.ExecutionCancelled) {
                return VerifyResult::Cancelled;
            }
            if (failed_ && scope_ == VerifyScope::FirstProblem) {
                break;
            }
        }
        return failed_ ? VerifyResult::Failed : VerifyResult::Passed;
    }

  private:
    void TestEntry(std::uint64_t index) {
        const ZipEntryInfo info = archive_.Info(index);
        // an empty file holds nothing to hide
        if (!password_.empty() && info.encryption == 0 && info.size > 0) {
            Report("Datei " + Quoted(info.name) + " ist nicht verschlüsselt");
            return;
        }
        try {
            ReadToEnd(index);
            if (IsWinZipAes(info.encryption) && info.crc == 0 &&
                !context_.state.ExecutionCancelled &&
                !AesAuthenticationMatches(archive_, index, password_)) {
                ReportBadChecksum(info.name);
            }
        } catch (const ZipError& error) {
            if (error.BadCrc()) {
                ReportBadChecksum(info.name);
            } else {
                Report("Prüfung von " + Quoted(info.name) +
                       " fehlgeschlagen: " + ZipErrorText(error));
            }
        }
    }

    void ReadToEnd(std::uint64_t index) {
        const auto reader = archive_.OpenEntry(index, password_);
        std::array<char, 65536> buffer;
        while (const std::size_t read = reader->Read(buffer.data(), buffer.size())) {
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
