#include "engine/prefs/preference_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/log_escape.h"
#include "engine/prefs/preferences.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Every SQL text the store runs. Keys and values are always bound as parameters.
constexpr const char* kSqlReadSchema = "SELECT type FROM sqlite_master WHERE name = 'prefs'";
constexpr const char* kSqlQuickCheck = "PRAGMA quick_check(1)";
constexpr const char* kSqlJournalMode = "PRAGMA journal_mode = WAL";
constexpr const char* kSqlSynchronous = "PRAGMA synchronous = FULL";
constexpr const char* kSqlCreate =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
constexpr const char* kSqlLoad = "SELECT key, value FROM prefs";
constexpr const char* kSqlUpsert = "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
constexpr const char* kSqlDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSqlDeleteAll = "DELETE FROM prefs";
constexpr const char* kSqlBegin = "BEGIN IMMEDIATE";
constexpr const char* kSqlCommit = "COMMIT";
constexpr const char* kSqlRollback = "ROLLBACK";

// How long a write waits for another connection's lock before it counts as failed.
constexpr int kBusyTimeoutMs = 250;
// The files SQLite keeps next to a database; they move with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};
constexpr const char* kInMemoryTail = "running with an in-memory store, nothing will be kept";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::string Prefix(const fs::path& file) { return "Preferences: " + file.string() + ": "; }

