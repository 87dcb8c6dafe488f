// The locks a shared opening takes on byte ranges of its files, laid out as
// docs/locking.md describes: an opening's sharing, each record, the whole
// table, the header while a record is appended, and the index and memo
// files while they change. Locks are OFD locks: each opening of a file holds
// its own, a second opening in the same process conflicts like another
// program, and closing the file releases them.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "dbf/file.h"

namespace zaro::dbf {

// Offsets of the lock bytes. They lie past any data the files hold; a lock
// is advisory and keeps no one from reading or writing the bytes under it.
inline constexpr std::uint64_t kLockTop = 0x7FFFFFFE;         // the table's header; the index's and the memo's lock
inline constexpr std::uint64_t kOpeningLock = 0x7FFFFFFF;     // read lock: shared opening; write lock: exclusive
inline constexpr std::uint32_t kMaxLockableRecord = 0x7FFFFFFE;
inline constexpr std::uint64_t recordLockOffset(std::uint32_t record) { return kLockTop - record; }
// The file lock covers every record's byte and the header's.
inline constexpr std::uint64_t kFileLockLength = kLockTop + 1;

// The record, file and header locks one shared opening holds on its table.
// Each lock call waits up to lockWaitMilliseconds() and answers false, with
// the file's lastErrno(), when another opening still holds the bytes.
class TableLocks {
public:
    explicit TableLocks(File& table) : table_(table) {}

    bool holdsRecord(std::uint32_t record) const { return fileLocked_ || records_.count(record) != 0; }
    bool fileLocked() const { return fileLocked_; }
    const std::set<std::uint32_t>& records() const { return records_; }
    [[nodiscard]] bool lockRecord(std::uint32_t record);
    void unlockRecord(std::uint32_t record);
    [[nodiscard]] bool lockFile();
    // Every record lock and the file lock.
    void unlockAll();
    // The header lock, held while a record is appended.
    [[nodiscard]] bool lockHeader();
    void unlockHeader();
    // Whether this opening is the only one of the table: it then holds the
    // opening lock for writing until shareOpening() gives it back.
    [[nodiscard]] bool takeSoleOpening();
    void shareOpening();

    // A record locked only for a change of its own, released once the change is stored.
    std::optional<std::uint32_t> automatic;
    // Operations in progress that read the index (DbServer::View), and what
    // this opening holds on the index's lock byte.
    int views = 0;
    File::Lock index = File::Lock::kNone;

private:
    File& table_;
    std::set<std::uint32_t> records_;
    bool fileLocked_ = false;
    bool headerLocked_ = false;
};

// Takes or releases (kNone) the lock byte of an index or memo file, waiting as above.
[[nodiscard]] bool lockSideFile(File& file, File::Lock kind);

}  // namespace zaro::dbf
