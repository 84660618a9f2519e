/*
 * Exercises a store of named 32-bit integers kept in an SQLite file, through its own calls and
 * through separate SQLite connections. Changes wait in memory until Flush or until the store
 * closes, so tests compare what the store answers with what OnDisk finds in the file. Further
 * tests hand it damaged files, take away write permission, and kill a child process just after a
 * flush. The fixture gives each test a temporary folder, and its Open helper expects success.
 */
#include "fixtures/log_capture.h"
#include "engine/runtime/store.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>

namespace ih {
namespace {
namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, int32_t>>;

// Reads raw bytes for before and after comparisons. A file that cannot be opened gives an empty
// string, so callers that need content check for that.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// run and a failing case can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Runs SQL on the file through a connection of its own, as another program would.
void Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    // SQLite allocates the message only on an error, and it must be released with sqlite3_free,
    // which accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

// Rows of kv as seen by another connection: what is really on disk.
Entries OnDisk(const fs::path& file) {
    Entries rows;
    sqlite3* db = nullptr;
    // Opened read-only so that looking at the file can neither create nor change it.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, value FROM kv ORDER BY key", -1, &s, nullptr),
              SQLITE_OK);
    // Taking the key with its byte count keeps a zero byte inside it; a plain C string would end
    // there.
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                      sqlite3_column_bytes(s, 0)),
                          sqlite3_column_int(s, 1));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// Lists what was moved aside, side files included. Sorting puts the main file first, since its
// name is a prefix of the other two, then "-shm", then "-wal".
std::vector<fs::path> Aside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

using fixtures::LogCapture;

// Only `root_` exists after SetUp. The `saves` folder is left for the store to create, so a test
// that plants a file there has to make the folder itself.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ih-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        dir_ = root_ / "saves";
        file_ = dir_ / "store.db";
    }
    void TearDown() override {
        // Some tests take write permission away, which would stop the removal, so the owner's
        // rights are put back first. The error codes keep a failed cleanup from throwing.
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(root_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    // Expects both a store and an empty error text, but returns the result either way; callers
    // that go on to use it assert that it is not null.
    std::unique_ptr<Store> Open() {
        std::string error;
        auto store = Store::Open(file_, &error);
        EXPECT_TRUE(store) << error;
        EXPECT_TRUE(error.empty()) << error;
        return store;
    }
    // A valid store file holding `entries`.
    void MakeStore(const Entries& entries) {
        // The store closes when this function returns, so callers find a finished file.
        auto store = Open();
        for (auto& [k, v] : entries) store->Set(k, v);
        ASSERT_TRUE(store->Flush());
    }

    fs::path root_, dir_, file_;
};

TEST_F(StoreTest, RoundTripAcrossReopen) {
    {
        auto store = Open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->File(), file_);
        EXPECT_TRUE(fs::is_directory(dir_));
        store->Set("LevelsUnlocked", 3);
        store->Set("HighestLevel", 4);
        // Both ends of the int32 range have to survive the trip through SQLite's wider integers.
        store->Set("min", INT32_MIN);
        store->Set("max", INT32_MAX);
        store->Set("gone", 9);
        EXPECT_TRUE(store->Flush());
        store->Set("HighestLevel", 5);
        store->Delete("gone");
        // Counts the keys changed since the last flush: one rewritten and one deleted make 2.
        EXPECT_EQ(store->Pending(), 2u);
        EXPECT_TRUE(store->Flush());
        EXPECT_EQ(store->Pending(), 0u);
    }
    // Ordered by key in byte order, as both OnDisk and List return it; capitals come before small
    // letters.
    Entries want = {
        {"HighestLevel", 5}, {"LevelsUnlocked", 3}, {"max", INT32_MAX}, {"min", INT32_MIN}};
    EXPECT_EQ(OnDisk(file_), want);
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->List(), want);
    EXPECT_TRUE(Aside(dir_).empty());
}

