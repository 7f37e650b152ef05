/*
 * Verifies a zip archive by reading every entry the way an unpacker would. A Verification first
 * walks all slots to sum their sizes for the bar and to collect the AES-256 headers, so that their
 * keys can be derived ahead. It then tests each entry and stops on a cancel, or on the first
 * problem with FirstProblem. AES entries are tried with the password's keys and, on a wrong
 * password, with the legacy keys. Once an entry opens with the legacy keys alone, those keys go
 * first and are derived ahead too. Each problem sets failed_, which decides the result.
 */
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

// How many other entries are asked whether a password that failed an authentication code is
// the archive's: each answers with 16 bits of its verifier.
constexpr int kWitnesses = 3;

class Verification {
  public:
    Verification(ZipArchive& archive, const std::string& password, VerifyContext& context,
                 VerifyScope scope)
        : archive_(archive), password_(password), context_(context), scope_(scope) {}

    VerifyResult Run() {
        for (std::uint64_t index = 0; index < archive_.Slots(); ++index) {
            const ZipEntryInfo info = archive_.Info(index);
            totalBytes_ += info.size;
            if (ReadsAsAes(info)) {
                // An AES entry whose header cannot be read is left out of prefetching and out of
                // the witnesses, but it is still tested below.
                if (const auto header = AesEntryReader::HeaderOf(archive_, index)) {
                    aesEntries_.push_back({index, *header});
                }
            }
        }
        if (!aesEntries_.empty()) {
            Prefetch(Keys());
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
        // The keys derived ahead are only for this pass, so they are dropped after the loop, after
        // a cancel too.
        if (!aesEntries_.empty()) {
            Keys().DropPrefetch();
        }
        // legacyFirst_ is set only together with a prefetch on the legacy pool, so only then is
        // there one to drop.
        if (legacyFirst_) {
            context_.legacyKeys->DropPrefetch();
        }
        if (context_.state.ExecutionCancelled) {
            return VerifyResult::Cancelled;
        }
        return failed_ ? VerifyResult::Failed : VerifyResult::Passed;
    }

  private:
    struct AesEntry {
        std::uint64_t index;
        AesEntryHeader header;
    };

    // Other key lengths (not written here) go through libzip.
    bool ReadsAsAes(const ZipEntryInfo& info) const {
        return !password_.empty() && info.encryption == ZIP_EM_AES_256;
    }

    AesKeyPool& Keys() {
        // The run's pool is preferred because it already holds the keys of the entries the run
        // wrote. Otherwise a pool is made on first use and lives as long as the Verification.
        if (context_.keys != nullptr) {
            return *context_.keys;
        }
        if (!ownKeys_) {
            ownKeys_ = std::make_unique<AesKeyPool>(password_);
        }
        return *ownKeys_;
    }

    void Prefetch(AesKeyPool& keys) {
        std::vector<AesSalt> salts;
        for (const AesEntry& entry : aesEntries_) {
            salts.push_back(entry.header.salt);
        }
        keys.Prefetch(salts);
    }

    // The password's keys first; once an entry opened with the legacy keys alone, those first:
    // an archive of an earlier version was keyed with them throughout.
    std::vector<AesKeyPool*> KeyOrder() {
        std::vector<AesKeyPool*> order{&Keys()};
        if (context_.legacyKeys != nullptr) {
            // With legacy keys and legacyFirst_ false the order is {password, legacy}; after an
            // entry opened with the legacy keys alone it becomes {legacy, password}.
            order.insert(legacyFirst_ ? order.begin() : order.end(), context_.legacyKeys);
        }
        return order;
    }

    // Whether the password of `keys` is not the archive's, asked of up to kWitnesses other AES
    // entries; an archive without another says so only when nothing of the entry was readable.
    bool PasswordRefused(std::uint64_t index, AesKeyPool& keys,
                         const AesAuthenticationError& failure) {
        int confirmed = 0;
        int refused = 0;
        for (const AesEntry& entry : aesEntries_) {
            if (entry.index == index) {
                continue;
            }
            // The verifier derived from the witness's own salt is its answer; the failing entry
            // itself is skipped so it cannot vote.
            const bool fits = keys.KeysFor(entry.header.salt).verifier == entry.header.verifier;
            ++(fits ? confirmed : refused);
            if (confirmed + refused == kWitnesses) {
                break;
            }
        }
        if (confirmed + refused == 0) {
            return failure.NothingReadable();
        }
        // A strict majority of refusals is needed. With three witnesses, 2 refusing against 1
        // confirming means wrong password, while 1 against 2 rethrows the authentication error as
        // damage. With two witnesses split 1 to 1, it is damage.
        return refused > confirmed;
    }

    // Reads the entry to its end with the keys; a password that is not the archive's shows as a
    // ZipError with ZIP_ER_WRONGPASSWD whichever check found it.
    void ReadAes(std::uint64_t index, const ZipEntryInfo& info, AesKeyPool& keys) {
        const std::uint64_t doneBefore = doneBytes_;
        try {
            AesEntryReader reader(archive_, index, info, keys);
            ReadToEnd(reader);
        } catch (const AesAuthenticationError& failure) {
            if (!PasswordRefused(index, keys, failure)) {
                throw;
            }
            // Bytes counted during a read with the wrong keys are taken back, so that trying the
            // next keys does not count the entry twice.
            doneBytes_ = doneBefore;
            throw ZipErrorOfCode(ZIP_ER_WRONGPASSWD);
        }
    }

    // Tries the keys in turn while each finds the password wrong.
    void ReadWithAnyKeys(std::uint64_t index, const ZipEntryInfo& info) {
        const std::vector<AesKeyPool*> order = KeyOrder();
        for (std::size_t attempt = 0;; ++attempt) {
            try {
                ReadAes(index, info, *order[attempt]);
            } catch (const ZipError& error) {
                // Any other error, or a wrong password on the last keys, ends the attempts and
                // reaches TestEntry as a report.
                if (error.ZipCode() != ZIP_ER_WRONGPASSWD || attempt + 1 == order.size()) {
                    throw;
                }
                continue;
            }
            NoteLegacy(index, order[attempt] == context_.legacyKeys);
            return;
        }
    }

    void NoteLegacy(std::uint64_t index, bool legacy) {
        if (!legacy) {
            return;
        }
        if (!legacyFirst_) {
            legacyFirst_ = true;
            // The legacy keys are derived ahead only once, on the first entry that needed them.
            Prefetch(*context_.legacyKeys);
        }
        if (context_.legacyEntries != nullptr) {
            context_.legacyEntries->push_back(index);
        }
    }

    void Read(std::uint64_t index, const ZipEntryInfo& info) {
        if (ReadsAsAes(info)) {
            ReadWithAnyKeys(index, info);
        } else {
            // Entries that are not AES-256, and every entry when the password is empty, go through
            // the archive's own entry reader.
            ReadToEnd(*archive_.OpenEntry(index, password_));
        }
    }

    void TestEntry(std::uint64_t index) {
        const ZipEntryInfo info = archive_.Info(index);
        // an empty file holds nothing to hide
        if (!password_.empty() && info.encryption == 0 && info.size > 0) {
            // With a password, an unencrypted entry of nonzero size is reported without being
            // read, while an unencrypted empty entry or folder is still read.
            Report("Datei " + Quoted(info.name) + " ist nicht verschlüsselt");
            return;
        }
        try {
            Read(index, info);
        } catch (const ZipError& error) {
            // A bad CRC gets its own wording, and every other ZipError, a wrong password included,
            // gets the library's error text. Exceptions of other types are not caught here and end
            // the whole verification in VerifyArchive.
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
        // A read of zero ends the entry. A cancel stops mid-entry, and Run then reports Cancelled.
        while (const std::size_t read = reader.Read(buffer.data(), buffer.size())) {
            doneBytes_ += read;
            ShowProgress();
            if (context_.state.ExecutionCancelled) {
                return;
            }
        }
    }

    void ShowProgress() {
        // The clock throttles refreshes, so the bar is set and messages are pumped only when a
        // refresh is due.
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
        // Any report marks the verification failed; with FirstProblem, Run stops after the current
        // entry.
        failed_ = true;
    }

    ZipArchive& archive_;
    const std::string& password_;
    VerifyContext& context_;
    VerifyScope scope_;
    std::vector<AesEntry> aesEntries_;
    std::uint64_t totalBytes_ = 0;
    std::uint64_t doneBytes_ = 0;
    bool failed_ = false;
    bool legacyFirst_ = false;
    std::unique_ptr<AesKeyPool> ownKeys_;
};

}  // namespace

VerifyResult VerifyArchive(const std::string& path, const std::string& password,
                           VerifyContext& context, VerifyScope scope) {
    try {
        ZipArchive archive(path, ZipArchive::Mode::Read);
        return Verification(archive, password, context, scope).Run();
    } catch (const std::exception&) {
        // An archive that cannot be opened, or any exception escaping Run, counts as failed, with
        // this one generic line.
        ReportError(context.state, "Verifizierung des Backups fehlgeschlagen");
        return VerifyResult::Failed;
    }
}

}  // namespace quillav
