/*
 * Unpacks the file entries of a zip into one flat folder, in a fixed sequence: open the archive,
 * plan every entry, open the folder, then inflate the planned entries in order. Planning reads
 * only the archive's own records and settles for each entry whether to leave it out or to abort
 * the whole run. Steps that fail store their message in one shared result and return false, and
 * the run then ends by logging and returning that result. The size limits are applied twice, first
 * to the declared sizes and then to the bytes that really come out.
 */
#include "engine/net/zip_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/log.h"

namespace ih {
namespace {

constexpr std::string_view kTempPrefix = ".partial-";
constexpr size_t kMaxNameBytes = 255;

struct ZipArchive {
    zip_t* z = nullptr;
    ~ZipArchive() {
        if (z) zip_discard(z);  // read-only: nothing to write back
    }
};

struct ZipEntry {
    zip_file_t* f = nullptr;
    ~ZipEntry() {
        if (f) zip_fclose(f);
    }
};

// Close resets the number to -1, so the destructor does nothing after an explicit Close. The
// return value matters for written files, because close can be the call that reports a delayed
// write error.
struct Fd {
    int fd = -1;
    ~Fd() { Close(); }
    int Close() {
        int rc = fd >= 0 ? ::close(fd) : 0;
        fd = -1;
        return rc;
    }
};

// For log lines: entry names are untrusted bytes.
std::string Printable(std::string_view s) {
    std::string out(s);
    // The cast keeps bytes from 0x80 up, which are negative where char is signed, from counting as
    // control characters, so UTF-8 text passes unchanged.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

std::string Quote(std::string_view s) {
    return "'" + Printable(s) + "'";
}

// Folds ASCII letters only and ignores the locale. Names that differ in the case of an accented
// letter therefore stay distinct.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Why `name` may not be extracted, or empty with `base` set to its flat name.
std::string CheckName(std::string_view name, std::string* base) {
    if (name.empty()) return "empty name";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "control character in the name";
    if (name.find('\\') != std::string_view::npos) return "backslash in the name";
    if (name.front() == '/') return "absolute path";
    if (name.find(':') != std::string_view::npos) return "drive letter or colon in the name";
    std::string_view last;
    // Walks the parts between slashes and keeps the last one: "a/b/c.txt" ends with "c.txt". Every
    // part is examined although only the last is used, so "a/../b" is refused rather than
    // flattened to "b".
    for (size_t start = 0;;) {
        size_t end = name.find('/', start);
        std::string_view part =
            name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part == "..") return "'..' in the path";
        last = part;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // A trailing slash leaves the last part empty, and "a/." leaves a single dot; neither can name
    // a file.
    if (last.empty() || last == ".") return "empty base name";
    if (last.size() > kMaxNameBytes) return "name too long";
    *base = std::string(last);
    return {};
}

enum class EntryType { File, Directory, Special };

EntryType TypeOf(zip_t* z, zip_uint64_t i, std::string_view name) {
    if (!name.empty() && name.back() == '/') return EntryType::Directory;
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    // Without readable attributes the entry counts as a plain file, and its name still has to pass
    // CheckName.
    if (zip_file_get_external_attributes(z, i, 0, &opsys, &attr) != 0) return EntryType::File;
    if (opsys == ZIP_OPSYS_UNIX) {
        // Unix archivers keep the file mode in the upper 16 bits. An attribute of 0xA1FF0000 gives
        // mode 0120777, whose type bits are S_IFLNK, so the entry is Special. Type bits of zero
        // mean that none were stored, and the entry counts as a file.
        mode_t type = (attr >> 16) & S_IFMT;
        if (type == S_IFDIR) return EntryType::Directory;
        if (type != 0 && type != S_IFREG) return EntryType::Special;  // links, devices, fifos
    } else if (opsys == ZIP_OPSYS_DOS && (attr & 0x10)) {
        return EntryType::Directory;
    }
    return EntryType::File;
}

// Turns the code from a failed zip_open into text, as there is no archive handle to ask then. The
// text is copied before zip_error_fini can release it.
std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string s = zip_error_strerror(&e);
    zip_error_fini(&e);
    return s;
}

std::string TempName() {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::string s(kTempPrefix);
    uint64_t v = rng();
    // Takes the low 48 bits of the draw, lowest digit first: a value ending in 0x3f starts with
    // "f3". A clash is possible, so Extract tries again when the name exists.
    for (int i = 0; i < 12; ++i, v >>= 4) s += hex[v & 15];
    return s;
}

// Loops because write may accept fewer bytes than asked, and repeats a call that a signal
// interrupted. On false, errno holds the reason for SysError.
bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so one is supplied to keep the message from showing
        // a stale error.
        if (w == 0) errno = EIO;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

struct Planned {
    zip_uint64_t index;
    std::string name;  // as stored
    std::string base;
    uint64_t size;
    uint64_t compSize;
};

// An empty compressed size counts as one byte, which avoids a limit of zero. With the default
// limits, 2 MiB from 10,000 bytes is over, since 2,097,152 exceeds 200 * 10,000, while exactly 1
// MiB is not judged at all.
bool OverRatio(uint64_t bytes, uint64_t compSize, const ZipLimits& l) {
    return bytes > l.ratioMinBytes &&
           static_cast<double>(bytes) > l.maxRatio * static_cast<double>(compSize ? compSize : 1);
}

// Good for one Run: the result is moved out at the end and the plan is not cleared.
class Extractor {
public:
    Extractor(const std::filesystem::path& archive, const std::filesystem::path& folder,
              const ZipLimits& limits)
        : archive_(archive),
          folder_(folder),
          limits_(limits),
          label_("zip '" + archive.string() + "'") {}