TEST_F(StoreTest, GetHasDeleteAndList) {
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->Has("Tu"));
    EXPECT_EQ(store->Get("Tu"), 0);
    EXPECT_EQ(store->Get("Tu", -7), -7);
    // A stored 0 is not the same as a missing key: Get now returns it and ignores the fallback of
    // -7.
    store->Set("Tu", 0);
    EXPECT_TRUE(store->Has("Tu"));
    EXPECT_EQ(store->Get("Tu", -7), 0);
    store->Set("b", 2);
    store->Set("a", 1);
    store->Set("c", 3);
    EXPECT_EQ(store->List(), (Entries{{"Tu", 0}, {"a", 1}, {"b", 2}, {"c", 3}}));
    store->Delete("Tu");
    // Deleting a key that was not there changes nothing, as the row check after the flush
    // confirms.
    store->Delete("never-there");
    EXPECT_FALSE(store->Has("Tu"));
    EXPECT_EQ(store->Get("Tu", 5), 5);
    // Set then delete of a key never flushed leaves nothing to write for it.
    store->Set("tmp", 1);
    store->Delete("tmp");
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(OnDisk(file_), (Entries{{"a", 1}, {"b", 2}, {"c", 3}}));
}

TEST_F(StoreTest, KeysAreStoredVerbatim) {
    // Keys that would go wrong if they were pasted into SQL text, read as parameter marks or
    // format strings, or cut at a zero byte. The one with a zero byte needs its length of 10
    // spelled out, because the literal alone would end after "nul".
    const std::vector<std::string> keys = {
        "'); DROP TABLE kv;--",
        "\"quoted\" and 'single'",
        "a;b;c;",
        "SELECT * FROM kv WHERE 1=1",
        "?1 ?2 :name @x $y",
        "ключ",
        "鍵🔑",
        "",
        " spaces and\nnewline\t",
        std::string("nul\0inside", 10),
        "%s%n\\",
    };
    {
        auto store = Open();
        ASSERT_TRUE(store);
        // Values start at 100, so each key has its own and none can be mistaken for the fallback
        // of -1 used when reading back.
        for (size_t i = 0; i < keys.size(); ++i) store->Set(keys[i], static_cast<int32_t>(i) + 100);
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    ASSERT_TRUE(store);
    ASSERT_EQ(store->List().size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(store->Has(keys[i])) << keys[i];
        EXPECT_EQ(store->Get(keys[i], -1), static_cast<int32_t>(i) + 100) << keys[i];
    }
    // Would be true if the key with the zero byte had been cut short.
    EXPECT_FALSE(store->Has("nul"));
    store->Delete(keys[0]);
    ASSERT_TRUE(store->Flush());
    // The deleted key is itself a piece of SQL. Exactly one row may go, with the table still
    // standing.
    EXPECT_EQ(OnDisk(file_).size(), keys.size() - 1);
}

TEST_F(StoreTest, FailedFlushKeepsChangesPendingAndCommitsNothing) {
    fixtures::ExpectedErrors expected{"flush failed"};
    MakeStore({{"a", 1}});
    auto store = Open();
    ASSERT_TRUE(store);
    // Another program makes writes of one key fail inside the transaction.
    Exec(file_,
         "CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Three changes for one transaction, of which only "bad" sets off the trigger. The other two
    // must not reach the file without it.
    store->Set("a", 2);
    store->Set("good", 3);
    store->Set("bad", 4);
    {
        LogCapture log;
        EXPECT_FALSE(store->Flush());
        EXPECT_NE(log.Text().find("refused"), std::string::npos) << log.Text();
    }
    // A failed flush loses nothing: all three changes still count as pending and reads return the
    // new values, while the file keeps the old row.
    EXPECT_EQ(store->Pending(), 3u);
    EXPECT_EQ(store->Get("bad"), 4);
    EXPECT_EQ(OnDisk(file_), (Entries{{"a", 1}})) << "the failed flush must be all or nothing";

    // Dropping the trigger needs SQLite's write lock, so this works only if the failed flush did
    // not leave a write transaction open.
    Exec(file_, "DROP TRIGGER refuse");
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(store->Pending(), 0u);
    store.reset();
    EXPECT_EQ(OnDisk(file_), (Entries{{"a", 2}, {"bad", 4}, {"good", 3}}));
}

TEST_F(StoreTest, ListenerSeesSetsDeletesAndFlushes) {
    // Declared before the store and therefore destroyed after it, so the pointer given to
    // SetListener stays valid for the store's whole life.
    struct Recorder : StoreListener {
        std::vector<std::string> events;
        void OnSet(std::string_view k, int32_t v) override {
            events.push_back("set " + std::string(k) + "=" + std::to_string(v));
        }
        void OnDelete(std::string_view k) override { events.push_back("delete " + std::string(k)); }
        void OnFlush() override { events.push_back("flush"); }
    } rec;
    auto store = Open();
    ASSERT_TRUE(store);
    store->SetListener(&rec);
    store->Set("Rate", 1);
    store->Set("Rate", 1);  // unchanged values are still reported
    store->Delete("Rate");
    EXPECT_TRUE(store->Flush());
    // Nothing is pending this time, yet the listener is told of this flush as well, hence two
    // "flush" entries.
    EXPECT_TRUE(store->Flush());
    // With the listener taken off, the following Set must leave no event.
    store->SetListener(nullptr);
    store->Set("Rate", 2);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"set Rate=1", "set Rate=1", "delete Rate",
                                                    "flush", "flush"}));
}

