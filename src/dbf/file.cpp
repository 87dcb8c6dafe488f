// POSIX implementation of the engine's file interface.
#include "dbf/file.h"

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zaro::dbf {
namespace {

// Buffered reads of at most a quarter of this, 16 KiB, can be served from one window of this size.
constexpr std::size_t kWindowSize = 64 * 1024;
constexpr std::uint64_t kNearby = 4096;  // a read this far past the last still counts as following it

// A function-local static, so the hook exists from its first use whatever the initialisation
// order; setFileFault replaces it.
FileFault& faultHook() {
    static FileFault hook;
    return hook;
}

// Returns the errno value the hook chooses for this operation, or 0, meaning go on, when no hook
// is set.
int injected(FileOp op, const std::filesystem::path& path) {
    const FileFault& hook = faultHook();
    return hook ? hook(op, path) : 0;
}

}  // namespace

void setFileFault(FileFault fault) { faultHook() = std::move(fault); }

File::~File() { close(); }

File::File(File&& other) noexcept { *this = std::move(other); }

// Leaves other with fd_ -1 so its destructor does not close the descriptor this object now owns.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        errno_ = other.errno_;
        path_ = std::move(other.path_);
        buffered_ = std::exchange(other.buffered_, false);
        window_ = std::move(other.window_);
        windowStart_ = other.windowStart_;
        windowLength_ = std::exchange(other.windowLength_, 0);
        readStart_ = other.readStart_;
        readEnd_ = other.readEnd_;
    }
    return *this;
}

// True means the caller must fail the operation; the injected code is kept in errno_ like a real
// error.
bool File::fault(FileOp op) {
    int e = injected(op, path_);
    if (e == 0) return false;
    errno_ = e;
    return true;
}

void File::setBuffered(bool buffered) {
    // Buffering is only turned on for an open file; the window buffer itself is freed when
    // buffering ends.
    buffered_ = buffered && fd_ >= 0;
    dropWindow();
    if (!buffered_) window_.reset();
}

bool File::open(const std::filesystem::path& path, Mode mode) {
    close();
    path_ = path;
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::kRead: flags |= O_RDONLY; break;
    case Mode::kReadWrite: flags |= O_RDWR; break;
    // kCreate empties an existing file; kCreateKeep opens it as it is or creates it.
    case Mode::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::kCreateKeep: flags |= O_RDWR | O_CREAT; break;
    }
    // 0666 is still narrowed by the process umask.
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) {
        errno_ = errno;
        return false;
    }
    struct stat st {};
    // A directory or other non-regular file can open successfully, so it is closed here and
    // reported as EISDIR; if fstat itself fails the file stays open.
    if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) {
        errno_ = EISDIR;
        close();
        return false;
    }
    return true;
}

void File::close() {
    buffered_ = false;
    dropWindow();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Open file description locks belong to each opening rather than to the process, so two openings
// in one process also exclude each other; F_OFD_SETLK fails at once instead of waiting.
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

bool File::lockRange(std::uint64_t start, std::uint64_t length, Lock kind, int waitMs) {
    struct flock fl {};
    // Lock::kNone releases the range instead of locking it.
    fl.l_type = kind == Lock::kExclusive ? F_WRLCK : kind == Lock::kShared ? F_RDLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    using Clock = std::chrono::steady_clock;
    // A waitMs of 0 or less puts the deadline at now, so only one try is made.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    // Short pauses of random length between tries, so that openings waiting
    // for the same bytes do not wake in step and one of them always wins.
    thread_local std::minstd_rand jitter(static_cast<unsigned>(::getpid()));
    long pauseMicros = 100;
    for (;;) {
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
        const int e = errno;
        // Only a lock held elsewhere or an interrupted call is retried; any other error ends the
        // wait.
        if (e != EAGAIN && e != EACCES && e != EINTR) {
            errno_ = e;
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            errno_ = EAGAIN;
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        // For base p the pause falls in [p/2, 3p/2), capped by the time left: 50 to 149
        // microseconds first, then 100 to 299, doubling until p reaches 4000.
        const long pause = std::min<long>(static_cast<long>(left), pauseMicros / 2 + static_cast<long>(jitter() % static_cast<unsigned>(pauseMicros)));
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
        pauseMicros = std::min<long>(pauseMicros * 2, 4000);
    }
}

// Asks whether a write lock over the range would conflict with a lock held by another opening;
// this opening's own locks never conflict. A failed query also returns false.
bool File::lockedElsewhere(std::uint64_t start, std::uint64_t length) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) {
        errno_ = errno;
        return false;
    }
    return fl.l_type != F_UNLCK;
}

