// A small file interface over the operating system: whole reads and writes at
// an offset, size, truncation and whole-file OFD locks. Errors carry errno.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zaro::dbf {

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
    bool open(const std::filesystem::path& path, Mode mode);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Takes an open-file-description lock on the whole file without waiting;
    // false with lastErrno() EAGAIN/EACCES when another opening holds it.
    bool lock(Lock kind);

    // Serves reads from a read-only shared mapping of the file. Only for a
    // file no other process changes (held under an exclusive lock): a file
    // cut short by someone else would fault.
    void setMapped(bool mapped);

    // Reads exactly size bytes at offset; false on a short read.
    bool readAt(std::uint64_t offset, void* data, std::size_t size);
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    std::uint64_t size();
    bool truncate(std::uint64_t size);
    bool sync();

    int lastErrno() const { return errno_; }
    const std::filesystem::path& path() const { return path_; }

private:
    bool remap();
    void unmap();

    int fd_ = -1;
    int errno_ = 0;
    bool mappedReads_ = false;
    const char* map_ = nullptr;
    std::uint64_t mapLength_ = 0;  // may run past the end of the file
    std::uint64_t knownSize_ = 0;  // the file's size, kept by this opening's writes
    std::filesystem::path path_;
};

}  // namespace zaro::dbf