TEST_F(StoreTest, UnflushedChangesAreWrittenAtClose) {
    // The temporary store is destroyed at the end of this statement, and that close is what writes
    // the value. The next line opens the file anew to read it.
    Open()->Set("seqComp", 1);
    EXPECT_EQ(Open()->Get("seqComp"), 1);
}

TEST_F(StoreTest, RowsWithoutInt32ValueAreIgnored) {
    MakeStore({{"ok", 1}});
    // Puts in a text, 2 to the power of 40, which no int32 can hold, and a fraction. SQLite
    // accepts them in an INTEGER column, so the store has to check each row. Such rows are skipped
    // without rejecting the file.
    Exec(file_, "INSERT INTO kv VALUES('text', 'abc'), ('big', 1099511627776), ('real', 1.5)");
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->List(), (Entries{{"ok", 1}}));
    // The ignored row still occupies its key in the table, so the write has to replace it and not
    // just insert.
    store->Set("big", 7);
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(Open()->Get("big"), 7);
}

// One way to spoil a store file. `make` writes the file at the given path, and `side_files` asks
// for random "-wal" and "-shm" files next to it.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool side_files;
};

class StoreDamageTest : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(StoreDamageTest, FileIsMovedAsideAndAFreshStoreStarts) {
    fixtures::ExpectedErrors expected{"not a valid store"};
    fs::create_directories(dir_);
    GetParam().make(file_);
    if (GetParam().side_files) {
        WriteAll(fs::path(file_.string() + "-wal"), RandomBytes(3000, 2));
        WriteAll(fs::path(file_.string() + "-shm"), RandomBytes(1000, 3));
    }
    // Kept from before the open, to show that moving the file does not alter it. The check for
    // emptiness makes sure that `make` really produced something.
    const std::string before = ReadAll(file_);
    ASSERT_FALSE(before.empty());

