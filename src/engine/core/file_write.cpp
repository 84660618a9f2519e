/*
 * Replaces a file so that its name leads to either the old content or the complete new one. The
 * bytes go to a temporary file, which is synced and closed before it is renamed over the target;
 * the folder is synced last to make the rename itself durable.
 */
#include "engine/core/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ih {

std::filesystem::path TemporaryFileFor(const std::filesystem::path& file) {
    // Stays in the target's folder, because rename cannot cross file systems.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    return tmp;
}

namespace {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    // write may accept fewer bytes than asked, so the loop continues from where it stopped.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which means the current folder.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ReplaceFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                           std::string& why) {
    const std::filesystem::path tmp = TemporaryFileFor(file);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot write " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    int err = ok ? 0 : errno;
    // Must come before the rename, or a crash could leave the new name with incomplete data.
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
        why = "cannot replace " + file.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (!ok) {
        why = "cannot write " + tmp.string() + ": " + std::strerror(err ? err : EIO);
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(file.parent_path());
    return true;
}

bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view text, std::string& why) {
    return ReplaceFileAtomically(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), why);
}

}  // namespace ih
