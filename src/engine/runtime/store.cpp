/*
 * Keeps int32 values in memory and writes changes to an SQLite table in batches. Open checks the
 * path, lets OpenDb verify the file and fill values_, and then prepares the statements that Commit
 * reuses. Set and Delete change values_ at once and note the latest state of each changed key in
 * pending_. Flush and the destructor hand pending_ to Commit, which writes it in one transaction
 * and empties it only on success.
 */
#include "engine/runtime/store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/runtime/store_aside.h"

namespace ih {
namespace fs = std::filesystem;

namespace {

// WAL + synchronous=FULL: each commit appends to the log and fsyncs it once, so a flushed
// change survives a killed process and a power cut (bench/store.cpp measures the modes).
constexpr const char* kModeSql = "PRAGMA synchronous=FULL";
// Compared with the mode name SQLite reports back, which is in lower case.
constexpr const char* kJournal = "wal";
// How long SQLite keeps retrying a lock held by another connection before it reports busy, in
// milliseconds.
constexpr int kBusyMs = 1000;
constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

// The difference decides what Open does: kNotAStore lets it move the file aside and start afresh,
// while kFailed leaves the file in place and gives up.
enum class Opened { kOk, kNotAStore, kFailed };

bool Damaged(int rc) {
    // Extended result codes keep the primary code in the low byte: 267, a kind of SQLITE_CORRUPT,
    // masks to 11, which is SQLITE_CORRUPT itself.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A statement that finalizes itself; only for the one-off queries of Open.
struct Query {
    sqlite3_stmt* s = nullptr;
    int rc = SQLITE_OK;
    Query(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Query() { sqlite3_finalize(s); }
    bool Row() {
        // Once a step has ended or failed, further calls return false without stepping again, so
        // rc keeps the reason the loop stopped.
        if (rc != SQLITE_OK && rc != SQLITE_ROW) return false;
        rc = sqlite3_step(s);
        return rc == SQLITE_ROW;
    }
    bool Done() const { return rc == SQLITE_DONE; }
    std::string Text(int col) const {
        // The text is fetched before its byte count, because the fetch may convert the value and
        // change its size. An SQL NULL becomes an empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return p ? std::string(p, sqlite3_column_bytes(s, col)) : std::string();
    }
};

// Checks that `db` holds our table, or nothing yet. Sets `why` when it does not.
Opened CheckSchema(sqlite3* db, std::string* why) {
    bool empty = true, have_kv = false;
    std::string others;
    {
        // Names starting with sqlite_ belong to SQLite itself, such as the automatic index behind
        // the primary key. The underscore is escaped because a bare one in LIKE matches any
        // character.
        Query q(
            db,
            "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        while (q.Row()) {
            std::string type = q.Text(0), name = q.Text(1);
            // Any object makes the file non-empty, but only tables and views are named in the
            // message. A file with nothing but other kinds reports "other objects".
            empty = false;
            if (name == "kv" && type == "table")
                have_kv = true;
            else if (type == "table" || type == "view")
                others += (others.empty() ? "" : ", ") + name;
        }
        // The loop also ends on an error, so only a finished query proves that the whole schema
        // was seen.
        if (!q.Done()) {
            *why = sqlite3_errmsg(db);
            return Damaged(q.rc) ? Opened::kNotAStore : Opened::kFailed;
        }
    }
    // A new database has no objects yet; OpenDb creates the table later.
    if (empty) return Opened::kOk;
    if (!have_kv) {
        *why = "no table kv (has " + (others.empty() ? std::string("other objects") : others) + ")";
        return Opened::kNotAStore;
    }
    std::string cols;
    bool key_ok = false, value_ok = false;
    int count = 0;
    Query q(db, "PRAGMA table_info(kv)");
    while (q.Row()) {
        std::string name = q.Text(1), type = q.Text(2);
        // In table_info rows, column 1 is the name, 2 the declared type and 5 the position in the
        // primary key, which is 0 for columns outside it.
        bool pk = sqlite3_column_int(q.s, 5) != 0;
        // SQLite keeps the type as it was spelled, so "integer" has to match "INTEGER".
        for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        cols += (count++ ? ", " : "") + name + " " + type;
        if (name == "key" && type == "TEXT" && pk) key_ok = true;
        if (name == "value" && type == "INTEGER" && !pk) value_ok = true;
    }
    if (!q.Done()) {
        *why = sqlite3_errmsg(db);
        return Damaged(q.rc) ? Opened::kNotAStore : Opened::kFailed;
    }
    if (count != 2 || !key_ok || !value_ok) {
        *why = "table kv has columns (" + cols + ")";
        return Opened::kNotAStore;
    }
    return Opened::kOk;
}

// Checked before SQLite opens the file: on closing, SQLite may replay or drop the -wal and
// -shm files of a file it rejects, and those are to be moved aside as they were.
bool ForeignHeader(const fs::path& file) {
    static const char kMagic[16] = "SQLite format 3";  // with its NUL
    char head[16] = {};
    std::ifstream in(file, std::ios::binary);
    // A file that is absent or cannot be opened is not called foreign; SQLite then creates it or
    // reports the error.
    if (!in) return false;
    in.read(head, sizeof head);
    // Only the bytes actually read are compared. An empty file passes, since SQLite treats it as a
    // new database, while a five-byte "hello" is foreign.
    return in.gcount() > 0 && std::memcmp(head, kMagic, std::min<size_t>(in.gcount(), 16)) != 0;
}

// Opens the database, checks it, sets the journal mode and loads every row into `values`.
template <class M>
Opened OpenDb(const fs::path& file, sqlite3** out, M* values, std::string* why) {
    *out = nullptr;
    if (ForeignHeader(file)) {
        *why = "not an SQLite file";
        return Opened::kNotAStore;
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                            SQLITE_OPEN_NOFOLLOW,
                        nullptr);
    *out = db;
    // A failed open can still yield a handle, already stored in out, which the caller must close.
    if (rc != SQLITE_OK) {
        *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return Opened::kFailed;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyMs);
    // SQLite falls back to read-only access when it may not write the file, and without this test
    // that would surface only at a later write.
    if (sqlite3_db_readonly(db, "main") == 1) {
        *why = "the file is read-only";
        return Opened::kFailed;
    }
    // The schema is checked before the journal mode and the table are touched, so another
    // program's database is not altered by them.
    Opened schema = CheckSchema(db, why);
    if (schema != Opened::kOk) return schema;

    auto fail = [&](int code) {
        *why = sqlite3_errmsg(db);
        return Damaged(code) ? Opened::kNotAStore : Opened::kFailed;
    };
    {
        Query q(db, "PRAGMA quick_check");
        // A sound database yields the single row "ok"; otherwise each row describes a problem. The
        // first one is enough, cut to 200 bytes and put on one line for the log.
        if (q.Row() && q.Text(0) != "ok") {
            std::string what = q.Text(0).substr(0, 200);
            std::replace(what.begin(), what.end(), '\n', ' ');
            *why = "quick_check: " + what;
            return Opened::kNotAStore;
        }
        // After one row the code is SQLITE_ROW, so anything but that or SQLITE_DONE is a real
        // error.
        if (q.rc != SQLITE_ROW && q.rc != SQLITE_DONE) return fail(q.rc);
    }
    {
        Query q(db, "PRAGMA journal_mode=WAL");
        if (!q.Row()) return fail(q.rc);
        if (q.Text(0) != kJournal)
            log::Warning("store {}: journal mode stays {} (WAL not available)", file.string(),
                         q.Text(0));
    }
    char* msg = nullptr;
    for (const char* sql : {kModeSql, kCreateSql}) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            *why = msg ? msg : sqlite3_errstr(rc);
            // The message was allocated by SQLite and must be released by it, after the copy into
            // why.
            sqlite3_free(msg);
            return Damaged(rc) ? Opened::kNotAStore : Opened::kFailed;
        }
    }
    Query q(db, "SELECT key, value FROM kv");
    while (q.Row()) {
        std::string key = q.Text(0);
        sqlite3_int64 v = sqlite3_column_int64(q.s, 1);
        // SQLite does not enforce the declared column type, so a row can hold text or a number too
        // large: 3000000000 exceeds 2147483647 and is skipped. The row itself stays in the table.
        if (sqlite3_column_type(q.s, 1) != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX) {
            log::Warning("store {}: key '{}' has no int32 value ({}); ignored", file.string(), key,
                         q.Text(1));
            continue;
        }
        (*values)[std::move(key)] = static_cast<int32_t>(v);
    }
    if (!q.Done()) return fail(q.rc);
    return Opened::kOk;
}

// Steps a prepared statement to its end and resets it; on failure copies the message.
int Run(sqlite3* db, sqlite3_stmt* s, std::string* why) {
    int rc = sqlite3_step(s);
    // The message is copied before the reset, as later calls on the connection may replace it.
    if (rc != SQLITE_DONE) *why = sqlite3_errmsg(db);
    sqlite3_reset(s);
    // Commit binds keys without copying them, so the bindings are cleared before those bytes can
    // go away.
    sqlite3_clear_bindings(s);
    return rc;
}

}  // namespace

// Every failure goes through the local lambda, which sets the error, logs it and returns null.
std::unique_ptr<Store> Store::Open(const fs::path& file, std::string* error) {
    std::string local;
    if (!error) error = &local;
    error->clear();
    auto failed = [&](std::string msg) -> std::unique_ptr<Store> {
        *error = "store " + file.string() + ": " + std::move(msg);
        log::Error("{}", *error);
        return nullptr;
    };
    if (file.empty() || !file.has_filename()) return failed("no file name");
    fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code ec;
    // A folder that already exists is not an error here.
    fs::create_directories(dir, ec);
    if (ec) return failed("cannot create folder " + dir.string() + ": " + ec.message());
    // SQLite needs to create its -wal and -shm files beside the store.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return failed("folder " + dir.string() + " is not writable: " + std::strerror(errno));
    if (fs::is_directory(file, ec)) return failed("is a folder");
    // Only regular files inside the folder: through a planted symlink (dangling or not) SQLite
    // would create or write its target elsewhere, and a FIFO would block the open.
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        // Appends the suffix to the whole file name: "save.db" becomes "save.db-wal". The empty
        // suffix checks the store file itself.
        fs::path p = file;
        p += side;
        std::string why;
        if (CheckRegularFile(p, why, false) == FileRead::Failed)
            return failed(*side ? p.filename().string() + ": " + why : why);
    }

