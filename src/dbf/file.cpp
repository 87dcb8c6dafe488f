// POSIX implementation of the engine's file interface.
#include "dbf/file.h"

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zaro::dbf {

File::~File() { close(); }

File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        errno_ = other.errno_;
        path_ = std::move(other.path_);
        mappedReads_ = std::exchange(other.mappedReads_, false);
        map_ = std::exchange(other.map_, nullptr);
        mapLength_ = std::exchange(other.mapLength_, 0);
        knownSize_ = other.knownSize_;
    }
    return *this;
}

void File::setMapped(bool mapped) {
    if (!mapped) unmap();
    mappedReads_ = mapped && fd_ >= 0;
}

void File::unmap() {
    if (map_) ::munmap(const_cast<char*>(map_), mapLength_);
    map_ = nullptr;
    mapLength_ = 0;
}

bool File::remap() {
    unmap();
    knownSize_ = size();
    if (knownSize_ == 0) return false;
    // Room to grow, so that appends seldom need a new mapping.
    std::uint64_t length = knownSize_ + std::max<std::uint64_t>(knownSize_, 64u << 20);
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        mappedReads_ = false;
        return false;
    }
    map_ = static_cast<const char*>(p);
    mapLength_ = length;
    return true;
}

bool File::open(const std::filesystem::path& path, Mode mode) {
    close();
    path_ = path;
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::kRead: flags |= O_RDONLY; break;
    case Mode::kReadWrite: flags |= O_RDWR; break;
    case Mode::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::kCreateKeep: flags |= O_RDWR | O_CREAT; break;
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
    unmap();
    mappedReads_ = false;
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
    if (mappedReads_) {
        if (offset + size > knownSize_ || offset + size > mapLength_) remap();
        if (map_ && offset + size <= knownSize_ && offset + size <= mapLength_) {
            std::memcpy(data, map_ + offset, size);
            return true;
        }
    }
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
    knownSize_ = std::max(knownSize_, offset);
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
    unmap();
    knownSize_ = size;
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