bool File::readAt(std::uint64_t offset, void* data, std::size_t size) {
    // Larger reads bypass the window and go straight to the file.
    if (buffered_ && size <= kWindowSize / 4) {
        // A window at 0 holding 65536 bytes serves a 100-byte read at 65400, but not one at 65500,
        // which reaches past its end.
        auto inWindow = [&] { return offset >= windowStart_ && offset - windowStart_ + size <= windowLength_; };
        // Only a read at or just past the last one fills the window: reads in
        // an order's sequence jump about the file and want their bytes alone.
        const bool sequential = offset >= readStart_ && offset <= readEnd_ + kNearby;
        // Updated on every buffered read, hit or not, so the next read is judged against this one.
        readStart_ = offset;
        readEnd_ = offset + size;
        if (!inWindow() && sequential) {
            // Not zeroed: a page of it is touched only when a read fills it.
            if (!window_) window_ = std::make_unique_for_overwrite<char[]>(kWindowSize);
            dropWindow();
            ssize_t n;
            do n = ::pread(fd_, window_.get(), kWindowSize, static_cast<off_t>(offset));
            while (n < 0 && errno == EINTR);
            // Near the end of the file the window is shorter than kWindowSize; a failed or empty
            // read leaves it dropped and the direct reads below report the error.
            if (n > 0) {
                windowStart_ = offset;
                windowLength_ = static_cast<std::size_t>(n);
            }
        }
        if (inWindow()) {
            std::memcpy(data, window_.get() + (offset - windowStart_), size);
            return true;
        }
    }
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // End of file before size bytes leaves errno_ 0, which tells a short file from an I/O
        // error.
        if (n <= 0) {
            errno_ = n < 0 ? errno : 0;
            dropWindow();  // the file is not what it was: cut short by someone else
            return false;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool File::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (fault(FileOp::kWrite)) return false;
    // The window keeps no bytes this opening has changed.
    if (windowLength_ > 0 && offset < windowStart_ + kWindowSize && offset + size > windowStart_) dropWindow();
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 without an error is reported as EIO.
            errno_ = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Gives 0 on failure as well as for an empty file; only errno_ tells the two apart.
std::uint64_t File::size() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        errno_ = errno;
        return 0;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

bool File::truncate(std::uint64_t size) {
    // Dropped first, since the window may hold bytes past the new end.
    dropWindow();
    if (fault(FileOp::kTruncate)) return false;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        errno_ = errno;
        return false;
    }
    return true;
}

bool File::sync() {
    if (fault(FileOp::kSync)) return false;
    // fdatasync flushes the data and the metadata needed to read it back, not times such as the
    // modification time.
    if (::fdatasync(fd_) != 0) {
        errno_ = errno;
        return false;
    }
    return true;
}

int renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The hook sees the destination path; a POSIX rename replaces an existing destination in one
    // step.
    if (int e = injected(FileOp::kRename, to)) return e;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Syncing the folder makes created and renamed entries in it durable; an empty path means the
// current folder.
int syncFolder(const std::filesystem::path& folder) {
    if (int e = injected(FileOp::kSync, folder)) return e;
    const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // The sync error is returned; the result of close is not reported.
    int e = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return e;
}

}  // namespace zaro::dbf