    LogCapture log;
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->List().empty());

    // With side files there must be three entries, each side file carrying the main file's new
    // name plus its own suffix, so the set stays together.
    auto aside = Aside(dir_);
    ASSERT_EQ(aside.size(), GetParam().side_files ? 3u : 1u);
    const fs::path moved = aside[0];
    // The whole name has to match, so a counter after the time would fail here; one is needed only
    // when the name is taken.
    EXPECT_TRUE(std::regex_match(moved.filename().string(),
                                 std::regex(R"(store\.db\.corrupt-\d{8}-\d{6})")))
        << moved;
    EXPECT_EQ(ReadAll(moved), before);
    if (GetParam().side_files) {
        EXPECT_EQ(aside[1], fs::path(moved.string() + "-shm"));
        EXPECT_EQ(aside[2], fs::path(moved.string() + "-wal"));
    }
    // The log must give both the old path and the new one, so that a user can find the data that
    // was set aside.
    EXPECT_NE(log.Text().find(file_.string()), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find(moved.string()), std::string::npos) << log.Text();

    // The new store has to be usable in the old place. Opening it once more must not move anything
    // else aside.
    store->Set("CurrentScene", 4);
    ASSERT_TRUE(store->Flush());
    store.reset();
    EXPECT_EQ(Open()->Get("CurrentScene"), 4);
    EXPECT_EQ(Aside(dir_).size(), aside.size());
}