    ZipResult Run() {
        // The folder is created only after the plan has passed, so a refused archive does not even
        // leave an empty folder behind.
        if (!Open() || !Plan() || !OpenFolder()) return Fail();
        uint64_t total = 0;
        for (const Planned& p : plan_)
            if (!Extract(p, &total)) return Fail();
        ::fsync(dir_.fd);  // make the renames durable
        result_.ok = true;
        return std::move(result_);
    }

private:
    bool Error(std::string what) {
        result_.error = label_ + ": " + what;
        return false;
    }

    ZipResult Fail() {
        log::Error("{}", Printable(result_.error));
        result_.ok = false;
        return std::move(result_);
    }

    void Skip(const std::string& name, std::string_view why) {
        log::Warning("{}: skipped entry '{}': {}", label_, Printable(name), why);
        result_.skipped.push_back(name);
    }

    bool Open() {
        struct stat st;
        if (::stat(archive_.c_str(), &st) != 0) {
            int e = errno;
            return Error(std::strerror(e));
        }
        if (!S_ISREG(st.st_mode)) return Error("not a regular file");
        int code = 0;
        // ZIP_CHECKCONS makes libzip run extra consistency checks on the archive and fail the open
        // when they do not hold.
        zip_.z = zip_open(archive_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!zip_.z) return Error(ZipErrorText(code));
        return true;
    }

    // Checks every entry before anything is written.
    bool Plan() {
        zip_int64_t n = zip_get_num_entries(zip_.z, 0);
        if (n < 0) return Error(zip_strerror(zip_.z));
        if (static_cast<uint64_t>(n) > limits_.maxEntries)
            return Error(std::to_string(n) + " entries, over the limit of " +
                         std::to_string(limits_.maxEntries));
        std::unordered_set<std::string> taken;
        uint64_t total = 0;
        for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
            // Raw names are the stored bytes without any character set conversion, so the bytes
            // that are checked are the bytes used for the file.
            const char* raw = zip_get_name(zip_.z, i, ZIP_FL_ENC_RAW);
            if (!raw) return Error(zip_strerror(zip_.z));
            std::string name = raw;
            EntryType type = TypeOf(zip_.z, i, name);
            if (type == EntryType::Directory) continue;
            if (type == EntryType::Special) {
                Skip(name, "a link or device");
                continue;
            }
            std::string base;
            if (std::string why = CheckName(name, &base); !why.empty()) {
                Skip(name, why);
                continue;
            }
            // The name is claimed before the encryption test below, so an encrypted entry still
            // blocks later ones. After "a/Readme.txt", an entry "b/README.TXT" is skipped, as both
            // fold to "readme.txt".
            if (!taken.insert(Lower(base)).second) {
                Skip(name, "its name collides with an earlier entry");
                continue;
            }
            zip_stat_t st;
            if (zip_stat_index(zip_.z, i, 0, &st) != 0) return Error(zip_strerror(zip_.z));
            if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
                return Error("entry " + Quote(name) + " has no size");
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
                Skip(name, "encrypted");
                continue;
            }
            if (st.size > limits_.maxEntryBytes)
                return Error("entry " + Quote(name) + " is " + std::to_string(st.size) +
                             " bytes, over the limit of " + std::to_string(limits_.maxEntryBytes));
            // Each size has passed the entry limit and the loop stops once the total is too large,
            // so with the default limits this sum cannot overflow. Skipped entries and directories
            // do not count.
            total += st.size;
            if (total > limits_.maxTotalBytes)
                return Error("over " + std::to_string(limits_.maxTotalBytes) + " bytes in total");
            if (OverRatio(st.size, st.comp_size, limits_))
                return Error("entry " + Quote(name) + " compresses too well (a zip bomb?)");
            plan_.push_back({i, name, base, st.size, st.comp_size});
        }
        return true;
    }

