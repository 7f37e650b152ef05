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

constexpr std::string_view kProductFolder = "KELTRA Software/Quillaverendorix/";

std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

std::string TrimBlanksAndControls(std::string_view text) {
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
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error) {
        return std::string(path);
    }
    std::string normal = absolute.lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

std::string GetTempFolder() {
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
        const char* variable = std::getenv(name);
        const std::string folder = TrimBlanksAndControls(variable ? variable : "");
        std::error_code error;
        if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
            return WithTrailingSlash(ExpandLongPath(folder));
        }
    }
    const std::string own = "/tmp/quillav-" + std::to_string(::getuid()) + "/";
    MakePrivateFolder(own);
    return own;
}

void MakePrivateFolder(const std::string& folder) {
    const std::filesystem::path path = std::filesystem::path(ExpandLongPath(folder));
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        return;
    }
    std::filesystem::create_directories(path.parent_path(), ignored);
    ::mkdir(path.c_str(), 0700);
}

std::optional<std::string> PrivateFolderProblem(const std::string& folder) {
    const std::string quoted = "Temporärer Ordner \"" + folder + "\"";
    char real[PATH_MAX];
    struct stat status {};
    if (::realpath(folder.c_str(), real) == nullptr || ::stat(real, &status) != 0 ||
        !S_ISDIR(status.st_mode)) {
        return quoted + " existiert nicht";
    }
    const uid_t user = ::geteuid();
    if (status.st_uid != user) {
        return quoted + " gehört einem anderen Benutzer";
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return quoted + " ist für andere Benutzer beschreibbar";
    }
    for (std::filesystem::path above = std::filesystem::path(real).parent_path();;
         above = above.parent_path()) {
        const bool safe =
            ::stat(above.c_str(), &status) == 0 && (status.st_uid == user || status.st_uid == 0) &&
            ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (status.st_mode & S_ISVTX) != 0);
        if (!safe) {
            return quoted + " liegt in \"" + above.string() +
                   "\", den andere Benutzer verändern können";
        }
        if (above == above.parent_path()) {
            return std::nullopt;
        }
    }
}

WorkingFolders SettleWorkingFolders(SettingsStore& store) {
    SettingsKey product = store.CreateKey(kProductKey);
    const std::string appData = WithTrailingSlash(GetApplicationDataFolder());
    WorkingFolders folders;
    folders.appDataPath =
        SettleFolderValue(product, "AppDataPath", appData + std::string(kProductFolder), false);
    folders.reportsPath = SettleFolderValue(
        product, "ReportsPath", appData + std::string(kProductFolder) + "Reports/", false);
    folders.tempPath = SettleFolderValue(product, "TempPath", GetTempFolder() + "quillav/", true);
    for (const auto& folder : {folders.appDataPath, folders.reportsPath}) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    MakePrivateFolder(folders.tempPath);
    return folders;
}

}  // namespace quillav