// Ranges from files that are not databases at all, through a header with nothing behind it and
// sound databases with the wrong table or columns, to the right table with overwritten pages. The
// names become test names, so they must be unique and have no spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreDamageTest,
    ::testing::Values(
        Damage{"RandomBytes", [](const fs::path& f) { WriteAll(f, RandomBytes(8192, 1)); }, true},
        Damage{"TextFile", [](const fs::path& f) { WriteAll(f, "LevelsUnlocked=3\n"); }, false},
        Damage{"TruncatedHeader",
               [](const fs::path& f) { WriteAll(f, std::string("SQLite format 3\0", 16)); }, false},
        Damage{"OtherTables",
               [](const fs::path& f) {
                   Exec(f, "CREATE TABLE settings(a, b); INSERT INTO settings VALUES(1, 2)");
               },
               false},
        Damage{"WrongColumns",
               [](const fs::path& f) {
                   Exec(f, "CREATE TABLE kv(k TEXT, v TEXT); INSERT INTO kv VALUES('x', 'y')");
               },
               false},
        Damage{
            "KeyNotPrimary",
            [](const fs::path& f) { Exec(f, "CREATE TABLE kv(key TEXT, value INTEGER NOT NULL)"); },
            false},
        Damage{"DamagedPages",
               [](const fs::path& f) {
                   // A real store whose table pages were overwritten.
                   Exec(f,
                        "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 2000) INSERT INTO kv SELECT 'key' || i, i FROM n");
                   // With pages of 4096 bytes, the first one, which holds the header and the
                   // schema, stays intact and the next four are overwritten. The file thus looks
                   // like a proper store until its rows are read. The 2000 rows make it large
                   // enough to have those pages.
                   std::string bytes = ReadAll(f);
                   ASSERT_GT(bytes.size(), 5u * 4096);
                   bytes.replace(4096, 4 * 4096, RandomBytes(4 * 4096, 5));
                   WriteAll(f, bytes);
               },
               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, MovedAsideNameGetsCounterWhenTaken) {
    fixtures::ExpectedErrors expected{"not a valid store"};
    fs::create_directories(dir_);
    // Take the names of the next few seconds so the counter must be used.
    std::vector<fs::path> taken;
    // The name carries the local time to the second. Six names are taken, from now to five seconds
    // ahead, so an open within that span meets one that is in use.
    for (std::time_t t = std::time(nullptr), end = t + 5; t <= end; ++t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        taken.push_back(file_.string() + ".corrupt-" + stamp);
        WriteAll(taken.back(), "older");
    }
    WriteAll(file_, RandomBytes(4096, 4));
    ASSERT_TRUE(Open());
    auto aside = Aside(dir_);
    ASSERT_EQ(aside.size(), taken.size() + 1);
    int moved = 0;
    // Files that already held a name must keep their content. The one new entry must be a taken
    // name followed by "-1", so cutting two characters has to give a name from the list.
    for (auto& p : aside) {
        if (std::find(taken.begin(), taken.end(), p) != taken.end()) {
            EXPECT_EQ(ReadAll(p), "older");
        } else {
            ++moved;
            std::string name = p.string();
            EXPECT_EQ(name.substr(name.size() - 2), "-1") << name;
            EXPECT_NE(std::find(taken.begin(), taken.end(), name.substr(0, name.size() - 2)),
                      taken.end())
                << name;
        }
    }
    EXPECT_EQ(moved, 1);
}

// Runs `fn` in a child process without root's right to write anywhere; returns its exit code.
int AsUnprivileged(const std::function<int()>& fn) {
    pid_t pid = fork();
    if (pid == 0) {
        // Permission bits do not hold root back, so a run as root has to drop its rights first.
        // Groups go first and the user last, because after setuid the process may no longer change
        // the others. Code 90 marks a failed drop.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(90);
        // _exit leaves without running the exit handlers or flushing the output buffers copied
        // from the parent.
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is reported as 100 plus its number, which keeps it apart from the small
    // codes that `fn` returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// 0 when Open refuses with an error naming `mention`.
int ExpectOpenFails(const fs::path& file, const std::string& mention) {
    // Runs in the child, where a failed expectation would not reach the parent's test result, so
    // the outcome travels as an exit code: 1 for an open that succeeded, 2 for an error that does
    // not contain `mention`.
    std::string error;
    if (Store::Open(file, &error)) return 1;
    if (error.find(mention) == std::string::npos) return 2;
    return 0;
}

TEST_F(StoreTest, UnwritablePlacesFailCleanly) {
    fixtures::ExpectedErrors expected{"store /"};
    // A folder on the way is a file.
    WriteAll(root_ / "plain", "x");
    std::string error;
    EXPECT_EQ(Store::Open(root_ / "plain" / "store.db", &error), nullptr);
    EXPECT_NE(error.find("plain"), std::string::npos) << error;
    // The file is a folder.
    fs::create_directories(root_ / "folder.db");
    EXPECT_EQ(Store::Open(root_ / "folder.db", &error), nullptr);
    EXPECT_NE(error.find("folder.db"), std::string::npos) << error;

    // mkdtemp makes a folder that only its owner can enter. Others need to read and enter it, or
    // the child would be stopped here instead of at the folder under test.
    fs::permissions(root_, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
    // A read-only folder, empty or holding a valid store that must be left untouched.
    fs::create_directories(root_ / "empty");
    fs::permissions(root_ / "empty", fs::perms(0555));
    // The store is created while its folder can still be written; the permission goes only after
    // its bytes are recorded.
    MakeStore({{"HighestLevel", 6}});
    const std::string before = ReadAll(file_);
    fs::permissions(dir_, fs::perms(0555));
    EXPECT_EQ(
        AsUnprivileged([&] { return ExpectOpenFails(root_ / "empty" / "s.db", "not writable"); }),
        0);
    EXPECT_EQ(AsUnprivileged([&] { return ExpectOpenFails(file_, "not writable"); }), 0);
    // A place that cannot be written is not a damaged file: the bytes stay the same and nothing is
    // moved aside.
    EXPECT_EQ(ReadAll(file_), before);
    EXPECT_TRUE(Aside(dir_).empty());
    // A read-only file in a writable folder.
    fs::permissions(dir_, fs::perms(0777));
    // The folder is writable again, so now the file's own mode is what stops the open, and the
    // error has to say "read-only" instead.
    fs::permissions(file_, fs::perms(0444));
    EXPECT_EQ(AsUnprivileged([&] { return ExpectOpenFails(file_, "read-only"); }), 0);
    EXPECT_EQ(ReadAll(file_), before);
    EXPECT_TRUE(Aside(dir_).empty());
}

// The writer in the child: this same test binary, run again with only this test and these
// variables. It writes a fixed history to the store, flushes, says so on a pipe and waits for
// the kill.
constexpr const char* kChildStore = "IH_STORE_TEST_KILL_STORE";
constexpr const char* kChildReadyFd = "IH_STORE_TEST_KILL_READY_FD";

TEST_F(StoreTest, FlushedValuesSurviveSigkill) {
    // `play` takes its actions as arguments, so one history can run on the real store in the child
    // and on a plain map in the parent. From round 1 on, the previous round's even keys become -i
    // and its keys 1, 11 to 71 are deleted: "r0/2" goes from 2 to -2 and "r0/11" disappears. That
    // leaves 5 × 80 - 4 × 8 = 368 keys.
    constexpr int kRounds = 5, kPerRound = 80;
    // Round r writes its own keys, rewrites the previous round's and deletes a few of them.
    auto play = [&](auto&& set, auto&& del, auto&& flush) {
        for (int r = 0; r < kRounds; ++r) {
            for (int i = 0; i < kPerRound; ++i)
                set("r" + std::to_string(r) + "/" + std::to_string(i), r * 1000 + i);
            if (r > 0) {
                for (int i = 0; i < kPerRound; i += 2)
                    set("r" + std::to_string(r - 1) + "/" + std::to_string(i), -i);
                for (int i = 1; i < kPerRound; i += 10)
                    del("r" + std::to_string(r - 1) + "/" + std::to_string(i));
            }
            if (!flush()) return false;
        }
        return true;
    };

    // The variable is set only in the process started below, so it decides which of the two roles
    // this run plays. The exit codes 2 to 5 tell the parent how far the child came.
    if (const char* childStore = std::getenv(kChildStore)) {
        const char* fdText = std::getenv(kChildReadyFd);
        const int ready = fdText ? std::atoi(fdText) : -1;
        fs::remove_all(root_);  // this run's own folder: unused, and it never reaches TearDown
        auto store = Store::Open(childStore, nullptr);
        if (!store) _exit(2);
        if (!play([&](const std::string& k, int32_t v) { store->Set(k, v); },
                  [&](const std::string& k) { store->Delete(k); }, [&] { return store->Flush(); }))
            _exit(3);
        // Left unflushed on purpose, so that the parent can check it is missing after the kill.
        store->Set("unflushed", 1);
        const char yes = 'y';
        if (write(ready, &yes, 1) != 1) _exit(4);
        // Keeps the store open, since closing it would write the pending value. The limit of 30
        // seconds ends the child even if no kill arrives.
        sleep(30);
        _exit(5);
    }

    // The expected content comes from the same history, with erase for a delete and a flush that
    // always succeeds.
    std::map<std::string, int32_t> want;
    play([&](const std::string& k, int32_t v) { want[k] = v; },
         [&](const std::string& k) { want.erase(k); }, [] { return true; });

    int fds[2];
    // Made before the fork so that both processes have it. Descriptors from pipe() stay open
    // across exec, so the child can be told the number through its environment.
    ASSERT_EQ(pipe(fds), 0);
    const std::string fdText = std::to_string(fds[1]);
    // Kept in strings because execv wants an argument array of mutable pointers.
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=StoreTest.FlushedValuesSurviveSigkill";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        setenv(kChildStore, file_.c_str(), 1);
        setenv(kChildReadyFd, fdText.c_str(), 1);
        char* argv[] = {self.data(), filter.data(), nullptr};
        // Starts the test binary afresh with only this test selected; 127 is reached only when
        // exec itself fails.
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    // While the parent held the write end, its read could not see the end of the pipe, and a child
    // that died early would leave it waiting.
    close(fds[1]);
    char got = 0;
    const ssize_t n = read(fds[0], &got, 1);
    const int killed = n == 1 ? kill(pid, SIGKILL) : 0;  // right after its last flush returned
    close(fds[0]);
    int status = 0;
    // The child is collected before the checks on `n` and `killed`, so a failure there leaves no
    // zombie and can print its status.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(n, 1) << "the child ended before flushing, status " << status;
    ASSERT_EQ(killed, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    auto store = Open();
    ASSERT_TRUE(store);
    // A map iterates in key order, the order in which List returns its entries.
    EXPECT_EQ(store->List(), Entries(want.begin(), want.end()));
    EXPECT_FALSE(store->Has("unflushed"));
}

}  // namespace
}  // namespace ih