bool Exists(const fs::path& file) {
    std::error_code ec;
    return fs::symlink_status(file, ec).type() != fs::file_type::not_found && !ec;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

// SQLite is only given files that look like its databases: opening anything else can make it
// delete a write-ahead log lying next to the file, which may hold the only copy of the values.
std::optional<std::string> HeaderProblem(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;  // missing, or refused by SQLite
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    if (size == 0) {
        if (!Exists(WithSuffix(file, "-wal"))) return std::nullopt;  // a new, empty database
        return "an empty file with a write-ahead log";
    }
    char header[18] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(header, sizeof header);
    if (in.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
        return "file is not a database";
    }
    const unsigned stored = static_cast<unsigned>(static_cast<unsigned char>(header[16]) << 8) |
                            static_cast<unsigned char>(header[17]);
    const unsigned pageSize = stored == 1 ? 65536u : stored;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return "file is not a database";
    if (size < pageSize) return "the file is truncated";
    return std::nullopt;
}

// Whether this process may change the store: the file and the folder SQLite keeps its
// journal or write-ahead log in must both be writable.
bool Writable(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return access(file.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK) == 0;
}

// A read-only URI for `file`. Without a write-ahead log holding changes the file is opened
// as immutable, so SQLite neither locks it nor creates its index (-shm) file beside it.
std::string ReadOnlyUri(const fs::path& file) {
    std::string uri = "file:";
    for (const unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    std::error_code ec;
    const fs::path wal = WithSuffix(file, "-wal");
    const bool logHoldsChanges = Exists(wal) && fs::file_size(wal, ec) > 0 && !ec;
    return uri + (logHoldsChanges ? "?mode=ro" : "?mode=ro&immutable=1");
}

struct MoveResult {
    bool moved = false;
    fs::path target;
    std::string error;
};

// Renames `file` and its companion files to `<file>.damaged-<local time>[-n]`, keeping the
// companions' suffixes so the moved set still opens as one database.
MoveResult MoveAside(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".damaged-" + stamp;

    MoveResult result;
    for (int n = 1; n <= 1000 && result.target.empty(); ++n) {
        fs::path candidate = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        bool taken = Exists(candidate);
        for (const char* suffix : kCompanionSuffixes) {
            taken = taken || Exists(WithSuffix(candidate, suffix));
        }
        if (!taken) result.target = std::move(candidate);
    }
    if (result.target.empty()) {
        result.error = "no free name next to it";
        return result;
    }
    std::error_code ec;
    fs::rename(file, result.target, ec);
    if (ec) {
        result.error = ec.message();
        return result;
    }
    // A write-ahead log left behind would be replayed into the fresh store.
    for (const char* suffix : kCompanionSuffixes) {
        const fs::path companion = WithSuffix(file, suffix);
        if (!Exists(companion)) continue;
        fs::rename(companion, WithSuffix(result.target, suffix), ec);
        if (ec) {
            result.error = "moved it to " + result.target.string() + " but not " +
                           companion.string() + ": " + ec.message();
            return result;
        }
    }
    result.moved = true;
    return result;
}

// Runs a statement that yields no rows (or whose rows do not matter) and resets it.
int Run(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

StatementPtr Prepare(sqlite3* db, const char* text, int& rc) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return StatementPtr(raw);
}

const char* TypeName(int type) {
    switch (type) {
        case SQLITE_FLOAT: return "a real number";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "a blob";
        case SQLITE_NULL: return "no value";
    }
    return "an unknown value";
}

}  // namespace

struct PreferenceStore::Connection {
    // Why a file could not be used, which decides whether it is moved aside.
    enum class Problem {
        None,
        CannotCreate,  // there was no file and none could be made
        Unavailable,   // locked or out of memory: not damaged, left in place
        Damaged,       // not a database, damaged, or not a preference store
        ReadOnly,      // readable but not writable; its values were loaded
    };
    struct Attempt {
        std::unique_ptr<Connection> connection;
        Problem problem = Problem::None;
        std::string reason;
    };
    using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

    fs::path file;
    DbPtr db;
    StatementPtr upsert, remove, removeAll, begin, commit, rollback;
    bool inTransaction = false;
    // A save failed: the changes since the last commit are only in memory, listed in
    // `pending` (or all of them after a DeleteAll), and are written again by Retry().
    bool failing = false;
    bool retryDue = false;
    bool pendingAll = false;
    KeySet pending;
    // Keys whose stored value is read as absent; deleting them must still reach the file.
    KeySet unreadable;

    /// Opens the file and loads its values; `readOnly` reads it without any write, and
    /// ends as the ReadOnly problem with the values loaded.
    static Attempt Open(const fs::path& file, ValueMap& values, bool readOnly);

    void Changed(std::string_view key, const ValueMap& values);
    void ChangedAll();
    void Commit(const ValueMap& values);
    void Retry(const ValueMap& values);

private:
    static Problem Classify(int rc, bool existed, bool readOnly);
    static bool Load(sqlite3* db, const fs::path& file, ValueMap& values, KeySet& unreadable, int& rc);
    bool Begin();
    bool Write(std::string_view key, const ValueMap& values);
    void Fail();
    void Saved();
    std::string Error() const { return sqlite3_errmsg(db.get()); }
};

PreferenceStore::Connection::Problem PreferenceStore::Connection::Classify(int rc, bool existed, bool readOnly) {
    if (!existed) return Problem::CannotCreate;
    // Read only, a file SQLite cannot open (no room for its index beside a log) is not damaged.
    if (readOnly) return (rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT ? Problem::Damaged : Problem::Unavailable;
    switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM: return Problem::Unavailable;
        default: return Problem::Damaged;
    }
}

PreferenceStore::Connection::Attempt PreferenceStore::Connection::Open(const fs::path& file, ValueMap& values,
                                                                       bool readOnly) {
    const bool existed = Exists(file);
    Attempt attempt;
    auto fail = [&](Problem problem, std::string reason) {
        attempt.problem = problem;
        attempt.reason = std::move(reason);
        return std::move(attempt);
    };

    if (existed) {
        std::optional<std::string> problem = HeaderProblem(file);
        if (problem) return fail(Problem::Damaged, *problem);
    }
    // SQLite reads a name starting with "file:" as a URI; a relative path must stay a path.
    const std::string name = readOnly          ? ReadOnlyUri(file)
                             : file.is_absolute() ? file.string()
                                                  : (fs::path(".") / file).string();
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) {
        return fail(Classify(rc, existed, readOnly), db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Until the file is known to be a preference store, closing must not write to it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto failWithDb = [&](int code) { return fail(Classify(code, existed, readOnly), sqlite3_errmsg(db.get())); };

    // Reading the schema is the first access to the file: it refuses what is not a database.
    StatementPtr schema = Prepare(db.get(), kSqlReadSchema, rc);
    if (rc != SQLITE_OK) return failWithDb(rc);
    std::optional<std::string> prefsType;
    rc = sqlite3_step(schema.get());
    if (rc == SQLITE_ROW) {
        prefsType = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0));
    } else if (rc != SQLITE_DONE) {
        return failWithDb(rc);
    }
    schema.reset();
    if (prefsType && *prefsType != "table") {
        return fail(Problem::Damaged, "its \"prefs\" is a " + *prefsType + ", not a table");
    }

    StatementPtr check = Prepare(db.get(), kSqlQuickCheck, rc);
    if (rc != SQLITE_OK) return failWithDb(rc);
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return failWithDb(rc);
    const std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (verdict != "ok") return fail(Problem::Damaged, "integrity check: " + EscapeForLog(verdict));
    check.reset();

    // Everything up to here only read the file: one that is not a preference store is moved
    // aside exactly as it was found.
    KeySet unreadable;
    if (prefsType && !Load(db.get(), file, values, unreadable, rc)) return failWithDb(rc);
    if (readOnly || sqlite3_db_readonly(db.get(), "main") == 1) {
        return fail(Problem::ReadOnly, Writable(file) ? "SQLite opened it read-only" : "no write permission");
    }

    StatementPtr mode = Prepare(db.get(), kSqlJournalMode, rc);
    if (rc != SQLITE_OK) return failWithDb(rc);
    rc = sqlite3_step(mode.get());
    if (rc != SQLITE_ROW) return failWithDb(rc);
    const std::string journal = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
    mode.reset();
    // Without the write-ahead log the rollback journal still keeps commits atomic.
    if (journal != "wal") {
        Log::Warning(Prefix(file) + "no write-ahead log on this file system (journal mode " +
                     journal + ")");
    }
    for (const char* text : {kSqlSynchronous, kSqlCreate}) {
        StatementPtr setup = Prepare(db.get(), text, rc);
        if (rc == SQLITE_OK) rc = Run(setup.get());
        if (rc != SQLITE_OK) return failWithDb(rc);
    }

    auto connection = std::make_unique<Connection>();
    connection->file = file;
    connection->unreadable = std::move(unreadable);
    const std::pair<StatementPtr*, const char*> statements[] = {
        {&connection->upsert, kSqlUpsert},     {&connection->remove, kSqlDelete},
        {&connection->removeAll, kSqlDeleteAll}, {&connection->begin, kSqlBegin},
        {&connection->commit, kSqlCommit},     {&connection->rollback, kSqlRollback},
    };
    for (const auto& [statement, text] : statements) {
        *statement = Prepare(db.get(), text, rc);
        if (rc != SQLITE_OK) return failWithDb(rc);
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    connection->db = std::move(db);
    attempt.connection = std::move(connection);
    return attempt;
}

// Loads every row; a value that is not a 32-bit integer is left in the file but read as
// absent, with one warning naming its key.
bool PreferenceStore::Connection::Load(sqlite3* db, const fs::path& file, ValueMap& values,
                                      KeySet& unreadable, int& rc) {
    StatementPtr load = Prepare(db, kSqlLoad, rc);
    if (rc != SQLITE_OK) return false;
    while ((rc = sqlite3_step(load.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = load.get();
        if (sqlite3_column_type(row, 0) == SQLITE_NULL) {
            Log::Warning(Prefix(file) + "a row without a key; ignored");
            continue;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        std::string key(text, static_cast<size_t>(sqlite3_column_bytes(row, 0)));
        const int type = sqlite3_column_type(row, 1);
        std::string what = TypeName(type);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(row, 1);
            if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
                values.insert_or_assign(std::move(key), static_cast<int>(value));
                continue;
            }
            what = "the integer " + std::to_string(value);
        }
        Log::Warning(Prefix(file) + "key \"" + EscapeForLog(key) + "\" holds " + what +
                     ", not a 32-bit integer; read as absent");
        unreadable.insert(std::move(key));
    }
    if (rc != SQLITE_DONE) return false;
    rc = SQLITE_OK;
    return true;
}

bool PreferenceStore::Connection::Begin() {
    if (inTransaction) return true;
    if (Run(begin.get()) != SQLITE_OK) return false;
    inTransaction = true;
    return true;
}

// Writes the current in-memory state of `key` (its value, or its absence).
bool PreferenceStore::Connection::Write(std::string_view key, const ValueMap& values) {
    const auto it = values.find(key);
    sqlite3_stmt* statement = it != values.end() ? upsert.get() : remove.get();
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (it != values.end()) sqlite3_bind_int(statement, 2, it->second);
    return Run(statement) == SQLITE_OK;
}

void PreferenceStore::Connection::Changed(std::string_view key, const ValueMap& values) {
    if (!pendingAll && pending.find(key) == pending.end()) pending.emplace(key);
    if (const auto it = unreadable.find(key); it != unreadable.end()) unreadable.erase(it);
    if (failing) {
        retryDue = true;
        return;
    }
    if (!Begin() || !Write(key, values)) {
        Fail();
        retryDue = true;  // once more at this frame's end
    }
}

void PreferenceStore::Connection::ChangedAll() {
    pending.clear();
    pendingAll = true;
    unreadable.clear();
    if (failing) {
        retryDue = true;
        return;
    }
    if (!Begin() || Run(removeAll.get()) != SQLITE_OK) {
        Fail();
        retryDue = true;
    }
}

void PreferenceStore::Connection::Commit(const ValueMap& values) {
    if (failing) {
        if (retryDue) Retry(values);
        return;
    }
    if (!inTransaction) return;
    if (Run(commit.get()) != SQLITE_OK) {
        Fail();
        return;
    }
    inTransaction = false;
    Saved();
}

// Rolls back whatever SQLite left open and starts logging the failure; the values stay in
// memory and `pending` remembers what to write again.
void PreferenceStore::Connection::Fail() {
    if (!failing) {
        Log::Error(Prefix(file) + "cannot save (" + Error() +
                   "); the values stay in memory and saving will be retried");
    }
    failing = true;
    retryDue = false;
    if (!sqlite3_get_autocommit(db.get())) Run(rollback.get());
    inTransaction = false;
}

void PreferenceStore::Connection::Saved() {
    pending.clear();
    pendingAll = false;
}

// Writes every change since the last successful commit in one transaction.
void PreferenceStore::Connection::Retry(const ValueMap& values) {
    retryDue = false;
    if (!sqlite3_get_autocommit(db.get())) Run(rollback.get());
    inTransaction = false;
    bool ok = Run(begin.get()) == SQLITE_OK;
    if (ok && pendingAll) {
        ok = Run(removeAll.get()) == SQLITE_OK;
        for (auto it = values.begin(); ok && it != values.end(); ++it) ok = Write(it->first, values);
    }
    for (auto it = pending.begin(); ok && it != pending.end(); ++it) ok = Write(*it, values);
    ok = ok && Run(commit.get()) == SQLITE_OK;
    if (!ok) {
        if (!sqlite3_get_autocommit(db.get())) Run(rollback.get());
        return;
    }
    failing = false;
    Saved();
    Log::Info(Prefix(file) + "saved again");
}

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() {
    if (Preferences::Current() == this) Preferences::Use(nullptr);
    if (!m_connection) return;
    Connection& connection = *m_connection;
    if (connection.failing) connection.retryDue = true;
    connection.Commit(m_values);
    if (connection.failing) Log::Error(Prefix(m_path) + "closed with unsaved changes");
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const fs::path& file) {
    using Problem = Connection::Problem;
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    const std::string at = Prefix(file);
    if (file.empty()) {
        Log::Error(std::string("Preferences: no file given; ") + kInMemoryTail);
        return store;
    }

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        Log::Error(at + "cannot create its directory (" + ec.message() + "); " + kInMemoryTail);
        return store;
    }

    ValueMap found;
    Connection::Attempt attempt = Connection::Open(file, found, Exists(file) && !Writable(file));
    if (attempt.connection) {
        store->m_values = std::move(found);
        store->m_connection = std::move(attempt.connection);
        store->m_path = file;
        return store;
    }
    switch (attempt.problem) {
        case Problem::CannotCreate:
            Log::Error(at + "cannot create the store (" + attempt.reason + "); " + kInMemoryTail);
            return store;
        case Problem::Unavailable:
            Log::Error(at + "cannot be used now (" + attempt.reason + "); left in place, " +
                       kInMemoryTail);
            return store;
        case Problem::ReadOnly:
            // Read completely and left exactly as it is: its values are in play, changes
            // stay in memory.
            store->m_values = std::move(found);
            Log::Warning(at + "can be read but not written (" + attempt.reason + "); its " +
                         std::to_string(store->m_values.size()) +
                         " stored value(s) are in play, but progress will not be kept");
            return store;
        case Problem::None:
        case Problem::Damaged: break;
    }

    const std::string what = "is damaged or not a preference store (";
    const MoveResult moved = MoveAside(file);
    if (!moved.moved) {
        Log::Error(at + what + attempt.reason + ") and cannot be moved aside (" + moved.error + "); " +
                   kInMemoryTail);
        return store;
    }
    Log::Error(at + what + attempt.reason + "); moved to " + moved.target.string() + ", starting a fresh store");

    ValueMap fresh;
    Connection::Attempt second = Connection::Open(file, fresh, false);
    if (!second.connection) {
        Log::Error(at + "cannot create a fresh store (" + second.reason + "); " + kInMemoryTail);
        return store;
    }
    store->m_connection = std::move(second.connection);
    store->m_path = file;
    return store;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = m_values.find(key);
    return it != m_values.end() ? it->second : defaultValue;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
        m_values.emplace(std::string(key), value);
    } else if (it->second != value) {
        it->second = value;
    } else {
        return;  // unchanged: nothing to write
    }
    if (m_connection) m_connection->Changed(key, m_values);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (const auto it = m_values.find(key); it != m_values.end()) {
        m_values.erase(it);
    } else if (!m_connection || !m_connection->unreadable.contains(key)) {
        return;  // nothing stored under it
    }
    if (m_connection) m_connection->Changed(key, m_values);
}

void PreferenceStore::DeleteAll() {
    m_values.clear();
    if (m_connection) m_connection->ChangedAll();
}

void PreferenceStore::Commit() {
    if (m_connection) m_connection->Commit(m_values);
}

bool PreferenceStore::InMemoryOnly() const { return !m_connection; }

const fs::path& PreferenceStore::Path() const { return m_path; }

std::map<std::string, int> PreferenceStore::Snapshot() const {
    return std::map<std::string, int>(m_values.begin(), m_values.end());
}

}  // namespace engine
