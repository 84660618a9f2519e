#include "engine/runtime/store_aside.h"

#include <ctime>
#include <system_error>

namespace ih {
namespace fs = std::filesystem;

namespace {
// The side files SQLite keeps next to a database, named by appending these.
constexpr const char* kSides[] = {"-wal", "-shm"};

fs::path With(const fs::path& p, const char* suffix) {
    fs::path r = p;
    r += suffix;
    return r;
}

bool Taken(const fs::path& p) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(p, ec))) return true;
    for (const char* s : kSides)
        if (fs::exists(fs::symlink_status(With(p, s), ec))) return true;
    return false;
}
}  // namespace

fs::path StoreMoveAside(const fs::path& file, std::string* error) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);

    fs::path base = With(file, ".corrupt-");
    base += stamp;
    fs::path target = base;
    for (int n = 1; Taken(target); ++n) target = With(base, ("-" + std::to_string(n)).c_str());

    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        *error = "cannot rename " + file.string() + " to " + target.string() + ": " + ec.message();
        return {};
    }
    // A stale -wal left beside a fresh database would be replayed into it: it must move too.
    for (const char* s : kSides) {
        fs::path side = With(file, s);
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        fs::rename(side, With(target, s), ec);
        if (ec) {
            *error = "cannot rename " + side.string() + ": " + ec.message();
            return {};
        }
    }
    return target;
}

}  // namespace ih
