#include "assistant/gui/certificate_question.h"

#include <QString>

#include "assistant/gui/user_prompts.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_errors.h"

namespace quillav {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString QuestionText(CertificateTrust& trust, const FtpCertificateError& error) {
    const QString server = Q(error.Server());
    if (error.Changed()) {
        const QString before = Q(trust.TrustedFingerprint(error.Server()).value_or(""));
        return QStringLiteral(
                   "Achtung: Das Zertifikat des Servers %1 hat sich geändert!\n\n"
                   "Bisher vertrautes Zertifikat (SHA-256):\n%2\n\n"
                   "Jetzt gesendetes Zertifikat (SHA-256):\n%3\n\n"
                   "Ein geändertes Zertifikat kann bedeuten, dass sich jemand als dieser Server "
                   "ausgibt. Vertrauen Sie dem neuen Zertifikat nur, wenn Sie sicher wissen, "
                   "dass der Server es erneuert hat.\n\n"
                   "Soll dem neuen Zertifikat für %1 vertraut werden?")
            .arg(server, before, Q(error.Fingerprint()));
    }
    return QStringLiteral(
               "Das Zertifikat des Servers %1 konnte nicht überprüft werden.\n\n"
               "SHA-256-Fingerabdruck:\n%2\n\n"
               "Soll diesem Zertifikat für %1 vertraut werden?")
        .arg(server, Q(error.Fingerprint()));
}

}  // namespace

bool AskTrustCertificate(QWidget* parent, CertificateTrust& trust,
                         const FtpCertificateError& error) {
    if (!AskYesNo(parent, QuestionText(trust, error))) {
        return false;
    }
    trust.Trust(error.Server(), error.Fingerprint());
    return true;
}

}  // namespace quillav
