// A small file interface over the operating system: whole reads and writes at
// an offset, size, truncation, syncing and whole-file OFD locks, and the
// rename-and-sync steps of an atomic replacement. Errors carry errno.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zaro::dbf {

// The changes a file goes through, as the fault seam sees them.
enum class FileOp { kWrite, kTruncate, kSync, kRename };

// Test seam: when set, called before every write, truncation, sync and
// rename; a nonzero result makes the operation fail with that errno, and
// a hook may end the process there to leave the files as a crash would.
using FileFault = std::function<int(FileOp op, const std::filesystem::path& path)>;
void setFileFault(FileFault fault);

class File {
public:
    enum class Mode { kRead, kReadWrite, kCreate, kCreateKeep };  // kCreate truncates, kCreateKeep does not
    enum class Lock { kNone, kShared, kExclusive };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // False with lastErrno() set on failure.
    [[nodiscard]] bool open(const std::filesystem::path& path, Mode mode);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Takes an open-file-description lock on the whole file without waiting;
    // false with lastErrno() EAGAIN/EACCES when another opening holds it.
    [[nodiscard]] bool lock(Lock kind);
    // Takes an OFD lock on `length` bytes from `start` (kShared: a read lock,
    // kExclusive: a write lock; kNone releases them), trying again for up to
    // waitMs milliseconds while another opening holds a conflicting one;
    // false with lastErrno() EAGAIN when the wait ran out. A lock taken over
    // one this opening holds replaces it on the bytes they share.
    [[nodiscard]] bool lockRange(std::uint64_t start, std::uint64_t length, Lock kind, int waitMs);
    // Whether another opening holds a lock on any of these bytes.
    bool lockedElsewhere(std::uint64_t start, std::uint64_t length);

    // Serves small reads that follow one another from a read-ahead window
    // kept in memory. Only for a file no other opening changes (held under
    // an exclusive lock): the window does not see their writes. A file cut
    // short by another program gives short reads (false), never a fault.
    void setBuffered(bool buffered);

    // Reads exactly size bytes at offset; false on a short read.
    [[nodiscard]] bool readAt(std::uint64_t offset, void* data, std::size_t size);
    [[nodiscard]] bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    std::uint64_t size();
    [[nodiscard]] bool truncate(std::uint64_t size);
    // Waits until the file's data and size are on the disk.
    [[nodiscard]] bool sync();

    int lastErrno() const { return errno_; }
    const std::filesystem::path& path() const { return path_; }

private:
    bool fault(FileOp op);
    void dropWindow() { windowLength_ = 0; }

    int fd_ = -1;
    int errno_ = 0;
    bool buffered_ = false;
    std::unique_ptr<char[]> window_;  // bytes from windowStart_, windowLength_ of them valid
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
    std::uint64_t readStart_ = 0;    // where the last read began
    std::uint64_t readEnd_ = 0;      // and ended
    std::filesystem::path path_;
};

// Renames `from` over `to` (0, else the errno).
[[nodiscard]] int renameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Syncs the folder's entries, so that a rename in it survives a crash (0, else the errno).
[[nodiscard]] int syncFolder(const std::filesystem::path& folder);

}  // namespace zaro::dbf
