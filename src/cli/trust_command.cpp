/*
 * Manages from the command line which FTP server certificates are trusted: list them, forget one,
 * or fetch a server's certificate and store its fingerprint. TrustCommand parses the arguments,
 * opens the settings store and branches on the action. Listing needs neither program options nor a
 * server; the other two take the default port from the options. TrustServer decides whether
 * anything is stored. An already trusted certificate, a fingerprint mismatch or a certificate the
 * system store verifies ends it before the question. Only a matching --fingerprint or a yes stores
 * the fingerprint.
 */
#include "cli/trust_command.h"

#include <charconv>
#include <istream>
#include <optional>
#include <ostream>

#include "cli/cli_output.h"
#include "logging/log_text.h"
#include "platform/ascii_case.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_errors.h"
#include "remote/ftp_tls.h"
#include "remote/server_certificate.h"
#include "shell/program_options.h"

namespace quillav::cli {
namespace {

struct ServerAddress {
    std::string host;
    int port = 0;
};

struct TrustArguments {
    enum class Action { Show, List, Remove } action = Action::Show;
    std::string server;       // HOST[:PORT] as given
    std::string fingerprint;  // --fingerprint, normalised; empty for asking
};

// The whole text must be a decimal number from 1 to 65535, so "21x", "0" and "70000" are rejected.
std::optional<int> ParsePort(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

// "host", "host:21", "[::1]:21" or a bare IPv6 address; defaultPort where none is given.
std::optional<ServerAddress> ParseServer(const std::string& text, int defaultPort) {
    std::string host = text;
    std::string port;
    // Brackets hold an IPv6 address. "[::1]:21" gives host "::1" and port "21", and "[::1]" alone
    // takes defaultPort. "[::1]x" and "[::1]:" fail.
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':')) {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port = close + 2 <= text.size() ? text.substr(close + 2) : "";
        if (close + 1 < text.size() && port.empty()) {
            return std::nullopt;
        }
    } else if (const auto colon = text.find(':');
               colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
        // Reached only with exactly one colon. With two or more, as in "fe80::1", the whole text
        // is the host and defaultPort applies.
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) {
            return std::nullopt;
        }
    }
    if (host.empty()) {
        return std::nullopt;
    }
    // A port that is not a number or lies outside 1..65535 makes the whole address invalid.
    const std::optional<int> number = port.empty() ? defaultPort : ParsePort(port);
    if (!number) {
        return std::nullopt;
    }
    return ServerAddress{host, *number};
}

std::optional<TrustArguments> ParseArguments(const std::vector<std::string>& args,
                                             std::ostream& err) {
    TrustArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--list") {
            parsed.action = TrustArguments::Action::List;
        } else if (arg == "--remove") {
            parsed.action = TrustArguments::Action::Remove;
        } else if (arg == "--fingerprint" && i + 1 < args.size()) {
            parsed.fingerprint = NormaliseFingerprint(args[++i]);
            if (parsed.fingerprint.empty()) {
                err << "quillav-cli trust: \"" << args[i]
                    << "\" ist kein SHA-256-Fingerabdruck (64 Hexadezimalziffern, "
                       "paarweise mit \":\" getrennt oder ohne).\n";
                return std::nullopt;
            }
        } else if (parsed.server.empty() && !arg.starts_with("--")) {
            parsed.server = arg;
        } else {
            // A trailing "--fingerprint" with no value also ends here, since it starts with "--".
            err << "quillav-cli trust: unerwartete Angabe \"" << arg << "\".\n";
            return std::nullopt;
        }
    }
    const bool list = parsed.action == TrustArguments::Action::List;
    // This one comparison covers both cases: --list must come without a server, and every other
    // action with one. A fingerprint is allowed only with the default show action.
    if (list == !parsed.server.empty() ||
        (!parsed.fingerprint.empty() && parsed.action != TrustArguments::Action::Show)) {
        err << "quillav-cli trust: erwartet wird \"trust HOST[:PORT] [--fingerprint SHA256]\", "
               "\"trust --list\" oder \"trust --remove HOST[:PORT]\".\n";
        return std::nullopt;
    }
    return parsed;
}

int ListTrusted(CertificateTrust& trust, std::ostream& out) {
    const auto trusted = trust.All();
    if (trusted.empty()) {
        out << "Es wird keinem Server-Zertifikat ausdrücklich vertraut.\n";
        return kExitOk;
    }
    std::vector<std::vector<std::string>> rows{{"Server", "SHA-256-Fingerabdruck"}};
    // A header row, then one row per trusted server, with both stored values escaped for display.
    for (const auto& [server, fingerprint] : trusted) {
        rows.push_back({EscapeControlCharacters(server), EscapeControlCharacters(fingerprint)});
    }
    out << FormatColumns(rows);
    return kExitOk;
}

