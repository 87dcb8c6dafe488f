// DbServer: locks, and what a shared opening reads again of the files that
// other programs change beside it (docs/locking.md).
#include "dbf/db_server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dbf/byte_order.h"
#include "dbf/locks.h"
#include "dbf/table.h"
#include "util/text.h"

namespace zaro::dbf {
namespace fs = std::filesystem;

char guessFill(const Table& t, const std::string& expression, int keyLength);

namespace {

// Gives back what a key change took on the index's lock byte: the read lock
// an operation in progress holds, else nothing. Going from the write lock
// to the read lock cannot conflict with anyone.
void restoreIndexLock(Table& t) {
    TableLocks& l = *t.locks;
    const File::Lock wanted = l.views > 0 ? File::Lock::kShared : File::Lock::kNone;
    if (l.index == wanted) return;
    l.index = lockSideFile(t.cdxFile, wanted) ? wanted : File::Lock::kNone;
    if (l.index != wanted) static_cast<void>(lockSideFile(t.cdxFile, File::Lock::kNone));
}

}  // namespace

bool DbServer::shared() const { return table_ && !table_->exclusive; }

DbServer::View::View(DbServer& server, const char* operation) {
    if (!server.table_ || server.table_->exclusive) return;
    server_ = &server;
    if (server.table_->locks->views++ > 0) return;
    // The index first: a key enters only after its record is counted, so the
    // count read under the index's lock covers every key there.
    ok_ = server.refreshIndex(operation) && server.refreshCount(operation);
}

DbServer::View::~View() {
    if (!server_ || !server_->table_) return;
    Table& t = *server_->table_;
    if (--t.locks->views > 0) return;
    if (t.locks->index == File::Lock::kShared) restoreIndexLock(t);
}

bool DbServer::lockViolation(const char* operation, File& file) {
    const int e = file.lastErrno();
    if (e != EAGAIN) return fail(GenCode::kOpen, std::strerror(e), operation, static_cast<std::uint32_t>(e), &file.path());
    return fail(GenCode::kOpen, "locked by another opening (lock violation)", operation, kOsLockViolation, &file.path());
}

bool DbServer::refreshCount(const char* operation) {
    Table& t = *table_;
    std::uint8_t b[4];
    if (!t.dbf.readAt(4, b, sizeof b)) return fail(GenCode::kRead, "table header cannot be read", operation);
    const std::uint32_t count = le32(b);
    if (count == t.header.recordCount) return true;
    const std::uint64_t size = t.dbf.size();
    const std::uint64_t available =
        size > t.header.headerLength ? (size - t.header.headerLength) / t.header.recordLength : 0;
    if (count > available)
        return fail(GenCode::kCorruption,
                    "record count " + std::to_string(count) + " exceeds the " + std::to_string(available) +
                        " records in the file",
                    operation);
    t.header.recordCount = count;
    return true;
}

bool DbServer::readIndexCounter(std::uint32_t& counter, const char* operation) {
    Table& t = *table_;
    std::uint8_t b[4];
    if (!t.cdxFile.readAt(kCdxCounterOffset, b, sizeof b))
        return fail(GenCode::kRead, "index header cannot be read", operation, 0, &t.cdxPath);
    counter = be32(b);
    return true;
}

bool DbServer::refreshIndex(const char* operation) {
    Table& t = *table_;
    if (!t.cdxPages || !t.cdxFile.isOpen()) return true;
    // Orders an opening rebuilt in memory from the table are its own to keep.
    if (std::any_of(t.orders.begin(), t.orders.end(), [](const Order& o) { return o.keys.inMemory(); })) return true;
    TableLocks& l = *t.locks;
    if (l.index == File::Lock::kNone) {
        if (!lockSideFile(t.cdxFile, File::Lock::kShared)) return lockViolation(operation, t.cdxFile);
        l.index = File::Lock::kShared;
    }
    std::uint32_t counter = 0;
    if (!readIndexCounter(counter, operation)) return false;
    if (counter == t.cdxCounter) return true;
    // Writers keep the counter odd only while they hold the index's lock.
    if (counter & 1)
        return fail(GenCode::kCorruption, "index left half changed by a program that ended; an exclusive opening rebuilds it",
                    operation, 0, &t.cdxPath);
    return reloadIndexPages(operation);
}

bool DbServer::reloadIndexPages(const char* operation) {
    Table& t = *table_;
    if (!t.cdxPages->reset()) return fail(GenCode::kRead, "index header cannot be read", operation, 0, &t.cdxPath);
    CdxReader reader(t.cdxFile);
    FormatResult r = reader.open();
    if (!r.ok()) return fail(GenCode::kCorruption, r.reason, operation, 0, &t.cdxPath);
    const std::vector<CdxTagInfo>& tags = reader.tags();
    for (Order& o : t.orders) {
        auto tag = std::find_if(tags.begin(), tags.end(), [&](const CdxTagInfo& x) { return util::upper(x.name) == o.name; });
        if (tag == tags.end() || tag->keyLength != o.keyLength)
            return fail(GenCode::kCorruption, "tag " + o.name + " changed by another program", operation, 0, &t.cdxPath);
        const char fill = o.maintainable ? o.fill() : guessFill(t, o.keyExpression, o.keyLength);
        o.keys.readPages(std::make_unique<CdxTag>(*t.cdxPages, tag->headerOffset, tag->root, tag->keyLength, fill));
    }
    t.cdxCounter = reader.updateCounter();
    t.curPosOrder = -1;
    return refreshCount(operation);  // covers the keys just seen
}

bool DbServer::rereadRecord(const char* operation) {
    Table& t = *table_;
    std::string stored(t.header.recordLength, ' ');
    if (!t.dbf.readAt(t.recordOffset(t.recNo), stored.data(), stored.size()))
        return fail(GenCode::kRead, "record " + std::to_string(t.recNo) + " cannot be read", operation);
    t.recordLoaded = true;
    if (stored != t.record) {
        t.record = std::move(stored);
        t.keyValid = false;
        t.curPosOrder = -1;
    }
    return true;
}

bool DbServer::recordInFlux(std::uint32_t record) {
    Table& t = *table_;
    return !t.exclusive && !t.locks->holdsRecord(record) && t.dbf.lockedElsewhere(recordLockOffset(record), 1);
}

bool DbServer::lockForChange(const char* operation) {
    Table& t = *table_;
    if (t.exclusive) return true;
    TableLocks& l = *t.locks;
    if (l.holdsRecord(t.recNo)) return true;
    if (!l.lockRecord(t.recNo)) return lockViolation(operation, t.dbf);
    l.automatic = t.recNo;
    // Another program may have changed the record since it was read: the change starts from it as stored.
    if (t.recordDirty || t.keysPending || rereadRecord(operation)) return true;
    l.unlockRecord(t.recNo);
    return false;
}

void DbServer::releaseStoredLock() {
    Table& t = *table_;
    if (t.exclusive || !t.locks->automatic || t.recordDirty || t.keysPending) return;
    t.locks->unlockRecord(*t.locks->automatic);
}

bool DbServer::beginKeyChanges() {
    Table& t = *table_;
    if (t.exclusive || !t.cdxPages) return indexChanged();
    TableLocks& l = *t.locks;
    // The read lock goes before the write lock is waited for: two openings
    // each holding one and waiting to write would wait for each other.
    if (l.index == File::Lock::kShared) {
        static_cast<void>(lockSideFile(t.cdxFile, File::Lock::kNone));
        l.index = File::Lock::kNone;
    }
    if (!lockSideFile(t.cdxFile, File::Lock::kExclusive)) {
        restoreIndexLock(t);
        return lockViolation("INDEX", t.cdxFile);
    }
    l.index = File::Lock::kExclusive;
    std::uint32_t counter = 0;
    bool ok = readIndexCounter(counter, "INDEX");
    if (ok && (counter & 1) && counter != t.cdxCounter)
        ok = fail(GenCode::kCorruption, "index left half changed by a program that ended; an exclusive opening rebuilds it",
                  "INDEX", 0, &t.cdxPath);
    if (ok && counter != t.cdxCounter) ok = reloadIndexPages("INDEX");
    if (ok) {
        std::uint8_t odd[4];
        putBe32(odd, t.cdxCounter | 1);
        ok = t.cdxFile.writeAt(kCdxCounterOffset, odd, sizeof odd) || failWrite(t.cdxFile, "INDEX");
    }
    if (!ok) {
        restoreIndexLock(t);
        return false;
    }
    t.cdxMarked = true;
    return true;
}

bool DbServer::endKeyChanges(bool ok) {
    Table& t = *table_;
    if (t.exclusive || !t.cdxPages) return ok;
    // After a failed change the counter stays odd: its pages may be half
    // changed, and every opening reports the index damaged until an
    // exclusive one rebuilds it.
    bool stored = true;
    if (ok) {
        const std::uint32_t even = (t.cdxCounter | 1) + 1;
        std::uint8_t b[4];
        putBe32(b, even);
        stored = t.cdxPages->flush() && t.cdxFile.writeAt(kCdxCounterOffset, b, sizeof b);
        if (stored) {
            t.cdxCounter = even;
            t.cdxMarked = false;
        }
    }
    restoreIndexLock(t);
    if (!stored) return failWrite(t.cdxFile, "INDEX");
    return ok;
}

bool DbServer::beginAppend() {
    Table& t = *table_;
    if (t.exclusive) return true;
    if (!writeRecord()) return false;
    TableLocks& l = *t.locks;
    if (!l.lockHeader()) return lockViolation("APPEND", t.dbf);
    // The count as stored: other programs may have appended since it was read.
    if (!refreshCount("APPEND")) {
        l.unlockHeader();
        return false;
    }
    // The new record is locked before the count that shows it is written.
    const std::uint32_t n = t.header.recordCount + 1;
    if (n > kMaxLockableRecord) {
        l.unlockHeader();
        return fail(GenCode::kLimit, "table full", "APPEND");
    }
    if (!l.holdsRecord(n)) {
        if (!l.lockRecord(n)) {
            l.unlockHeader();
            return lockViolation("APPEND", t.dbf);
        }
        l.automatic = n;
    }
    return true;
}

void DbServer::endAppend() {
    Table& t = *table_;
    if (t.exclusive) return;
    TableLocks& l = *t.locks;
    // A record that was not added gives its lock back.
    if (l.automatic && *l.automatic > t.header.recordCount) l.unlockRecord(*l.automatic);
    l.unlockHeader();
}

bool DbServer::lockMemo(const char* operation) {
    Table& t = *table_;
    if (t.exclusive || t.readOnly || !t.memo) return true;  // a read-only opening writes no memo
    if (!lockSideFile(t.memo->file(), File::Lock::kExclusive)) return lockViolation(operation, t.memo->file());
    // The next free block as other programs left it.
    FormatResult r = t.memo->reload();
    if (r.ok()) return true;
    unlockMemo();
    return fail(GenCode::kCorruption, r.reason, operation, 0, &t.memoPath);
}

void DbServer::unlockMemo() {
    Table& t = *table_;
    if (!t.exclusive && !t.readOnly && t.memo) static_cast<void>(lockSideFile(t.memo->file(), File::Lock::kNone));
}

bool DbServer::requireExclusive(const char* operation) {
    if (table_->exclusive) return true;
    return fail(GenCode::kShared, "the table must be opened exclusively", operation);
}

bool DbServer::writeWholeIndex() {
    Table& t = *table_;
    if (t.exclusive) return writeIndex();
    // A file renamed over the index would leave other openings reading the old one.
    if (!t.locks->takeSoleOpening())
        return fail(GenCode::kShared, "the index must be written whole, which needs the table opened by no one else",
                    "COMMIT", 0, &t.cdxPath);
    const bool ok = writeIndex();
    t.locks->shareOpening();
    // The new file came with no lock of this opening's.
    t.locks->index = File::Lock::kNone;
    if (t.locks->views > 0) restoreIndexLock(t);
    return ok;
}

bool DbServer::rLock(std::int64_t recordNumber) {
    if (!requireOpen("RLOCK")) return false;
    Table& t = *table_;
    if (t.exclusive) return true;
    if (t.readOnly) return fail(GenCode::kReadOnly, "table opened read-only", "RLOCK");
    if (recordNumber == 0) {
        if (t.eof) return fail(GenCode::kArgument, "no current record", "RLOCK");
        recordNumber = t.recNo;
    }
    if (recordNumber > static_cast<std::int64_t>(t.header.recordCount) && !refreshCount("RLOCK")) return false;
    if (recordNumber < 1 || recordNumber > static_cast<std::int64_t>(t.header.recordCount))
        return fail(GenCode::kArgument, "no record " + std::to_string(recordNumber), "RLOCK");
    const auto record = static_cast<std::uint32_t>(recordNumber);
    TableLocks& l = *t.locks;
    if (l.automatic == record) {
        l.automatic.reset();  // held from now on until unlock
        return true;
    }
    if (l.holdsRecord(record)) return true;
    if (!l.lockRecord(record)) return lockViolation("RLOCK", t.dbf);
    if (record == t.recNo && !t.eof && !t.recordDirty && !t.keysPending) return rereadRecord("RLOCK");
    return true;
}

bool DbServer::fLock() {
    if (!requireOpen("FLOCK")) return false;
    Table& t = *table_;
    if (t.exclusive) return true;
    if (t.readOnly) return fail(GenCode::kReadOnly, "table opened read-only", "FLOCK");
    if (!t.locks->lockFile()) return lockViolation("FLOCK", t.dbf);
    if (!t.eof && !t.recordDirty && !t.keysPending) return rereadRecord("FLOCK");
    return true;
}

bool DbServer::unlock(std::int64_t recordNumber) {
    if (!requireOpen("UNLOCK")) return false;
    Table& t = *table_;
    if (!writeRecord()) return false;
    if (t.exclusive) return true;
    if (recordNumber == 0) t.locks->unlockAll();
    else if (recordNumber > 0 && recordNumber <= static_cast<std::int64_t>(kMaxLockableRecord))
        t.locks->unlockRecord(static_cast<std::uint32_t>(recordNumber));
    return true;
}

std::vector<std::int64_t> DbServer::lockList() const {
    std::vector<std::int64_t> list;
    if (!table_ || table_->exclusive) return list;
    for (std::uint32_t r : table_->locks->records())
        if (table_->locks->automatic != r) list.push_back(r);
    return list;
}

}  // namespace zaro::dbf
