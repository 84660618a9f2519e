#pragma once
// The persistent key-value store: int32 values by string key. Reads come from memory (the
// table is loaded once at Open); changes are kept pending until Flush commits them to one
// SQLite table in a single transaction. Not thread-safe: use it from one thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ih {

// Told of every change and every successful flush, so the runtime can trace them.
struct StoreListener {
    virtual ~StoreListener() = default;
    virtual void OnSet(std::string_view key, int32_t v) = 0;
    virtual void OnDelete(std::string_view key) = 0;
    virtual void OnFlush() = 0;
};

class Store {
public:
    // Opens or creates the store at `file`, creating its folders. A file that is not a store
    // (not a database, or another schema) is renamed to <file>.corrupt-<YYYYMMDD-HHMMSS> and a
    // fresh store is started. Returns null with `error` set when the folder cannot be written.
    static std::unique_ptr<Store> Open(const std::filesystem::path& file, std::string* error);
    // Commits what is still pending, so a forgotten Flush loses nothing.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int32_t Get(std::string_view key, int32_t def = 0) const;
    bool Has(std::string_view key) const;
    void Set(std::string_view key, int32_t value);
    void Delete(std::string_view key);
    // Durable, atomic commit of every change since the last flush. On failure logs an error,
    // keeps the changes pending and returns false.
    bool Flush();
    // Number of changed keys not yet flushed.
    size_t Pending() const { return pending_.size(); }
    // Every key and value, sorted by key.
    std::vector<std::pair<std::string, int32_t>> List() const;
    const std::filesystem::path& File() const { return file_; }
    // Not owned; null to stop.
    void SetListener(StoreListener* listener) { listener_ = listener; }

private:
    // Lets Get(string_view) find a std::string key without building one.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class V>
    using Map = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

    Store() = default;
    bool Commit();

    std::filesystem::path file_;
    Map<int32_t> values_;
    Map<std::optional<int32_t>> pending_;  // nullopt: delete
    StoreListener* listener_ = nullptr;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
};

}  // namespace ih
