#include "remote/certificate_trust.h"

namespace quillav {
namespace {

std::string CertificatesPath() {
    return JoinKeyPath(kProductKey, "Certificates");
}

}  // namespace

std::optional<std::string> CertificateTrust::TrustedFingerprint(std::string_view server) {
    const auto key = store_.OpenKey(CertificatesPath());
    if (!key || !key->ValueExists(server)) {
        return std::nullopt;
    }
    return key->ReadString(server);
}

void CertificateTrust::Trust(std::string_view server, std::string_view fingerprint) {
    store_.CreateKey(CertificatesPath()).WriteString(server, fingerprint);
}

bool CertificateTrust::Forget(std::string_view server) {
    auto key = store_.OpenKey(CertificatesPath());
    if (!key || !key->ValueExists(server)) {
        return false;
    }
    key->DeleteValue(server);
    return true;
}

std::map<std::string, std::string> CertificateTrust::All() {
    std::map<std::string, std::string> trusted;
    if (const auto key = store_.OpenKey(CertificatesPath())) {
        for (const std::string& server : key->ValueNames()) {
            trusted.emplace(server, key->ReadString(server));
        }
    }
    return trusted;
}

}  // namespace quillav
