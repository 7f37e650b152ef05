/*
 * Builds the German question shown when a server's certificate fails verification, and records
 * trust only on Yes. QuestionText picks one of two texts by whether the error reports a changed
 * certificate. DetailsText adds subject, issuer, validity and verdict only when the fetched
 * details carry the error's fingerprint. AskTrustCertificate asks through AskYesNo and then stores
 * the server and fingerprint in the trust store.
 */
#include "assistant/gui/certificate_question.h"

#include <QString>

#include "assistant/gui/user_prompts.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_errors.h"
#include "remote/server_certificate.h"

namespace quillav {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Subject, issuer and validity, when they belong to the certificate the log-in met.
QString DetailsText(const FtpCertificateError& error,
                    const std::optional<ServerCertificate>& details) {
    // With no details, or details whose fingerprint differs from the error's, the result is an
    // empty string, so its marker in the question vanishes and only the fingerprint is shown.
    if (!details || details->fingerprint != error.Fingerprint()) {
        return {};
    }
    return QStringLiteral(
               "Ausgestellt für: %1\nAusgestellt von: %2\nGültig von: %3\n"
               "Gültig bis: %4\nPrüfung: %5\n\n")
        .arg(Q(details->subject), Q(details->issuer), Q(details->validFrom), Q(details->validUntil),
             Q(details->verdict));
}

QString QuestionText(const FtpCertificateError& error,
                     const std::optional<ServerCertificate>& details) {
    // The server marker %1 appears twice in each text; a multi-argument arg replaces every
    // occurrence of it.
    const QString server = Q(error.Server());
    // A changed certificate shows the previously trusted fingerprint beside the one now sent, so
    // the user can compare the two.
    if (error.Changed()) {
        return QStringLiteral(
                   "Achtung: Das Zertifikat des Servers %1 hat sich geändert!\n\n"
                   "Bisher vertrautes Zertifikat (SHA-256):\n%2\n\n"
                   "Jetzt gesendetes Zertifikat (SHA-256):\n%3\n\n%4"
                   "Ein geändertes Zertifikat kann bedeuten, dass sich jemand als dieser Server "
                   "ausgibt. Vertrauen Sie dem neuen Zertifikat nur, wenn Sie sicher wissen, "
                   "dass der Server es erneuert hat.\n\n"
                   "Soll dem neuen Zertifikat für %1 vertraut werden?")
            .arg(server, Q(error.TrustedFingerprint()), Q(error.Fingerprint()),
                 DetailsText(error, details));
    }
    // The text for a certificate that could not be verified, with a single fingerprint and the
    // same details block.
    return QStringLiteral(
               "Das Zertifikat des Servers %1 konnte nicht überprüft werden.\n\n"
               "SHA-256-Fingerabdruck:\n%2\n\n%3"
               "Soll diesem Zertifikat für %1 vertraut werden?")
        .arg(server, Q(error.Fingerprint()), DetailsText(error, details));
}

}  // namespace

bool AskTrustCertificate(QWidget* parent, CertificateTrust& trust, const FtpCertificateError& error,
                         const std::optional<ServerCertificate>& details) {
    if (!AskYesNo(parent, QuestionText(error, details))) {
        return false;
    }
    // The fingerprint is stored only after Yes; on No nothing is stored and the function returns
    // false.
    trust.Trust(error.Server(), error.Fingerprint());
    return true;
}

}  // namespace quillav
