/*
 * Runs openssl x509 on a certificate file and returns what follows '=' in its SHA-256 fingerprint
 * output. A nonzero exit, or output without '=', throws with openssl's stderr.
 */
#pragma once

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/run_process.h"

namespace quillav::test {

// "AB:CD:..." as OpenSSL's command line computes it from a certificate file.
inline std::string OpensslFingerprint(const std::filesystem::path& certificate) {
    const auto result = RunProcess({"/usr/bin/openssl", "x509", "-in", certificate.string(),
                                    "-noout", "-fingerprint", "-sha256"});
    const auto at = result.out.find('=');
    if (result.exitCode != 0 || at == std::string::npos) {
        throw std::runtime_error("openssl x509 failed: " + result.err);
    }
    std::string fingerprint = result.out.substr(at + 1);
    // Drops the trailing newline, so output ending in "=AB:CD\n" yields "AB:CD".
    while (!fingerprint.empty() && std::isspace(static_cast<unsigned char>(fingerprint.back()))) {
        fingerprint.pop_back();
    }
    return fingerprint;
}

}  // namespace quillav::test
