#include "shell/working_folders.h"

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
    const char* variable = std::getenv("TMPDIR");
    const std::string temp = TrimBlanksAndControls(variable ? variable : "/tmp");
    const std::string expanded = ExpandLongPath(temp.empty() ? "/tmp" : temp);
    std::error_code error;
    if (std::filesystem::is_directory(expanded, error)) {
        return WithTrailingSlash(expanded);
    }
    return "/tmp/";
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
    for (const auto& folder : {folders.appDataPath, folders.reportsPath, folders.tempPath}) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    return folders;
}

}  // namespace quillav
