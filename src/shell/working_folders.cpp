/*
 * Works out the three working folders (application data, reports, temporary files) from the
 * settings store and the environment, and judges whether a temporary folder belongs to the user
 * alone. SettleWorkingFolders reads each stored path, writes missing defaults back, and then lets
 * AvoidForeignDefault move a temporary path that lies in the foreseeable default folder into a
 * fresh mkdtemp folder when PrivateFolderProblem objects to the default. The folder checks resolve
 * the path and walk upward through UnsafeFolderAbove. Problems come back as German texts, not
 * exceptions.
 */
#include "shell/working_folders.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quillav {
namespace {

// Relative to the application-data folder; the trailing "/" lets "Reports/" be appended directly.
constexpr std::string_view kProductFolder = "KELTRA Software/Quillaverendorix/";

std::string WithTrailingSlash(std::string path) {
    // An empty path becomes "/", so an unknown application-data folder puts the defaults at the
    // root.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

std::string TrimBlanksAndControls(std::string_view text) {
    // Every byte up to the space counts, which covers tabs, newlines and other controls; the
    // unsigned cast keeps bytes above 127 from being trimmed.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string SettleFolderValue(SettingsKey& key, std::string_view name,
                              const std::string& defaultPath, bool appendSlash) {
    // A missing value is stored and returned as the default without appendSlash, so the defaults
    // passed in already end in "/".
    if (!key.ValueExists(name)) {
        key.WriteString(name, defaultPath);
        return defaultPath;
    }
    std::string stored = key.ReadString(name);
    return appendSlash ? WithTrailingSlash(std::move(stored)) : stored;
}

}  // namespace

std::string GetApplicationDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return ExpandLongPath(data);
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return ExpandLongPath(std::string(home) + "/.local/share");
    }
    return {};
}

std::string ExpandLongPath(std::string_view path) {
    std::error_code error;
    // A relative path is made absolute against the current directory; on failure the input comes
    // back as it was.
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error) {
        return std::string(path);
    }
    // Normalisation is textual and resolves no links: "/tmp/a/../b/" gives "/tmp/b/" and then
    // "/tmp/b". The size check keeps "/" itself.
    std::string normal = absolute.lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

std::string DefaultTempFolder(const std::string& sharedTemp) {
    return WithTrailingSlash(sharedTemp) + "quillav-" + std::to_string(::getuid()) + "/";
}

std::string GetTempFolder(const std::string& sharedTemp) {
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
        const char* variable = std::getenv(name);
        const std::string folder = TrimBlanksAndControls(variable ? variable : "");
        std::error_code error;
        if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
            return WithTrailingSlash(ExpandLongPath(folder));
        }
    }
    const std::string own = DefaultTempFolder(sharedTemp);
    MakePrivateFolder(own);
    return own;
}

void MakePrivateFolder(const std::string& folder) {
    const std::filesystem::path path = std::filesystem::path(ExpandLongPath(folder));
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        return;
    }
    // Parents get the default mode; only the last folder is made with 0700, which the umask can
    // narrow but not widen.
    std::filesystem::create_directories(path.parent_path(), ignored);
    ::mkdir(path.c_str(), 0700);
}

namespace {

// The first of `folder` and the folders above it that only the user or the system may change;
// nullopt when they all are.
std::optional<std::string> UnsafeFolderAbove(std::filesystem::path folder) {
    // Owners are compared with the effective user ID, and root also passes. A folder writable by
    // group or others passes only with the sticky bit, as a root-owned /tmp with mode 1777 does. A
    // folder that cannot be stat'ed is returned as unsafe.
    const uid_t user = ::geteuid();
    for (;; folder = folder.parent_path()) {
        struct stat status {};
        const bool safe =
            ::stat(folder.c_str(), &status) == 0 && (status.st_uid == user || status.st_uid == 0) &&
            ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (status.st_mode & S_ISVTX) != 0);
        if (!safe) {
            return folder.string();
        }
        // Callers pass realpath output, which has no trailing slash, so each step goes up one
        // level until the root, whose parent is itself.
        if (folder == folder.parent_path()) {
            return std::nullopt;
        }
    }
}

std::string LiesInUnsafeFolder(const std::string& quoted, const std::string& folder) {
    return quoted + " liegt in \"" + folder + "\", den andere Benutzer verändern können";
}

// Why a folder that is not there could not be made: what the nearest folder above it that is
// there does not allow.
std::string MissingFolderProblem(const std::string& folder, const std::string& quoted) {
    std::filesystem::path above = std::filesystem::path(ExpandLongPath(folder)).parent_path();
    std::error_code error;
    while (!std::filesystem::exists(above, error) && above != above.parent_path()) {
        above = above.parent_path();
    }
    char real[PATH_MAX];
    struct stat status {};
    if (::realpath(above.c_str(), real) == nullptr || ::stat(real, &status) != 0 ||
        !S_ISDIR(status.st_mode)) {
        return quoted + " kann nicht angelegt werden: \"" + above.string() + "\" ist kein Ordner";
    }
    // This check runs before the access check, so a folder others may change is reported as such
    // even when the user can write to it.
    if (const auto unsafe = UnsafeFolderAbove(real)) {
        return LiesInUnsafeFolder(quoted, *unsafe);
    }
    if (::access(real, W_OK | X_OK) != 0) {
        return quoted + " kann nicht angelegt werden: keine Schreibberechtigung in \"" +
               above.string() + "\"";
    }
    return quoted + " existiert nicht und kann nicht angelegt werden";
}

}  // namespace