    std::unique_ptr<Store> store(new Store());
    store->file_ = file;
    // Runs at most twice. A file that is not a store is moved aside after the first attempt, and a
    // second rejection is final, so files are not moved over and over.
    for (int attempt = 0;; ++attempt) {
        std::string why;
        Opened r = OpenDb(file, &store->db_, &store->values_, &why);
        if (r == Opened::kOk) break;
        // The connection is closed before the file is renamed, and rows loaded before the failure
        // are dropped so they cannot leak into the fresh store.
        sqlite3_close_v2(store->db_);
        store->db_ = nullptr;
        store->values_.clear();
        if (r == Opened::kFailed || attempt > 0) return failed(why);
        std::string move_error;
        fs::path aside = StoreMoveAside(file, &move_error);
        if (aside.empty()) return failed("not a store (" + why + ") and " + move_error);
        log::Error("store {}: not a valid store ({}); moved it to {} and started a fresh store",
                   file.string(), why, aside.string());
    }

    // BEGIN IMMEDIATE takes the write lock at once, so a lock conflict shows at the begin step and
    // not halfway through the writes.
    struct {
        sqlite3_stmt** s;
        const char* sql;
    } statements[] = {
        {&store->begin_, "BEGIN IMMEDIATE"},
        {&store->commit_, "COMMIT"},
        {&store->rollback_, "ROLLBACK"},
        {&store->upsert_, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)"},
        {&store->delete_, "DELETE FROM kv WHERE key = ?1"},
    };
    for (auto& st : statements) {
        // The persistent flag tells SQLite that these statements will be kept and reused. If one
        // fails, the Store destructor releases those already prepared.
        if (sqlite3_prepare_v3(store->db_, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.s, nullptr) !=
            SQLITE_OK)
            return failed(std::string("cannot prepare: ") + sqlite3_errmsg(store->db_));
    }
    return store;
}

