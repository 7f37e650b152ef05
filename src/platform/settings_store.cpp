/*
 * Keeps settings as a registry-like tree of keys with named values in an SQLite file. Keys and
 * values are matched without regard to case through a folded upper-case copy of each name, and a
 * key holds at most one value per folded name. SettingsStore opens the file, lays down the schema
 * and turns backslash paths into key ids; SettingsKey reads and writes the values of one key by
 * its id through the store's connection. Queries go through the Statement wrapper, and failures of
 * prepared statements and Execute throw a StoreError from Fail. Transactions nest through
 * savepoints, so a method that opens one may run inside a caller's.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/ascii_case.h"

namespace quillav {
namespace {

// This is the id of the root key, the one row the schema inserts without a parent. Every path
// lookup starts from it.
constexpr std::int64_t kRootKeyId = 1;
// A second process (the window and the command line) may hold the store for a moment.
constexpr int kBusyTimeoutMs = 60'000;

// The CASCADE clauses act only because the connection turns foreign_keys on, and then deleting a
// key takes its subkeys and values with it. AUTOINCREMENT keeps value ids from being reused, so
// ordering by id follows the order of first writes. The entries view lists every key path with its
// values, binary data as hex, and user_version marks the schema's form.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys (
    id     INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
    name   TEXT NOT NULL,
    folded TEXT NOT NULL,
    UNIQUE (parent, folded)
);
CREATE TABLE IF NOT EXISTS key_values (
    id     INTEGER PRIMARY KEY AUTOINCREMENT,
    key    INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name   TEXT NOT NULL,
    folded TEXT NOT NULL,
    kind   INTEGER NOT NULL,
    data,
    UNIQUE (key, folded)
);
INSERT OR IGNORE INTO keys (id, parent, name, folded) VALUES (1, NULL, '', '');
CREATE VIEW IF NOT EXISTS entries AS
    WITH RECURSIVE paths (id, path) AS (
        SELECT id, '' FROM keys WHERE parent IS NULL
        UNION ALL
        SELECT keys.id, paths.path || '\' || keys.name FROM keys JOIN paths ON keys.parent = paths.id)
    SELECT paths.path AS key, key_values.name AS value,
           CASE key_values.kind WHEN 1 THEN 'string' WHEN 3 THEN 'binary' WHEN 4 THEN 'integer' END
               AS kind,
           CASE key_values.kind WHEN 3 THEN hex(key_values.data) ELSE key_values.data END AS data
    FROM paths LEFT JOIN key_values ON key_values.key = paths.id
    ORDER BY paths.path, key_values.id;
PRAGMA user_version = 1;
)sql";

// Upper-case folding orders names the way the registry enumerates them ("_" after letters).
std::string Fold(std::string_view name) {
    // The result fills the folded columns and every lookup compares against it, so "Run" and "run"
    // name the same key or value.
    return AsciiUppered(name);
}

// Splits at backslashes and drops empty parts, so leading, trailing and doubled separators do not
// count. For example, "\A\\B\" gives A and B, while an empty path or a lone "\" gives no parts,
// which stands for the root key.
std::vector<std::string_view> SplitKeyPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const auto end = path.find('\\');
        const auto part = path.substr(0, end);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (end == std::string_view::npos) {
            break;
        }
        path.remove_prefix(end + 1);
    }
    return parts;
}

// Gives names of the kinds for the error messages of the typed reads; a stored kind outside the
// enumeration gets the fallback.
const char* KindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::String:
            return "Zeichenkette";
        case ValueKind::Integer:
            return "Ganzzahl";
        case ValueKind::Binary:
            return "Binärdaten";
    }
    return "unbekannt";
}

// Creates the parent folders and gives mode 0700 to the immediate parent only when
// create_directories reports that it made one. The file itself is created with mode 0600. Failures
// here are left for sqlite3_open_v2 to report.
void PrepareFile(const std::filesystem::path& file) {
    if (file.has_parent_path()) {
        std::error_code ignored;
        if (std::filesystem::create_directories(file.parent_path(), ignored)) {
            ::chmod(file.parent_path().c_str(), 0700);
        }
    }
    // Create the file private to the user before SQLite opens it; its journal files inherit
    // the mode.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // fchmod also sets 0600 on a file that already existed, and it is not trimmed by the umask the
    // way open's mode is.
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

}  // namespace

// Joins with exactly one backslash unless the parent already ends in one. For example, ("", "Run")
// gives "\Run", ("\A", "B") gives "\A\B" and ("\", "B") gives "\B". Paths built by the store
// therefore start with a backslash.
std::string JoinKeyPath(std::string_view parent, std::string_view child) {
    std::string path(parent);
    if (path.empty() || path.back() != '\\') {
        path += '\\';
    }
    path += child;
    return path;
}

// A prepared statement that finalises itself.
class SettingsStore::Statement {
  public:
    // A failed prepare throws through Fail, so a Statement that exists holds a prepared statement.
    // The context names the step in every error message of this statement.
    Statement(const SettingsStore& store, const char* sql, std::string_view context)
        : store_(store), context_(context) {
        if (sqlite3_prepare_v2(store.db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            store.Fail(context);
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(stmt_, index, value));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end before Step. Because the
    // length is passed, the text need not be terminated and may hold zero bytes.
    Statement& Bind(int index, std::string_view text) {
        Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindBlob(int index, const void* data, std::size_t size) {
        Check(sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindNull(int index) {
        Check(sqlite3_bind_null(stmt_, index));
        return *this;
    }

    // True while a row is available.
    bool Step() {
        // SQLITE_BUSY left over after the busy timeout counts as a failure here, like any code
        // other than ROW and DONE.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            store_.Fail(context_);
        }
        return false;
    }

    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    int Type(int column) const { return sqlite3_column_type(stmt_, column); }
    // The column is read as a blob so that bytes after a zero byte are kept. A NULL column gives
    // an empty string.
    std::string Text(int column) const {
        const auto* data = sqlite3_column_blob(stmt_, column);
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
        return data ? std::string(static_cast<const char*>(data), size) : std::string();
    }

  private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) {
            store_.Fail(context_);
        }
    }

    const SettingsStore& store_;
    std::string context_;
    sqlite3_stmt* stmt_ = nullptr;
};

// QUILLAV_SETTINGS, when set and not empty, is taken as given. Otherwise the base folder follows
// the same rule as UserConfigFolder, and it throws when neither XDG_CONFIG_HOME nor HOME helps.
std::filesystem::path SettingsStore::DefaultFile() {
    if (const char* file = std::getenv("QUILLAV_SETTINGS"); file && *file) {
        return file;
    }
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        throw StoreError(
            "Der Ordner für die Einstellungen ist unbekannt (HOME ist nicht gesetzt).");
    }
    return base / "KELTRA" / "Quillaverendorix" / "settings.db";
}

SettingsStore::SettingsStore(const std::filesystem::path& file) : file_(file) {
    PrepareFile(file_);
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 may leave a handle even when it fails, and that handle must be closed.
        // With no handle at all, the failure was a lack of memory.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "kein Speicher";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("Der Einstellungsspeicher \"" + file_.string() +
                         "\" kann nicht geöffnet werden: " + message);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    try {
        // WAL lets a reader in while another process writes; FULL makes every commit durable.
        Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;",
                "Einstellungen des Speichers");
        Transaction schema(*this);
        Execute(kSchema, "Anlegen der Tabellen");
        schema.Commit();
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SettingsStore::~SettingsStore() {
    sqlite3_close(db_);
}

// Reads the connection's latest error message, so it must be called right after the failing call.
void SettingsStore::Fail(std::string_view context) const {
    throw StoreError("Einstellungsspeicher \"" + file_.string() + "\", " + std::string(context) +
                     ": " + sqlite3_errmsg(db_));
}

void SettingsStore::Execute(const char* sql, std::string_view context) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(context);
    }
}

// With autocommit off, a transaction is already open on this connection, so this one becomes a
// savepoint inside it. All nested levels share the name "nested", and SQLite acts on the newest
// savepoint of that name, so levels must end in reverse order of their start.
SettingsStore::Transaction::Transaction(SettingsStore& store)
    : store_(store), outermost_(sqlite3_get_autocommit(store.db_) != 0) {
    // IMMEDIATE takes the write lock at once, so a busy store is waited for here rather than
    // failing half-way when a read turns into a write.
    store_.Execute(outermost_ ? "BEGIN IMMEDIATE" : "SAVEPOINT nested", "Beginn einer Transaktion");
}

// An exception or an early return leaves done_ false. The outermost level then rolls back
// everything, while a nested one undoes its own work and releases the savepoint so the outer
// transaction can go on. Errors are ignored because a destructor cannot throw them.
SettingsStore::Transaction::~Transaction() {
    if (!done_) {
        const char* undo = outermost_ ? "ROLLBACK" : "ROLLBACK TO nested; RELEASE nested";
        sqlite3_exec(store_.db_, undo, nullptr, nullptr, nullptr);
    }
}

// done_ is set only after the statement succeeds, so a failed commit is still rolled back by the
// destructor. A nested Commit only folds the savepoint into the outer transaction.
void SettingsStore::Transaction::Commit() {
    store_.Execute(outermost_ ? "COMMIT" : "RELEASE nested", "Abschluss einer Transaktion");
    done_ = true;
}

// SQLite changes this number when another connection commits to the file, so comparing two
// readings shows whether the other process has written. It gives 0 when no row comes back.
std::int64_t SettingsStore::DataVersion() {
    Statement version(*this, "PRAGMA data_version", "Lesen der Datenversion");
    return version.Step() ? version.Int(0) : 0;
}

// Walks the path from the root one part at a time, matching each part by its folded name under the
// current parent; the first missing part gives nullopt. The returned path is built from the stored
// names, so asking for "software\x" where "Software\X" is stored gives "\Software\X".
std::optional<SettingsStore::KeyLocation> SettingsStore::FindKey(std::string_view path) {
    KeyLocation location{kRootKeyId, {}};
    for (auto part : SplitKeyPath(path)) {
        Statement find(*this, "SELECT id, name FROM keys WHERE parent = ? AND folded = ?",
                       "Suchen des Schlüssels \"" + std::string(path) + "\"");
        find.Bind(1, location.id).Bind(2, Fold(part));
        if (!find.Step()) {
            return std::nullopt;
        }
        location.id = find.Int(0);
        location.path = JoinKeyPath(location.path, find.Text(1));
    }
    return location;
}

// Works like FindKey, but a missing part is inserted with the case it was given and the walk goes
// on from the new id. The transaction makes the inserts all or nothing, and it nests inside a
// caller's transaction.
SettingsStore::KeyLocation SettingsStore::FindOrCreateKey(std::string_view path) {
    Transaction transaction(*this);
    KeyLocation location{kRootKeyId, {}};
    const std::string context = "Anlegen des Schlüssels \"" + std::string(path) + "\"";
    for (auto part : SplitKeyPath(path)) {
        Statement find(*this, "SELECT id, name FROM keys WHERE parent = ? AND folded = ?", context);
        find.Bind(1, location.id).Bind(2, Fold(part));
        if (find.Step()) {
            location.id = find.Int(0);
            location.path = JoinKeyPath(location.path, find.Text(1));
            continue;
        }
        Statement insert(*this, "INSERT INTO keys (parent, name, folded) VALUES (?, ?, ?)",
                         context);
        insert.Bind(1, location.id).Bind(2, part).Bind(3, Fold(part)).Step();
        // This is the id the keys table gave the row just inserted on this connection.
        location.id = sqlite3_last_insert_rowid(db_);
        location.path = JoinKeyPath(location.path, part);
    }
    transaction.Commit();
    return location;
}

std::optional<SettingsKey> SettingsStore::OpenKey(std::string_view path) {
    auto location = FindKey(path);
    if (!location) {
        return std::nullopt;
    }
    return SettingsKey(*this, location->id, std::move(location->path));
}

SettingsKey SettingsStore::CreateKey(std::string_view path) {
    KeyLocation location = FindOrCreateKey(path);
    return SettingsKey(*this, location.id, std::move(location.path));
}

bool SettingsStore::KeyExists(std::string_view path) {
    return FindKey(path).has_value();
}

// The root is refused, and that covers any path without parts, such as "" or "\". A missing key is
// no error. Deleting a key removes its subkeys and values through the cascade.
void SettingsStore::DeleteKey(std::string_view path) {
    if (SplitKeyPath(path).empty()) {
        throw StoreError(
            "Der Wurzelschlüssel des Einstellungsspeichers kann nicht gelöscht werden.");
    }
    Transaction transaction(*this);
    if (const auto location = FindKey(path)) {
        Statement remove(*this, "DELETE FROM keys WHERE id = ?",
                         "Löschen des Schlüssels \"" + std::string(path) + "\"");
        remove.Bind(1, location->id).Step();
    }
    transaction.Commit();
}

// Holds one value row as Read found it. integer holds Integer data and bytes holds the data of the
// other kinds; present is false when no row matched.
struct SettingsKey::RawValue {
    bool present = false;
    ValueKind kind = ValueKind::String;
    std::int64_t integer = 0;
    std::string bytes;
};

// Names are ordered by folded name and come back in their stored case.
std::vector<std::string> SettingsKey::SubkeyNames() const {
    SettingsStore::Statement list(*store_, "SELECT name FROM keys WHERE parent = ? ORDER BY folded",
                                  "Aufzählen der Unterschlüssel von \"" + path_ + "\"");
    list.Bind(1, id_);
    std::vector<std::string> names;
    while (list.Step()) {
        names.push_back(list.Text(0));
    }
    return names;
}

// Names are ordered by id, which an update keeps, so they come in the order in which they were
// first written.
std::vector<std::string> SettingsKey::ValueNames() const {
    SettingsStore::Statement list(*store_, "SELECT name FROM key_values WHERE key = ? ORDER BY id",
                                  "Aufzählen der Werte von \"" + path_ + "\"");
    list.Bind(1, id_);
    std::vector<std::string> names;
    while (list.Step()) {
        names.push_back(list.Text(0));
    }
    return names;
}

bool SettingsKey::ValueExists(std::string_view name) const {
    return KindOf(name).has_value();
}

bool SettingsKey::HasSubkey(std::string_view name) const {
    SettingsStore::Statement find(*store_, "SELECT 1 FROM keys WHERE parent = ? AND folded = ?",
                                  "Suchen eines Unterschlüssels von \"" + path_ + "\"");
    find.Bind(1, id_).Bind(2, Fold(name));
    return find.Step();
}

std::optional<ValueKind> SettingsKey::KindOf(std::string_view name) const {
    const RawValue raw = Read(name, false);
    return raw.present ? std::optional(raw.kind) : std::nullopt;
}

// Looks a value up by its folded name. A missing value throws when required is set; otherwise it
// gives a RawValue with present false. The kind is cast from the stored number.
SettingsKey::RawValue SettingsKey::Read(std::string_view name, bool required) const {
    SettingsStore::Statement find(
        *store_, "SELECT kind, data FROM key_values WHERE key = ? AND folded = ?",
        "Lesen des Werts \"" + std::string(name) + "\" im Schlüssel \"" + path_ + "\"");
    find.Bind(1, id_).Bind(2, Fold(name));
    RawValue raw;
    if (!find.Step()) {
        if (required) {
            FailValue(name, "fehlt");
        }
        return raw;
    }
    raw.present = true;
    raw.kind = static_cast<ValueKind>(find.Int(0));
    if (raw.kind == ValueKind::Integer) {
        raw.integer = find.Int(1);
    } else {
        raw.bytes = find.Text(1);
    }
    return raw;
}

void SettingsKey::FailValue(std::string_view name, std::string_view what) const {
    throw ValueError("Der Wert \"" + std::string(name) + "\" im Schlüssel \"" + path_ + "\" " +
                     std::string(what) + ".");
}

// A missing value reads as an empty string; only a value of another kind throws.
std::string SettingsKey::ReadString(std::string_view name) const {
    RawValue raw = Read(name, false);
    if (raw.present && raw.kind != ValueKind::String) {
        FailValue(name, std::string("ist keine Zeichenkette, sondern ") + KindName(raw.kind));
    }
    return std::move(raw.bytes);
}

// Throws for a missing value, for one of another kind, and for one outside the 32-bit range. For
// example, 2147483648 is refused and 2147483647 is returned.
std::int32_t SettingsKey::ReadInteger(std::string_view name) const {
    const RawValue raw = Read(name, true);
    if (raw.kind != ValueKind::Integer) {
        FailValue(name, std::string("ist keine Ganzzahl, sondern ") + KindName(raw.kind));
    }
    if (raw.integer < std::numeric_limits<std::int32_t>::min() ||
        raw.integer > std::numeric_limits<std::int32_t>::max()) {
        FailValue(name, "liegt außerhalb des Bereichs einer 32-Bit-Ganzzahl");
    }
    return static_cast<std::int32_t>(raw.integer);
}

bool SettingsKey::ReadBool(std::string_view name) const {
    return ReadInteger(name) != 0;
}

// A DateTime is stored as the 8 bytes of the double, least significant first, and the loop
// rebuilds the word from the last byte down. For example, bytes 00 00 00 00 00 00 F0 3F give
// 0x3FF0000000000000, the double 1.0.
DateTime SettingsKey::ReadDateTime(std::string_view name) const {
    const RawValue raw = Read(name, true);
    if (raw.kind != ValueKind::Binary || raw.bytes.size() != sizeof(double)) {
        FailValue(name, "ist kein Datums- und Zeitwert (8 Byte Binärdaten)");
    }
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {  // little-endian on every platform
        bits = (bits << 8) | static_cast<unsigned char>(raw.bytes[static_cast<std::size_t>(i)]);
    }
    return std::bit_cast<double>(bits);
}

// Inserts a new row, or, when the key already has a value of that folded name, replaces its kind
// and data. The row keeps its id and the name keeps the spelling of its first write.
void SettingsKey::Write(std::string_view name, ValueKind kind, const void* data, std::size_t size,
                        std::int64_t integer) {
    SettingsStore::Statement upsert(
        *store_,
        "INSERT INTO key_values (key, name, folded, kind, data) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (key, folded) DO UPDATE SET kind = excluded.kind, data = excluded.data",
        "Schreiben des Werts \"" + std::string(name) + "\" im Schlüssel \"" + path_ + "\"");
    upsert.Bind(1, id_).Bind(2, name).Bind(3, Fold(name)).Bind(4, static_cast<int>(kind));
    if (kind == ValueKind::Integer) {
        upsert.Bind(5, integer);
    } else if (kind == ValueKind::String) {
        // Strings are bound as text and the other kinds as blobs.
        upsert.Bind(5, std::string_view(static_cast<const char*>(data), size));
    } else {
        upsert.BindBlob(5, data, size);
    }
    upsert.Step();
}

void SettingsKey::WriteString(std::string_view name, std::string_view value) {
    Write(name, ValueKind::String, value.data(), value.size(), 0);
}

void SettingsKey::WriteInteger(std::string_view name, std::int32_t value) {
    Write(name, ValueKind::Integer, nullptr, 0, value);
}

void SettingsKey::WriteBool(std::string_view name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

// Writes the double's bits least significant byte first, the order ReadDateTime expects, so the
// stored bytes do not depend on the machine's byte order.
void SettingsKey::WriteDateTime(std::string_view name, DateTime value) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    unsigned char bytes[8];
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(bits & 0xFF);
        bits >>= 8;
    }
    Write(name, ValueKind::Binary, bytes, sizeof bytes, 0);
}

// Deleting a value that does not exist is no error.
void SettingsKey::DeleteValue(std::string_view name) {
    SettingsStore::Statement remove(
        *store_, "DELETE FROM key_values WHERE key = ? AND folded = ?",
        "Löschen des Werts \"" + std::string(name) + "\" im Schlüssel \"" + path_ + "\"");
    remove.Bind(1, id_).Bind(2, Fold(name)).Step();
}

}  // namespace quillav