void Describe(const ServerCertificate& certificate, std::ostream& out) {
    out << "Zertifikat des Servers " << EscapeControlCharacters(certificate.server) << ":\n"
        << FormatColumns({
               {"  Inhaber:", EscapeControlCharacters(certificate.subject)},
               {"  Aussteller:", EscapeControlCharacters(certificate.issuer)},
               {"  Gültig ab:", certificate.validFrom},
               {"  Gültig bis:", certificate.validUntil},
               {"  SHA-256:", certificate.fingerprint},
               {"  Prüfung:", certificate.verdict},
           });
}

bool UserAgrees(std::istream& in, std::ostream& out) {
    out << "Diesem Zertifikat für diesen Server vertrauen? [j/N] " << std::flush;
    std::string answer;
    std::getline(in, answer);
    answer = AsciiLowered(answer);
    // A trailing CR from a CRLF line is dropped. An empty line or end of input counts as no, and
    // "j", "ja", "y" and "yes" count as yes.
    if (!answer.empty() && answer.back() == '\r') {
        answer.pop_back();
    }
    return answer == "j" || answer == "ja" || answer == "y" || answer == "yes";
}

int TrustServer(const TrustArguments& args, const ServerAddress& address, CertificateTrust& trust,
                std::chrono::milliseconds timeout, std::istream& in, std::ostream& out,
                std::ostream& err) {
    const ServerCertificate certificate =
        FetchServerCertificate(address.host, address.port, timeout);
    Describe(certificate, out);
    const std::optional<std::string> trusted = trust.TrustedFingerprint(certificate.server);
    // Only the stored value is normalised before the comparison; the fetched fingerprint is used
    // as the certificate reports it.
    if (trusted && NormaliseFingerprint(*trusted) == certificate.fingerprint) {
        out << "Diesem Zertifikat wird bereits vertraut.\n";
        return kExitOk;
    }
    // Checked before the system-store test, so a wrong --fingerprint fails even for a certificate
    // the system already trusts.
    if (!args.fingerprint.empty() && args.fingerprint != certificate.fingerprint) {
        err << "quillav-cli trust: Der Server zeigt ein anderes Zertifikat als den angegebenen "
               "Fingerabdruck; nichts gespeichert.\n";
        return kExitFailed;
    }
    if (certificate.verified) {
        out << "Das Zertifikat ist über den Zertifikatsspeicher des Systems vertrauenswürdig; "
               "es muss nicht gespeichert werden.\n";
        return kExitOk;
    }
    // The user sees the fingerprint now trusted for this server before being asked to trust a
    // different one.
    if (trusted) {
        out << "Achtung: Bisher wird für diesen Server einem anderen Zertifikat vertraut "
               "(SHA-256: "
            << EscapeControlCharacters(*trusted) << ").\n";
    }
    // A matching --fingerprint skips the question, so a script can store a certificate without
    // input on standard input.
    if (args.fingerprint.empty() && !UserAgrees(in, out)) {
        out << "Nichts gespeichert.\n";
        return kExitFailed;
    }
    trust.Trust(certificate.server, certificate.fingerprint);
    out << "Dem Zertifikat wird für " << EscapeControlCharacters(certificate.server)
        << " nun vertraut.\n";
    return kExitOk;
}

}  // namespace

int TrustCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    const auto parsed = ParseArguments(args, err);
    if (!parsed) {
        return kExitUsage;
    }
    SettingsStore store(SettingsStore::DefaultFile());
    CertificateTrust trust(store);
    if (parsed->action == TrustArguments::Action::List) {
        return ListTrusted(trust, out);
    }
    const ProgramOptions options = LoadOptions(store);
    const auto address = ParseServer(parsed->server, options.FTPPort);
    if (!address) {
        err << "quillav-cli trust: \"" << parsed->server
            << "\" ist keine Serverangabe (HOST, HOST:PORT oder [IPv6]:PORT).\n";
        return kExitUsage;
    }
    if (parsed->action == TrustArguments::Action::Remove) {
        // The entry is looked up under the key CertificateServerKey builds from host and port. So
        // "host" and "host:21" name the same entry when 21 is the configured default port.
        const std::string server = CertificateServerKey(address->host, address->port);
        if (!trust.Forget(server)) {
            err << "quillav-cli trust: Für " << server << " ist kein Zertifikat gespeichert.\n";
            return kExitFailed;
        }
        out << "Dem Zertifikat von " << server << " wird nicht mehr vertraut.\n";
        return kExitOk;
    }
    // Only an FtpError becomes a failure message here; any other exception leaves TrustCommand.
    try {
        return TrustServer(*parsed, *address, trust, std::chrono::milliseconds(options.FTPTimeout),
                           in, out, err);
    } catch (const FtpError& error) {
        err << "quillav-cli trust: " << error.what() << "\n";
        return kExitFailed;
    }
}

}  // namespace quillav::cli