    // Records a failed system call; errno is read before anything else can touch it.
    bool SysError(std::string_view what, const std::string& subject) {
        int e = errno;
        return Error(std::string(what) + " " + Quote(subject) + ": " + std::strerror(e));
    }

    bool OpenFolder() {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        if (ec) return Error("cannot create " + Quote(folder_.string()) + ": " + ec.message());
        dir_.fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir_.fd < 0) return SysError("cannot open", folder_.string());
        return true;
    }

    bool Extract(const Planned& p, uint64_t* total) {
        std::string tmp;
        Fd out;
        for (int tries = 0; tries < 16 && out.fd < 0; ++tries) {
            tmp = TempName();
            out.fd = ::openat(dir_.fd, tmp.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            // Only a name that is already taken is worth another try; other errors would repeat.
            if (out.fd < 0 && errno != EEXIST) break;
        }
        if (out.fd < 0) return SysError("cannot write in", folder_.string());
        bool ok = Inflate(p, out.fd, total);
        // The data goes to disk before the rename, so that a crash should not leave the final name
        // on a file whose contents were never stored.
        if (ok && ::fsync(out.fd) != 0) ok = SysError("cannot write", p.base);
        // Close runs even after a failure, but the first error is kept because its own result is
        // only reported while ok is still true.
        if (out.Close() != 0 && ok) ok = SysError("cannot write", p.base);
        // rename replaces whatever sits under the name, a symlink included, without following it.
        if (ok && ::renameat(dir_.fd, tmp.c_str(), dir_.fd, p.base.c_str()) != 0)
            ok = SysError("cannot write", p.base);
        if (!ok) {
            ::unlinkat(dir_.fd, tmp.c_str(), 0);
            return false;
        }
        result_.written.push_back(p.base);
        return true;
    }

    // Counts what really comes out: headers can lie.
    bool Inflate(const Planned& p, int fd, uint64_t* total) {
        ZipEntry in;
        in.f = zip_fopen_index(zip_.z, p.index, 0);
        if (!in.f) return Error("entry " + Quote(p.name) + ": " + zip_strerror(zip_.z));
        std::vector<char> buf(64 << 10);
        uint64_t bytes = 0;
        for (;;) {
            zip_int64_t n = zip_fread(in.f, buf.data(), buf.size());
            if (n < 0) return Error("entry " + Quote(p.name) + ": " + zip_file_strerror(in.f));
            if (n == 0) break;
            bytes += static_cast<uint64_t>(n);
            *total += static_cast<uint64_t>(n);
            // Tested before the write, so the chunk that passes the declared size never reaches
            // the file.
            if (bytes > p.size)
                return Error("entry " + Quote(p.name) + " holds more data than declared");
            if (bytes > limits_.maxEntryBytes || *total > limits_.maxTotalBytes ||
                OverRatio(bytes, p.compSize, limits_))
                return Error("entry " + Quote(p.name) + " exceeds the limits");
            if (!WriteAll(fd, buf.data(), static_cast<size_t>(n)))
                return SysError("cannot write", p.base);
        }
        // The stream can end early without a read error, so a short entry has to be caught by its
        // count.
        if (bytes != p.size) return Error("entry " + Quote(p.name) + " is truncated");
        return true;
    }

    std::filesystem::path archive_, folder_;
    ZipLimits limits_;
    std::string label_;
    ZipArchive zip_;
    Fd dir_;
    std::vector<Planned> plan_;
    // Filled by Plan and Extract alike; after a failure it still lists what was skipped and
    // written.
    ZipResult result_;
};

}  // namespace

ZipResult ExtractFlat(const std::filesystem::path& archive, const std::filesystem::path& folder,
                      const ZipLimits& limits) {
    return Extractor(archive, folder, limits).Run();
}

}  // namespace ih
