#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace quillav {

// Certificates the user chose to trust although they failed verification (trust on first use),
// one SHA-256 fingerprint per server ("host:port"), kept below the product key in
// "Certificates". A run never adds to it; only the user, after seeing the fingerprint.
class CertificateTrust {
  public:
    explicit CertificateTrust(SettingsStore& store) : store_(store) {}

    std::optional<std::string> TrustedFingerprint(std::string_view server);
    void Trust(std::string_view server, std::string_view fingerprint);
    // False when nothing was trusted for the server.
    bool Forget(std::string_view server);
    // Every trusted server with its fingerprint, ordered by server.
    std::map<std::string, std::string> All();

  private:
    SettingsStore& store_;
};

}  // namespace quillav
