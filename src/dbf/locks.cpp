// Byte-range locks of shared openings.
#include "dbf/locks.h"

#include "dbf/db_server.h"

namespace zaro::dbf {
namespace {

int gLockWait = 1000;

}  // namespace

int lockWaitMilliseconds() { return gLockWait; }
void setLockWaitMilliseconds(int milliseconds) { gLockWait = milliseconds > 0 ? milliseconds : 0; }

bool TableLocks::lockRecord(std::uint32_t record) {
    if (holdsRecord(record)) return true;
    if (!table_.lockRange(recordLockOffset(record), 1, File::Lock::kExclusive, lockWaitMilliseconds())) return false;
    records_.insert(record);
    return true;
}

void TableLocks::unlockRecord(std::uint32_t record) {
    if (records_.erase(record) == 0) return;
    if (automatic == record) automatic.reset();
    // Under the file lock the byte stays locked: releasing it would cut a hole in that lock.
    if (!fileLocked_) static_cast<void>(table_.lockRange(recordLockOffset(record), 1, File::Lock::kNone, 0));
}

bool TableLocks::lockFile() {
    if (fileLocked_) return true;
    if (!table_.lockRange(0, kFileLockLength, File::Lock::kExclusive, lockWaitMilliseconds())) return false;
    fileLocked_ = true;
    return true;
}

void TableLocks::unlockAll() {
    // Releasing the whole range releases every record's byte and the header's with it.
    if (fileLocked_ || !records_.empty() || headerLocked_)
        static_cast<void>(table_.lockRange(0, kFileLockLength, File::Lock::kNone, 0));
    records_.clear();
    automatic.reset();
    fileLocked_ = false;
    headerLocked_ = false;
}

bool TableLocks::lockHeader() {
    if (fileLocked_) return true;
    if (!table_.lockRange(kLockTop, 1, File::Lock::kExclusive, lockWaitMilliseconds())) return false;
    headerLocked_ = true;
    return true;
}

void TableLocks::unlockHeader() {
    if (!headerLocked_) return;
    headerLocked_ = false;
    if (!fileLocked_) static_cast<void>(table_.lockRange(kLockTop, 1, File::Lock::kNone, 0));
}

bool TableLocks::takeSoleOpening() { return table_.lockRange(kOpeningLock, 1, File::Lock::kExclusive, 0); }

// Turning the write lock back into a read lock cannot conflict with anyone.
void TableLocks::shareOpening() { static_cast<void>(table_.lockRange(kOpeningLock, 1, File::Lock::kShared, 0)); }

bool lockSideFile(File& file, File::Lock kind) {
    return file.lockRange(kLockTop, 1, kind, kind == File::Lock::kNone ? 0 : lockWaitMilliseconds());
}

}  // namespace zaro::dbf
