// ftp_transfer_bench: drives the program's own FtpClient for the benchmarks, one operation per
// process, so that run-benchmarks.sh can time it from spawn to reap exactly like curl.
//
//   ftp_transfer_bench [options] get REMOTE LOCAL     download one file
//   ftp_transfer_bench [options] put LOCAL REMOTE     upload one file
//   ftp_transfer_bench [options] noop COUNT           NOOP round trips
//   ftp_transfer_bench [options] meta FOLDER          MDTM and SIZE of every file in FOLDER
//   ftp_transfer_bench [options] list FOLDER          the listing of FOLDER (run it under
//                                                     /usr/bin/time -v for its peak memory)
//
// Options: --host H (127.0.0.1), --port P (21), --user U, --tls (explicit TLS, protected data),
// --active, --store FILE (a settings file of its own for trusted certificates; required).
// The password comes from the environment variable QUILLAV_BENCH_PASS, never from the command
// line. With --tls the server's certificate is trusted on first sight: the benchmark only ever
// talks to its own server on 127.0.0.1.
//
// Output: one line of key=value pairs on standard output (seconds, MB/s with MB = 10^6 bytes,
// microseconds per command), for the script to read.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_client.h"

namespace {

using namespace quillav;
using Clock = std::chrono::steady_clock;

struct Arguments {
    FtpClientSettings settings;
    std::filesystem::path store;
    std::vector<std::string> operation;  // verb and its operands
};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double Mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double value : values) {
        sum += value;
    }
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

Arguments ParseArguments(int argc, char** argv) {
    Arguments arguments;
    arguments.settings.host = "127.0.0.1";
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw std::invalid_argument(word + " needs a value");
            }
            return argv[++i];
        };
        if (word == "--host") {
            arguments.settings.host = value();
        } else if (word == "--port") {
            arguments.settings.port = std::stoi(value());
        } else if (word == "--user") {
            arguments.settings.user = value();
        } else if (word == "--store") {
            arguments.store = value();
        } else if (word == "--tls") {
            arguments.settings.tls = true;
        } else if (word == "--active") {
            arguments.settings.passive = false;
        } else {
            arguments.operation.assign(argv + i, argv + argc);
            break;
        }
    }
    if (const char* password = std::getenv("QUILLAV_BENCH_PASS")) {
        arguments.settings.password = password;
    }
    if (arguments.store.empty()) {
        throw std::invalid_argument("--store FILE is required (trusted certificates)");
    }
    return arguments;
}

// Connects; a certificate seen for the first time is trusted and the connect repeated.
void ConnectTrusting(FtpClient& client, CertificateTrust& trust) {
    try {
        client.Connect();
    } catch (const FtpCertificateError& error) {
        trust.Trust(error.Server(), error.Fingerprint());
        client.Disconnect(false);
        client.Connect();
    }
}

void Transfer(FtpClient& client, const std::vector<std::string>& operation) {
    const bool get = operation[0] == "get";
    const auto start = Clock::now();
    if (get) {
        client.Get(operation[1], operation[2]);
    } else {
        client.Put(operation[1], operation[2]);
    }
    const double seconds = SecondsSince(start);
    const auto bytes = std::filesystem::file_size(get ? operation[2] : operation[1]);
    std::cout << operation[0] << " bytes=" << bytes << " seconds=" << seconds
              << " mb_s=" << static_cast<double>(bytes) / 1e6 / seconds << "\n";
}

void Noops(FtpClient& client, int count) {
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        client.Noop();
        micros.push_back(SecondsSince(start) * 1e6);
    }
    std::cout << "noop count=" << count << " median_us=" << Median(micros)
              << " mean_us=" << Mean(micros) << "\n";
}

// The per-file price of the two commands a synchronisation may send for a file it compares.
void FileMetadata(FtpClient& client, const std::string& folder) {
    client.ChangeDir(folder);
    std::vector<std::string> paths;
    for (const ListingItem& item : client.List().items) {
        if (item.itemType != ListingItemType::Directory) {
            paths.push_back(folder + "/" + item.fileName);
        }
    }
    std::vector<double> mdtm;
    std::vector<double> size;
    int answered = 0;
    for (const std::string& path : paths) {
        auto start = Clock::now();
        answered += client.FileDate(path) != 0.0 ? 1 : 0;
        mdtm.push_back(SecondsSince(start) * 1e6);
        start = Clock::now();
        answered += client.Size(path) >= 0 ? 1 : 0;
        size.push_back(SecondsSince(start) * 1e6);
    }
    std::cout << "meta files=" << paths.size() << " answered=" << answered
              << " mdtm_median_us=" << Median(mdtm) << " mdtm_mean_us=" << Mean(mdtm)
              << " size_median_us=" << Median(size) << " size_mean_us=" << Mean(size) << "\n";
}

// A refused listing is a result here, not a failure of the benchmark: the limits may refuse it.
void Listing(FtpClient& client, const std::string& folder) {
    client.ChangeDir(folder);
    const auto start = Clock::now();
    try {
        const DirectoryListing listing = client.List();
        std::cout << "list entries=" << listing.items.size()
                  << " unparsed=" << listing.unparsedLines.size();
    } catch (const FtpConnectionError& error) {
        std::cout << "list refused=\"" << error.what() << "\"";
    }
    std::cout << " seconds=" << SecondsSince(start) << "\n";
}

int Run(const Arguments& arguments) {
    const auto& operation = arguments.operation;
    const auto operands = operation.empty() ? 0 : operation.size() - 1;
    const bool transfer = !operation.empty() && (operation[0] == "get" || operation[0] == "put");
    if (operation.empty() || (transfer && operands != 2) ||
        (!transfer && operation[0] != "noop" && operation[0] != "meta" && operation[0] != "list") ||
        (!transfer && operands != 1)) {
        std::cerr << "usage: ftp_transfer_bench [--host H] [--port P] [--user U] [--tls] "
                     "[--active] [--store FILE] (get REMOTE LOCAL | put LOCAL REMOTE | "
                     "noop COUNT | meta FOLDER | list FOLDER)\n";
        return 2;
    }
    SettingsStore store(arguments.store);
    CertificateTrust trust(store);
    FtpClient client(trust, {});
    client.Configure(arguments.settings);
    const auto start = Clock::now();
    ConnectTrusting(client, trust);
    std::cerr << "connected in " << SecondsSince(start) << " s\n";
    if (transfer) {
        Transfer(client, operation);
    } else if (operation[0] == "noop") {
        Noops(client, std::stoi(operation[1]));
    } else if (operation[0] == "meta") {
        FileMetadata(client, operation[1]);
    } else {
        Listing(client, operation[1]);
    }
    client.Disconnect();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(ParseArguments(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "ftp_transfer_bench: " << error.what() << "\n";
        return 1;
    }
}
