// POSIX implementation of the engine's file interface.
#include "dbf/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zaro::dbf {

File::~File() { close(); }

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), errno_(other.errno_), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        errno_ = other.errno_;
        path_ = std::move(other.path_);
    }
    return *this;
}

bool File::open(const std::filesystem::path& path, Mode mode) {
    close();
    path_ = path;
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::kRead: flags |= O_RDONLY; break;
    case Mode::kReadWrite: flags |= O_RDWR; break;
    case Mode::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) {
        errno_ = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) {
        errno_ = EISDIR;
        close();
        return false;
    }
    return true;
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool File::lock(Lock kind) {
    if (kind == Lock::kNone) return true;
    struct flock fl {};
    fl.l_type = kind == Lock::kExclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // the whole file, however long it grows
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
        errno_ = errno;
        return false;
    }
    return true;
}

bool File::readAt(std::uint64_t offset, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            errno_ = n < 0 ? errno : 0;
            return false;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool File::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            errno_ = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::uint64_t File::size() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        errno_ = errno;
        return 0;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

bool File::truncate(std::uint64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        errno_ = errno;
        return false;
    }
    return true;
}

bool File::sync() {
    if (::fdatasync(fd_) != 0) {
        errno_ = errno;
        return false;
    }
    return true;
}

}  // namespace zaro::dbf
