// bench-deps: ih_runtime
// The key-value store against bare SQLite doing the same work. Databases live in a temp
// folder (same disk as /tmp). Commits wait on fsync, so those use real time.
#include "engine/runtime/store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// The folder is made on the first call and lives in a function static, so every benchmark of the
// process shares it and it is deleted at normal exit.
const fs::path& BenchDir() {
    static struct Dir {
        fs::path path;
        Dir() {
            std::string tmpl = (fs::temp_directory_path() / "ih-bench-store-XXXXXX").string();
            // mkdtemp replaces the X's inside tmpl itself, so path may only be taken from tmpl
            // after the call.
            if (!mkdtemp(tmpl.data())) std::abort();
            path = tmpl;
        }
        ~Dir() {
            std::error_code ec;
            // The error_code overload keeps a failed delete from throwing out of a destructor.
            fs::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("LevelProgress" + std::to_string(i));
    return keys;
}

std::unique_ptr<ih::Store> OpenStore(const char* name) {
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, so each call drops the file of the one before.
    fs::remove(BenchDir() / name);
    std::string error;
    auto store = ih::Store::Open(BenchDir() / name, &error);
    if (!store) std::abort();
    return store;
}

void BM_StoreGet(benchmark::State& state) {
    auto store = OpenStore("get.db");
    auto keys = Keys(50);
    for (int i = 0; i < 50; ++i) store->Set(keys[i], i);
    // Flushing here keeps the 50 setup writes out of the timed loop.
    store->Flush();
    // The views borrow the strings in keys, which must stay alive and unchanged while the loop
    // runs. Building them beforehand keeps that conversion out of the timing.
    std::vector<std::string_view> views(keys.begin(), keys.end());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->Get(views[i]));
        if (++i == views.size()) i = 0;
    }
}
BENCHMARK(BM_StoreGet);

void BM_StoreSetFlush(benchmark::State& state) {
    auto store = OpenStore("set.db");
    auto keys = Keys(50);
    for (int i = 0; i < 50; ++i) store->Set(keys[i], i);
    store->Flush();
    int32_t v = 1000;
    for (auto _ : state) {
        // The setup stored 7 under this key and v starts at 1000, so the writes are 1001, 1002 and
        // so on: no iteration writes the value already there.
        store->Set(keys[7], ++v);
        if (!store->Flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_StoreSetFlush)->UseRealTime();

// Modes: 0 WAL + synchronous=FULL (the store's), 1 WAL + NORMAL, 2 DELETE + FULL.
constexpr const char* kModes[][2] = {{"WAL", "FULL"}, {"WAL", "NORMAL"}, {"DELETE", "FULL"}};

// Owns one connection and its two prepared statements through raw handles. A copy would finalize
// and close them twice, so use it in place and don't copy it.
struct Bare {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    explicit Bare(int mode) {
        fs::path file = BenchDir() / ("bare" + std::to_string(mode) + ".db");
        // CREATE TABLE below has no IF NOT EXISTS, so a file left by an earlier call with the same
        // mode would make the setup abort.
        fs::remove(file);
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
        std::string sql = std::string("PRAGMA journal_mode=") + kModes[mode][0] +
                          "; PRAGMA synchronous=" + kModes[mode][1] +
                          "; CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &select, nullptr);
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)", -1, &upsert,
                           nullptr);
        auto keys = Keys(50);
        // Each upsert here commits on its own, so construction costs 50 commits. Build a Bare
        // before the timed loop, not in it.
        for (int i = 0; i < 50; ++i) Upsert(keys[i], i);
    }
    ~Bare() {
        // Statements go before the connection: sqlite3_close refuses to close while one is still
        // unfinalized.
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_close(db);
    }
    bool Upsert(const std::string& key, int v) {
        // SQLITE_STATIC makes SQLite read the key in place, so its bytes must last through the
        // step. The binding outlives this call, but the next call replaces it before stepping
        // again.
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, v);
        int rc = sqlite3_step(upsert);
        // A stepped statement must be reset before it can be bound again. The result is taken from
        // the step first, and it is SQLITE_DONE for a finished insert.
        sqlite3_reset(upsert);
        return rc == SQLITE_DONE;
    }
};

void BM_BareSqliteSelect(benchmark::State& state) {
    Bare bare(0);
    auto keys = Keys(50);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& key = keys[i];
        sqlite3_bind_text(bare.select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(bare.select) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int(bare.select, 0));
        // The reset also ends the read transaction; without it the next bind would be refused.
        sqlite3_reset(bare.select);
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(BM_BareSqliteSelect);

// One autocommitted INSERT OR REPLACE: the least a durable write can cost in that mode.
void BM_BareSqliteUpsertCommit(benchmark::State& state) {
    // The argument is an index into kModes, so an Arg added below needs a row there.
    int mode = static_cast<int>(state.range(0));
    Bare bare(mode);
    auto keys = Keys(50);
    int v = 1000;
    for (auto _ : state)
        if (!bare.Upsert(keys[7], ++v)) state.SkipWithError("upsert failed");
    state.SetLabel(std::string(kModes[mode][0]) + "+" + kModes[mode][1]);
}
BENCHMARK(BM_BareSqliteUpsertCommit)->Arg(0)->Arg(1)->Arg(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
