/*
 * Reads regular files whole, up to a byte limit, and explains what stands in the way otherwise.
 * ReadInto does the work for both ReadRegularFile overloads, which differ only in the buffer type:
 * it opens, checks the open descriptor, then reads. CheckRegularFile examines the name without
 * opening it. Failures come back as a FileRead value with a text from Why, NotRegular or the size
 * check.
 */
#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ih {

namespace {

std::string Why(int err) {
    switch (err) {
        case ELOOP: return "a symlink loop (too many levels of symbolic links)";
        case ENAMETOOLONG: return "the name is too long";
        case ENOENT: return "no such file";
        default: return std::strerror(err);
    }
}

std::string NotRegular(mode_t m) {
    const char* what = S_ISFIFO(m)   ? "a FIFO"
                       : S_ISCHR(m)  ? "a character device"
                       : S_ISBLK(m)  ? "a block device"
                       : S_ISSOCK(m) ? "a socket"
                       : S_ISDIR(m)  ? "a folder"
                       : S_ISLNK(m)  ? "a symlink"
                                     : "not a file";
    return std::string("not a regular file (") + what + ")";
}

// Buf needs one-byte elements and clear, resize, data and size. Whatever the buffer held before is
// lost, even on failure.
template <class Buf>
FileRead ReadInto(const std::filesystem::path& file, Buf& out, std::string& why, uint64_t maxBytes) {
    out.clear();
    why.clear();
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever. It has no effect
    // on a regular file's reads.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved at once, because the calls that build the text may change it.
        const int e = errno;
        why = Why(e);
        return e == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    struct stat st {};
    FileRead result = FileRead::Ok;
    // Checks the open descriptor and not the name, so the file tested is the one read even if the
    // name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        why = Why(errno);
        result = FileRead::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        why = NotRegular(st.st_mode);
        result = FileRead::Failed;
    } else if (uint64_t(st.st_size) > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        result = FileRead::Failed;
    } else {
        // The reported size is only a first guess; the loop below finds the real end.
        out.resize(size_t(st.st_size));
        size_t got = 0;
        // Reads to the end even when the file grew after fstat, up to the limit.
        for (;;) {
            // The buffer is full, which does not prove the end. With 100 bytes reported, it grows
            // to 4096, the next read returns 0 and the final resize cuts it back to 100.
            if (got == out.size()) {
                if (out.size() >= maxBytes) {
                    char probe;
                    // At the limit, one extra byte tells a file of exactly maxBytes, which is
                    // accepted, from a longer one.
                    const ssize_t n = ::read(fd, &probe, 1);
                    if (n > 0) {
                        why = "larger than " + std::to_string(maxBytes) + " bytes";
                        result = FileRead::Failed;
                    }
                    break;
                }
                out.resize(std::min<uint64_t>(maxBytes, std::max<uint64_t>(out.size() * 2, 4096)));
            }
            const ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + got, out.size() - got);
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = Why(errno);
                result = FileRead::Failed;
                break;
            }
            if (n == 0) break;
            got += size_t(n);
        }
        out.resize(got);
    }
    ::close(fd);
    // A partial read is never handed to the caller.
    if (result != FileRead::Ok) out.clear();
    return result;
}

}  // namespace

FileRead ReadRegularFile(const std::filesystem::path& file, std::string& out, std::string& why, uint64_t maxBytes) {
    return ReadInto(file, out, why, maxBytes);
}

FileRead ReadRegularFile(const std::filesystem::path& file, std::vector<uint8_t>& out, std::string& why,
                         uint64_t maxBytes) {
    return ReadInto(file, out, why, maxBytes);
}

FileRead CheckRegularFile(const std::filesystem::path& file, std::string& why, bool followLinks) {
    why.clear();
    struct stat st {};
    // lstat describes the link itself, so without followLinks a symlink fails the regular file
    // test below.
    const int rc = followLinks ? ::stat(file.c_str(), &st) : ::lstat(file.c_str(), &st);
    if (rc != 0) {
        const int e = errno;
        // A dangling link is still something standing at the name.
        if (e == ENOENT && followLinks) {
            // stat reports ENOENT both for an empty name and for a link whose target is gone.
            // lstat succeeds only in the second case.
            struct stat lst {};
            if (::lstat(file.c_str(), &lst) == 0) {
                why = "a dangling symlink";
                return FileRead::Failed;
            }
        }
        why = Why(e);
        return e == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        why = NotRegular(st.st_mode);
        return FileRead::Failed;
    }
    return FileRead::Ok;
}

}  // namespace ih