std::optional<std::string> PrivateFolderProblem(const std::string& folder) {
    const std::string quoted = "Temporärer Ordner \"" + folder + "\"";
    char real[PATH_MAX];
    struct stat status {};
    // A realpath failure is taken to mean the folder is missing.
    if (::realpath(folder.c_str(), real) == nullptr) {
        return MissingFolderProblem(folder, quoted);
    }
    if (::stat(real, &status) != 0 || !S_ISDIR(status.st_mode)) {
        return quoted + " ist kein Ordner";
    }
    // Here, unlike in the chain above, only the effective user may own the folder, and the sticky
    // bit does not excuse write access for others.
    if (status.st_uid != ::geteuid()) {
        return quoted + " gehört einem anderen Benutzer";
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return quoted + " ist für andere Benutzer beschreibbar";
    }
    // The chain starts at the resolved parent, so a link is judged by where it leads.
    if (const auto unsafe = UnsafeFolderAbove(std::filesystem::path(real).parent_path())) {
        return LiesInUnsafeFolder(quoted, *unsafe);
    }
    return std::nullopt;
}

namespace {

constexpr std::size_t kUniquePart = 6;  // mkdtemp's XXXXXX

// A private folder of the user's own that an earlier start made in place of the default one:
// made by mkdtemp, so nobody else can have made it or put anything in it.
std::optional<std::string> EarlierFreshFolder(const std::string& sharedTemp,
                                              const std::string& prefix) {
    std::error_code error;
    // Iteration stops on the first error; entries come in the order the directory lists them, and
    // the first one that passes wins.
    for (std::filesystem::directory_iterator it(sharedTemp, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        struct stat status {};
        // The name must be the prefix plus exactly six characters, for example 13 + 6 = 19 for
        // "quillav-1000-". lstat rejects links, and all 077 mode bits must be clear before the
        // full check runs.
        if (name.size() == prefix.size() + kUniquePart && name.starts_with(prefix) &&
            ::lstat(it->path().c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
            (status.st_mode & 077) == 0) {
            const std::string folder = WithTrailingSlash(it->path().string());
            if (!PrivateFolderProblem(folder)) {
                return folder;
            }
        }
    }
    return std::nullopt;
}

// A folder below `sharedTemp` that nobody could foresee, open to the user alone.
std::optional<std::string> FreshPrivateFolder(const std::string& sharedTemp) {
    const std::string prefix = "quillav-" + std::to_string(::getuid()) + "-";
    if (auto earlier = EarlierFreshFolder(sharedTemp, prefix)) {
        return earlier;
    }
    std::string pattern = WithTrailingSlash(sharedTemp) + prefix + std::string(kUniquePart, 'X');
    // mkdtemp replaces the Xs in the buffer in place and creates the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    return WithTrailingSlash(pattern);
}

// The default temporary folder (and so a TempPath inside it) may be taken by someone else:
// another local user can make the foreseeable name first. Then the same path inside a fresh
// private folder; a TempPath elsewhere is the user's own choice and stays.
std::string AvoidForeignDefault(const std::string& tempPath, const std::string& sharedTemp,
                                std::string& refused) {
    const std::string defaultFolder = DefaultTempFolder(sharedTemp);
    const std::string expanded = WithTrailingSlash(ExpandLongPath(tempPath));
    const std::string own = WithTrailingSlash(ExpandLongPath(defaultFolder));
    // Both sides are expanded and end in "/", so "/tmp/quillav-1000x/" does not count as inside
    // "/tmp/quillav-1000/".
    if (!expanded.starts_with(own)) {
        return tempPath;
    }
    MakePrivateFolder(defaultFolder);
    const auto problem = PrivateFolderProblem(defaultFolder);
    if (!problem) {
        return tempPath;
    }
    const auto fresh = FreshPrivateFolder(sharedTemp);
    if (!fresh) {
        return tempPath;  // the run names the problem
    }
    refused = *problem;
    // Keeps the part below the default folder: "/tmp/quillav-1000/quillav/" with a fresh
    // "/tmp/quillav-1000-a1b2c3/" gives "/tmp/quillav-1000-a1b2c3/quillav/".
    return *fresh + expanded.substr(own.size());
}

}  // namespace

WorkingFolders SettleWorkingFolders(SettingsStore& store, const std::string& sharedTemp) {
    SettingsKey product = store.CreateKey(kProductKey);
    const std::string appData = WithTrailingSlash(GetApplicationDataFolder());
    WorkingFolders folders;
    folders.appDataPath =
        SettleFolderValue(product, "AppDataPath", appData + std::string(kProductFolder), false);
    folders.reportsPath = SettleFolderValue(
        product, "ReportsPath", appData + std::string(kProductFolder) + "Reports/", false);
    // GetTempFolder runs for the default even when TempPath is stored, so its fallback folder is
    // made on every start.
    folders.tempPath =
        SettleFolderValue(product, "TempPath", GetTempFolder(sharedTemp) + "quillav/", true);
    // Only the in-memory path moves; the stored TempPath is not rewritten.
    folders.tempPath = AvoidForeignDefault(folders.tempPath, sharedTemp, folders.tempFolderRefused);
    for (const auto& folder : {folders.appDataPath, folders.reportsPath}) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    MakePrivateFolder(folders.tempPath);
    return folders;
}

}  // namespace quillav