Store::~Store() {
    // Open can drop a store that has no database, hence the check on db_. A failure here is only
    // logged, and the listener is not told of this commit.
    if (db_ && !pending_.empty()) Commit();
    // Statements go before the connection, which would otherwise stay open until the last of them
    // was finalized. Null ones are ignored.
    for (sqlite3_stmt* s : {begin_, commit_, rollback_, upsert_, delete_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

int32_t Store::Get(std::string_view key, int32_t def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

bool Store::Has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Store::Set(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    bool changed = it == values_.end() || it->second != value;
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
    // Writing the value a key already has queues nothing, though the listener below still hears of
    // it. With 5 stored, Set to 7 and then to 5 leaves one pending write of 5, as pending_ keeps
    // the last state and not the history.
    if (changed) {
        auto p = pending_.find(key);
        if (p == pending_.end())
            pending_.emplace(std::string(key), value);
        else
            p->second = value;
    }
    if (listener_) listener_->OnSet(key, value);
}

void Store::Delete(std::string_view key) {
    auto it = values_.find(key);
    // Deleting an unknown key queues nothing but is still reported to the listener. A key set and
    // deleted between flushes stays pending as a delete, which is harmless if the table has no
    // such row.
    if (it != values_.end()) {
        values_.erase(it);
        auto p = pending_.find(key);
        if (p == pending_.end())
            pending_.emplace(std::string(key), std::nullopt);
        else
            p->second = std::nullopt;
    }
    if (listener_) listener_->OnDelete(key);
}

bool Store::Flush() {
    // With nothing pending no transaction is opened, yet the call counts as a flush and the
    // listener is told.
    if (!pending_.empty() && !Commit()) return false;
    if (listener_) listener_->OnFlush();
    return true;
}

bool Store::Commit() {
    std::string why;
    // Remembers the stage reached, for the log line on failure.
    const char* step = "begin";
    bool ok = Run(db_, begin_, &why) == SQLITE_DONE;
    // Stops at the first failed change. Their order does not matter, since each key occurs once.
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* s = it->second ? upsert_ : delete_;
        // Parameters count from 1. SQLITE_STATIC means SQLite does not copy the key, which holds
        // because pending_ is left unchanged until Run has cleared the binding.
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it->second) sqlite3_bind_int(s, 2, *it->second);
        step = it->second ? "write" : "delete";
        ok = Run(db_, s, &why) == SQLITE_DONE;
    }
    if (ok) {
        step = "commit";
        ok = Run(db_, commit_, &why) == SQLITE_DONE;
    }
    if (ok) {
        // Emptied only after the commit succeeded; on other paths the same changes are tried again
        // by the next flush.
        pending_.clear();
        return true;
    }
    std::string ignored;
    // Autocommit is off only inside a transaction. If begin failed, or SQLite already rolled back
    // by itself, there is nothing to undo. The rollback's own message is kept apart so that why
    // still names the first error.
    if (!sqlite3_get_autocommit(db_)) Run(db_, rollback_, &ignored);
    log::Error("store {}: flush failed at {}: {}; {} changes kept pending", file_.string(), step,
               why, pending_.size());
    return false;
}

std::vector<std::pair<std::string, int32_t>> Store::List() const {
    std::vector<std::pair<std::string, int32_t>> out(values_.begin(), values_.end());
    // The map has no useful order. Pairs compare by key first, and keys are unique, so values
    // never decide.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace ih
