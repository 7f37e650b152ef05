#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"

struct sqlite3;

namespace quillav {

// A failed read or write of the settings store; the message names the key and the value.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A value that is missing where it is required, or of another kind than its reader expects:
// the store itself works, one value is unusable.
class ValueError : public StoreError {
  public:
    using StoreError::StoreError;
};

// The kinds a value may have, numbered like the registry's value types.
enum class ValueKind : int { String = 1, Binary = 3, Integer = 4 };

inline constexpr std::string_view kProductKey = "\\Software\\KELTRA\\Quillaverendorix";

// Joins store path levels with the store's separator, the backslash.
std::string JoinKeyPath(std::string_view parent, std::string_view child);

class SettingsKey;

// The per-user hierarchical key/value store (the registry's role), kept in one SQLite file.
// Key and value names compare without regard to ASCII letter case and keep the case they were
// first written in. Subkeys enumerate in case-insensitive name order, values in the order they
// were created. Every call is durable once it returns.
class SettingsStore {
  public:
    // QUILLAV_SETTINGS when set, else $XDG_CONFIG_HOME (or ~/.config)/KELTRA/Quillaverendorix/
    // settings.db.
    static std::filesystem::path DefaultFile();

    explicit SettingsStore(const std::filesystem::path& file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::filesystem::path& File() const { return file_; }

    // A key by its path from the root ("\Software\KELTRA\..."); none when it does not exist.
    // The key's Path() spells every level as it is stored.
    std::optional<SettingsKey> OpenKey(std::string_view path);
    // The key, created with every missing parent.
    SettingsKey CreateKey(std::string_view path);
    bool KeyExists(std::string_view path);
    // Removes the key with all its subkeys and values; nothing happens when it is missing.
    void DeleteKey(std::string_view path);

    // A number that changes when another connection (another process) has committed a change
    // since this connection last looked; its own writes leave it alone. Costs no file read.
    std::int64_t DataVersion();

    // Groups the calls made while it lives into one all-or-nothing write. Commit() makes it
    // durable; leaving the scope without Commit() (an exception) undoes every call since.
    // Transactions nest: an inner one commits into the outer one.
    class Transaction {
      public:
        explicit Transaction(SettingsStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

      private:
        SettingsStore& store_;
        bool outermost_ = false;
        bool done_ = false;
    };

  private:
    friend class SettingsKey;
    class Statement;

    struct KeyLocation {
        std::int64_t id;
        std::string path;  // in the case the names were first written in
    };
    std::optional<KeyLocation> FindKey(std::string_view path);
    KeyLocation FindOrCreateKey(std::string_view path);
    void Execute(const char* sql, std::string_view context);
    [[noreturn]] void Fail(std::string_view context) const;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

// An open key. Opening and closing cost nothing; the key reads and writes the store directly.
class SettingsKey {
  public:
    const std::string& Path() const { return path_; }

    // Subkey names in case-insensitive order, each in its stored case.
    std::vector<std::string> SubkeyNames() const;
    // Value names in creation order, each in its stored case.
    std::vector<std::string> ValueNames() const;
    bool ValueExists(std::string_view name) const;
    bool HasSubkey(std::string_view name) const;
    std::optional<ValueKind> KindOf(std::string_view name) const;

    // A missing string reads as the empty string; a value of another kind is an error.
    std::string ReadString(std::string_view name) const;
    // Missing values and values of another kind are errors.
    std::int32_t ReadInteger(std::string_view name) const;
    bool ReadBool(std::string_view name) const;          // any nonzero integer is true
    DateTime ReadDateTime(std::string_view name) const;  // binary of exactly 8 bytes

    // Writing replaces the value's data and kind; a new value goes after all existing ones.
    void WriteString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, std::int32_t value);
    void WriteBool(std::string_view name, bool value);
    void WriteDateTime(std::string_view name, DateTime value);
    void DeleteValue(std::string_view name);

  private:
    friend class SettingsStore;
    SettingsKey(SettingsStore& store, std::int64_t id, std::string path)
        : store_(&store), id_(id), path_(std::move(path)) {}

    struct RawValue;
    RawValue Read(std::string_view name, bool required) const;
    void Write(std::string_view name, ValueKind kind, const void* data, std::size_t size,
               std::int64_t integer);
    [[noreturn]] void FailValue(std::string_view name, std::string_view what) const;

    SettingsStore* store_;
    std::int64_t id_;
    std::string path_;
};

}  // namespace quillav
