// DbServer: opening, closing, fields and record changes.
#include "dbf/db_server.h"
#include "dbf/table_file_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "dbf/open_servers.h"
#include "dbf/table.h"
#include "util/text.h"

namespace zaro::dbf {
namespace fs = std::filesystem;

namespace {

bool gExclusive = true;
std::string gDriver = "DBFCDX";
bool gHideDeleted = false;
std::size_t gPageCacheBytes = std::size_t{1} << 20;
// Records an exclusive opening holds before writing them out. Shared
// openings write each record at once: another program may read it.
constexpr std::size_t kRecordBufferBytes = std::size_t{256} << 10;

bool knownDriver(const std::string& d) { return d == "DBFCDX" || d == "DBFNTX" || d == "DBFMDX"; }

}  // namespace

bool defaultExclusive() { return gExclusive; }
void setDefaultExclusive(bool exclusive) { gExclusive = exclusive; }
const std::string& defaultDriver() { return gDriver; }
void setDefaultDriver(std::string driver) { gDriver = util::upper(driver); }
bool deletedHidden() { return gHideDeleted; }
void setDeletedHidden(bool hide) { gHideDeleted = hide; }
std::size_t indexPageCacheBytes() { return gPageCacheBytes; }
void setIndexPageCacheBytes(std::size_t bytes) { gPageCacheBytes = bytes; }

// The file beside `path` with extension `ext` in any letter case; the
// lower-case name when there is none.
fs::path siblingFile(const fs::path& path, std::string_view ext) {
    fs::path lower = path;
    lower.replace_extension(util::lower(ext));
    return findTableFile(lower);
}

DbServer::DbServer(const fs::path& file, ShareMode share, bool readOnly, std::string driver)
    : driver_(util::upper(driver.empty() ? defaultDriver() : driver)) {
    fs::path path = file;
    if (!path.has_extension()) path += ".dbf";
    if (!knownDriver(driver_)) {
        fail(GenCode::kUnsupported, "unknown driver " + driver_, "OPEN", 0, &path);
        return;
    }
    setNetErr(false);
    while (!open(path, share, readOnly)) {
        table_.reset();
        if (reportOpenFailure(error_, driver_) != OpenFailureAnswer::kRetry) return;
    }
    registerOpenServer(this);
}

// A destructor has no one to tell of a failure: callers that care close first.
DbServer::~DbServer() { static_cast<void>(close()); }

bool DbServer::fail(GenCode code, std::string description, std::string operation, std::uint32_t osCode,
                    const fs::path* file) {
    ++failures_;
    error_.genCode = code;
    error_.osCode = osCode;
    error_.description = std::move(description);
    error_.operation = std::move(operation);
    if (file) error_.fileName = file->string();
    else if (table_) error_.fileName = table_->path.string();
    return false;
}

bool DbServer::requireOpen(const char* operation) {
    if (table_) return true;
    return fail(GenCode::kNoTable, "no table open", operation);
}

bool DbServer::requireWritable(const char* operation) {
    if (!requireOpen(operation)) return false;
    if (table_->readOnly) return fail(GenCode::kReadOnly, "table opened read-only", operation);
    for (const Order& o : table_->orders)
        if (!o.maintainable)
            return fail(GenCode::kUnsupported,
                        "order " + o.name + " (" + o.keyExpression + ") cannot be kept up to date", operation, 0,
                        &table_->cdxPath);
    return true;
}

bool DbServer::open(const fs::path& path, ShareMode share, bool readOnly) {
    auto t = std::make_unique<Table>();
    t->path = path;
    t->readOnly = readOnly;
    if (!t->dbf.open(path, readOnly ? File::Mode::kRead : File::Mode::kReadWrite))
        return fail(GenCode::kOpen, std::strerror(t->dbf.lastErrno()), "OPEN",
                    static_cast<std::uint32_t>(t->dbf.lastErrno()), &path);
    bool exclusive = share == ShareMode::kExclusive || (share == ShareMode::kDefault && defaultExclusive());
    // A read-only opening cannot hold a write lock; it shares, and still
    // conflicts with every exclusive opening.
    File::Lock lock = exclusive && !readOnly ? File::Lock::kExclusive : File::Lock::kShared;
    t->exclusive = lock == File::Lock::kExclusive;
    t->dbf.setBuffered(t->exclusive);
    if (!t->exclusive) t->locks = std::make_unique<TableLocks>(t->dbf);
    // The opening's lock byte, apart from the bytes of record and file locks (docs/locking.md).
    if (!t->dbf.lockRange(kOpeningLock, 1, lock, 0)) {
        int e = t->dbf.lastErrno();
        if (e == EAGAIN || e == EACCES)
            return fail(GenCode::kOpen, "table in use by another opening (sharing violation)", "OPEN",
                        kOsSharingViolation, &path);
        return fail(GenCode::kOpen, std::strerror(e), "OPEN", static_cast<std::uint32_t>(e), &path);
    }

    const std::uint64_t size = t->dbf.size();
    std::uint8_t prefix[kDbfPrefixSize] = {};
    if (size >= kDbfPrefixSize && !t->dbf.readAt(0, prefix, sizeof prefix))
        return fail(GenCode::kRead, std::strerror(t->dbf.lastErrno()), "OPEN", 0, &path);
    FormatResult r = parseDbfPrefix(std::span(prefix, size >= kDbfPrefixSize ? sizeof prefix : 0), size, t->header);
    if (r.ok()) {
        std::vector<std::uint8_t> header(t->header.headerLength);
        if (!t->dbf.readAt(0, header.data(), header.size())) return fail(GenCode::kRead, "header read failed", "OPEN", 0, &path);
        r = parseDbfFields(header, t->header);
    }
    if (r.ok()) {
        std::uint64_t available = (size - t->header.headerLength) / t->header.recordLength;
        if (t->header.recordCount > available)
            r = FormatResult::damaged("record count " + std::to_string(t->header.recordCount) + " exceeds the " +
                                      std::to_string(available) + " records in the file");
    }
    if (!r.ok())
        return fail(r.status == FormatStatus::kUnsupported ? GenCode::kUnsupported : GenCode::kCorruption, r.reason,
                    "OPEN", 0, &path);

    for (std::size_t i = 0; i < t->header.fields.size(); ++i) {
        const DbfField& f = t->header.fields[i];
        if (f.isSystem() || f.type == '0') continue;
        t->visible.push_back(static_cast<int>(i));
        t->byName.emplace(f.name, static_cast<int>(i));
    }
    for (const DbfField& f : t->header.fields) t->symbols.emplace_back(f.name);
    t->blank = blankRecord(t->header);
    t->record = t->blank;
    t->storedCount = t->header.recordCount;
    t->pending.setLimit(t->exclusive ? kRecordBufferBytes : 0);
    table_ = std::move(t);
    {
        View view(*this, "OPEN");
        if (!view || !openMemo() || !loadIndex()) return false;
    }
    // Orders a shared opening rebuilt from the table are written while no other opening reads them.
    if (shared() && table_->cdxDirty && !writeWholeIndex()) return false;
    if (!goTop()) return false;
    error_ = {};
    return true;
}

bool DbServer::openMemo() {
    Table& t = *table_;
    bool hasMemo = std::any_of(t.header.fields.begin(), t.header.fields.end(),
                               [](const DbfField& f) { return f.isMemo(); });
    if (!hasMemo) return true;
    MemoKind kind = memoKindOf(t.header.version);
    if (kind == MemoKind::kNone) kind = driver_ == "DBFCDX" ? MemoKind::kFpt : MemoKind::kDbt3;
    t.memoPath = siblingFile(t.path, kind == MemoKind::kFpt ? ".fpt" : ".dbt");
    std::error_code ec;
    if (!fs::exists(t.memoPath, ec)) {
        t.memoMissing = true;  // fields still read; memo fields report the missing file
        return true;
    }
    FormatResult r;
    int os = 0;
    t.memo = MemoFile::open(t.memoPath, kind, t.readOnly, r, os);
    if (!t.memo) {
        return fail(os ? GenCode::kOpen : GenCode::kCorruption, os ? std::strerror(os) : r.reason, "OPEN",
                    static_cast<std::uint32_t>(os), &t.memoPath);
    }
    t.memo->setBuffered(t.exclusive);
    return true;
}

bool DbServer::createTable(const fs::path& file, const Structure& structure, std::string driver, DbError* error) {
    fs::path path = file;
    if (!path.has_extension()) path += ".dbf";
    driver = util::upper(driver.empty() ? defaultDriver() : driver);
    auto report = [&](GenCode code, std::string why, std::uint32_t os, const fs::path& p) {
        if (error) *error = DbError{code, os, p.string(), std::move(why), "CREATE"};
        return false;
    };
    if (!knownDriver(driver)) return report(GenCode::kUnsupported, "unknown driver " + driver, 0, path);
    DbfHeader h;
    for (const FieldDescriptor& d : structure) h.fields.push_back({d.name, d.type, d.length, d.decimals, 0, 0});
    FormatResult r = layoutFields(h.fields, h.recordLength);
    if (!r.ok()) return report(GenCode::kArgument, r.reason, 0, path);
    bool hasMemo = std::any_of(h.fields.begin(), h.fields.end(), [](const DbfField& f) { return f.isMemo(); });
    if (!hasMemo) h.version = 0x03;
    else if (driver == "DBFCDX") h.version = 0xF5;
    else if (driver == "DBFNTX") h.version = 0x83;
    else h.version = 0x8B;
    h.codePage = 0x03;
    h.tableFlags = hasMemo && h.version == 0xF5 ? 0x02 : 0x00;
    std::vector<std::uint8_t> bytes = buildDbfHeader(h);
    bytes.push_back(kEndOfFile);
    // A table that another opening holds is not replaced under it.
    File f;
    if (!f.open(path, File::Mode::kCreateKeep))
        return report(GenCode::kCreate, std::strerror(f.lastErrno()), static_cast<std::uint32_t>(f.lastErrno()), path);
    if (!f.lock(File::Lock::kExclusive))
        return report(GenCode::kCreate, "table in use by another opening (sharing violation)", kOsSharingViolation, path);
    if (!f.truncate(0) || !f.writeAt(0, bytes.data(), bytes.size()) || !f.sync())
        return report(GenCode::kCreate, std::strerror(f.lastErrno()), static_cast<std::uint32_t>(f.lastErrno()), path);
    std::error_code ec;
    fs::path cdx = siblingFile(path, ".cdx");
    // The orders of a replaced table would lie.
    if (fs::exists(cdx, ec) && !fs::remove(cdx, ec) && ec)
        return report(GenCode::kCreate, ec.message(), static_cast<std::uint32_t>(ec.value()), cdx);
    if (hasMemo) {
        MemoKind kind = memoKindOf(h.version);
        fs::path memoPath = siblingFile(path, kind == MemoKind::kFpt ? ".fpt" : ".dbt");
        int os = 0;
        if (!MemoFile::create(memoPath, kind, os))
            return report(GenCode::kCreate, std::strerror(os), static_cast<std::uint32_t>(os), memoPath);
    }
    if (int e = syncFolder(path.parent_path()))
        return report(GenCode::kCreate, std::strerror(e), static_cast<std::uint32_t>(e), path);
    return true;
}

bool DbServer::isOpen() const { return table_ != nullptr; }

bool DbServer::failWrite(File& file, const char* operation) {
    const int e = file.lastErrno() ? file.lastErrno() : EIO;
    const fs::path path = file.path();
    return fail(GenCode::kWrite, std::strerror(e), operation, static_cast<std::uint32_t>(e), &path);
}

bool DbServer::flush() {
    if (!requireOpen("COMMIT")) return false;
    Table& t = *table_;
    if (!writeRecord() || !writeRecords("COMMIT", false)) return false;
    if (t.changed) {
        std::vector<std::uint8_t> prefix = buildDbfPrefix(t.header);
        // Only the date and the count: the rest of the prefix stays as found.
        // A shared opening writes the date alone: appends keep the count,
        // other programs' perhaps past what this opening has read.
        t.unsynced = true;
        if (!t.dbf.writeAt(1, prefix.data() + 1, t.exclusive ? 7 : 3)) return failWrite(t.dbf, "COMMIT");
        if (t.exclusive) t.storedCount = t.header.recordCount;
        t.changed = false;
    }
    // The memo texts first: a record stored on the disk must find its memo there.
    // A shared opening writes the header's next free block under the memo's
    // lock, as read again then, so that it never goes back past another's memos.
    if (t.memo) {
        if (!lockMemo("COMMIT")) return false;
        const bool stored = t.memo->flush();
        unlockMemo();
        if (!stored)
            return fail(GenCode::kWrite, std::strerror(t.memo->lastErrno()), "COMMIT", static_cast<std::uint32_t>(t.memo->lastErrno()), &t.memoPath);
    }
    if (t.unsynced) {
        if (!t.dbf.sync()) return failWrite(t.dbf, "COMMIT");
        t.unsynced = false;
    }
    if (!storeIndex()) return false;
    return true;
}

bool DbServer::close() {
    if (!table_) return true;
    bool ok = flush();
    table_.reset();
    unregisterOpenServer(this);
    return ok;
}

bool DbServer::loadRecord(std::uint32_t n) {
    Table& t = *table_;
    if (!writeRecord()) return false;
    t.keyValid = false;
    t.curPosOrder = -1;
    if (n == 0 || n > t.header.recordCount) {
        t.record = t.blank;
        t.recordLoaded = true;
        t.recNo = t.header.recordCount + 1;
        t.eof = true;
        return true;
    }
    t.recNo = n;
    t.eof = false;
    t.recordLoaded = false;
    return true;
}

bool DbServer::readStored(std::uint32_t n, std::string& out) {
    Table& t = *table_;
    if (const std::string* p = t.pending.find(n)) {
        out = *p;
        return true;
    }
    out.resize(t.header.recordLength);
    return t.dbf.readAt(t.recordOffset(n), out.data(), out.size());
}

bool DbServer::readRecord(const char* operation) {
    Table& t = *table_;
    if (t.recordLoaded || t.eof) return true;
    if (!readStored(t.recNo, t.record)) {
        t.record = t.blank;
        return fail(GenCode::kRead, "record " + std::to_string(t.recNo) + " cannot be read", operation);
    }
    t.recordLoaded = true;
    return true;
}

bool DbServer::writeRecords(const char* operation, bool count) {
    Table& t = *table_;
    if (!t.pending.empty()) {
        t.unsynced = true;
        if (!t.pending.writeTo(t.dbf, t.header.headerLength, t.header.recordLength, t.header.recordCount))
            return failWrite(t.dbf, operation);
    }
    // A shared opening writes the count only as it appends, under the header's
    // lock: other programs may have appended past what it has read.
    if (count && t.exclusive && t.storedCount != t.header.recordCount) return writeCount(operation);
    return true;
}

bool DbServer::writeCount(const char* operation) {
    Table& t = *table_;
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(t.header.recordCount >> (8 * i));
    t.unsynced = true;
    if (!t.dbf.writeAt(4, bytes, 4)) return failWrite(t.dbf, operation);
    t.storedCount = t.header.recordCount;
    return true;
}

// A record that cannot be stored stays pending, to be tried again.
bool DbServer::writeRecord() {
    Table& t = *table_;
    if (!t.recordDirty && !t.keysPending) {
        releaseStoredLock();
        return true;
    }
    if (t.recNo < 1 || t.recNo > t.header.recordCount) {
        t.recordDirty = t.keysPending = false;
        return true;
    }
    // Index pages may reach the file before the record does: a crash then
    // finds the counter odd and rebuilds the orders from the table.
    if (t.recordDirty) {
        if (!lockForChange("WRITE")) return false;
        t.pending.put(t.recNo, t.record);
        t.recordDirty = false;
        t.changed = true;
        // A shared opening buffers nothing: the record is stored while its lock is held.
        if (t.pending.full() && !writeRecords("WRITE")) return false;
    }
    if (!storeKeys()) return false;
    releaseStoredLock();
    return true;
}

int DbServer::fieldIndex(const util::Value& field, const char* operation) {
    if (!requireOpen(operation)) return -1;
    Table& t = *table_;
    if (field.isNumber()) {
        std::int64_t n = field.integer();
        if (n >= 1 && n <= static_cast<std::int64_t>(t.visible.size())) return t.visible[static_cast<std::size_t>(n - 1)];
        fail(GenCode::kArgument, "no field number " + std::to_string(n), operation);
        return -1;
    }
    std::string name = field.isSymbol() ? field.symbol().name() : util::upper(util::trim(field.text()));
    auto it = t.byName.find(name);
    if (it != t.byName.end()) return it->second;
    fail(GenCode::kArgument, "no field " + name, operation);
    return -1;
}

util::Value DbServer::readField(int index, std::string_view record, const char* operation) {
    Table& t = *table_;
    const DbfField& f = t.field(index);
    std::string_view bytes = record.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length));
    util::Value v = decodeField(f, t.header.version, bytes);
    if (!f.isMemo()) return v;
    std::uint32_t block = static_cast<std::uint32_t>(v.integer());
    if (block == 0) return util::Value(std::string());
    if (t.memoMissing || !t.memo) {
        fail(GenCode::kOpen, "memo file missing", operation, ENOENT, &t.memoPath);
        return {};
    }
    std::string text;
    if (shared()) static_cast<void>(t.memo->reload());  // the memo may be another program's, past the end last read
    FormatResult r = t.memo->read(block, text);
    if (!r.ok()) {
        fail(GenCode::kCorruption, r.reason + " (record " + std::to_string(t.recNo) + ", field " + f.name + ")",
             operation, 0, &t.memoPath);
        return {};
    }
    return util::Value(std::move(text));
}

util::Value DbServer::fieldGet(const util::Value& field) {
    int index = fieldIndex(field, "FIELDGET");
    if (index < 0 || !readRecord("FIELDGET")) return {};
    return readField(index, table_->record, "FIELDGET");
}

util::Value DbServer::fieldPut(const util::Value& field, const util::Value& value) {
    int index = fieldIndex(field, "FIELDPUT");
    if (index < 0 || !requireWritable("FIELDPUT")) return {};
    Table& t = *table_;
    if (t.eof) {
        fail(GenCode::kArgument, "no current record", "FIELDPUT");
        return {};
    }
    if (!readRecord("FIELDPUT") || !lockForChange("FIELDPUT")) return {};
    const DbfField& f = t.field(index);
    std::string before = t.record;
    char* out = t.record.data() + f.offset;
    if (f.isMemo()) {
        if (!value.isText()) {
            fail(GenCode::kDataType, "field " + f.name + " takes text", "FIELDPUT");
            return {};
        }
        if (t.memoMissing || !t.memo) {
            fail(GenCode::kOpen, "memo file missing", "FIELDPUT", ENOENT, &t.memoPath);
            return {};
        }
        std::uint32_t block = 0;
        if (!lockMemo("FIELDPUT")) {
            t.record = before;
            return {};
        }
        const bool written = t.memo->write(value.text(), block);
        unlockMemo();
        if (!written) {
            t.record = before;
            fail(GenCode::kWrite, std::strerror(t.memo->lastErrno()), "FIELDPUT", static_cast<std::uint32_t>(t.memo->lastErrno()), &t.memoPath);
            return {};
        }
        encodeMemoBlock(f, t.header.version, block, out);
    } else {
        EncodeStatus s = encodeField(f, value, out);
        if (s != EncodeStatus::kOk) {
            t.record = before;
            fail(s == EncodeStatus::kWrongType  ? GenCode::kDataType
                 : s == EncodeStatus::kTooWide ? GenCode::kDataWidth
                                               : GenCode::kCorruption,
                 std::string("value of type ") + value.typeLetter() + " does not suit field " + f.name + " (" + f.type +
                     " " + std::to_string(f.length) + ")",
                 "FIELDPUT");
            return {};
        }
    }
    if (!keysComputable(index)) {
        t.record = before;  // a value whose key cannot be computed is not stored
        return {};
    }
    if (!t.keysPending) {
        t.keyedRecord = std::move(before);
        t.keysPending = true;
    }
    t.recordDirty = true;
    // A memo's stored value is the text just written: not read back from the file.
    if (f.isMemo()) return value;
    return readField(index, t.record, "FIELDPUT");
}

int DbServer::fCount() const { return table_ ? static_cast<int>(table_->visible.size()) : 0; }

Structure DbServer::dbStruct() const {
    Structure s;
    if (!table_) return s;
    for (int i : table_->visible) {
        const DbfField& f = table_->field(i);
        s.push_back({f.name, f.type, f.length, f.decimals});
    }
    return s;
}

int DbServer::fieldPos(std::string_view name) const {
    if (!table_) return 0;
    auto it = table_->byName.find(util::upper(util::trim(name)));
    if (it == table_->byName.end()) return 0;
    auto pos = std::find(table_->visible.begin(), table_->visible.end(), it->second);
    return static_cast<int>(pos - table_->visible.begin()) + 1;
}

bool DbServer::append() {
    if (!requireWritable("APPEND")) return false;
    Table& t = *table_;
    // A shared opening appends under the header's lock, after the count as stored.
    if (!beginAppend()) return false;
    struct AppendEnd {
        DbServer& server;
        ~AppendEnd() { server.endAppend(); }
    } appendEnd{*this};
    if (t.header.recordCount >= 0x7FFFFFFFu) return fail(GenCode::kLimit, "table full", "APPEND");
    const std::uint32_t n = t.header.recordCount + 1;
    // The blank record's keys are checked now: one that cannot be computed stops the append.
    std::string key;
    bool included = false;
    for (Order& o : t.orders)
        if (!recordKey(o, t.blank, key, included)) return false;
    if (!writeRecord()) return false;
    // The record joins the buffer; the file's count follows when it is written out.
    t.pending.put(n, t.blank);
    t.header.recordCount = n;
    t.changed = true;
    t.record = t.blank;
    t.recordLoaded = true;
    t.recNo = n;
    t.eof = t.bof = false;
    t.found = false;
    t.keyValid = false;
    t.curPosOrder = -1;
    // Its keys enter the orders when the record is stored, with the fields written by then.
    t.keysPending = !t.orders.empty();
    t.keyedNew = true;
    if (shared()) {
        // The record and then the count reach the file before the header's lock
        // goes, and other programs read the index at once: the keys enter now.
        if (!writeRecords("APPEND", false) || !writeCount("APPEND")) return false;
        if (t.orders.empty() || !updateKeys(nullptr, kEveryField)) return t.orders.empty();
        t.keysPending = t.keyedNew = false;
        return true;
    }
    // The counter is odd from now on, so that a crash before the keys enter rebuilds the orders.
    if (!t.orders.empty() && !indexChanged()) return false;
    return !t.pending.full() || writeRecords("APPEND");
}

bool DbServer::deleteRecord() { return setDeletedFlag('*', "DELETE"); }

bool DbServer::recall() { return setDeletedFlag(' ', "RECALL"); }

// Marks the current record deleted ('*') or not (' '), keeping the orders in
// step; a key that cannot be updated leaves the record as it was.
bool DbServer::setDeletedFlag(char flag, const char* operation) {
    if (!requireWritable(operation)) return false;
    Table& t = *table_;
    if (t.eof) return fail(GenCode::kArgument, "no current record", operation);
    if (!readRecord(operation) || !lockForChange(operation)) return false;
    std::string before = t.record;
    t.record[0] = flag;
    if (!keysComputable(kDeletionMark)) {
        t.record = before;
        return false;
    }
    if (!t.keysPending) {
        t.keyedRecord = std::move(before);
        t.keysPending = true;
    }
    t.recordDirty = true;
    return true;
}

bool DbServer::deleted() const {
    if (!table_ || table_->eof) return false;
    // Reading the record changes no state a caller sees but the error report.
    if (!const_cast<DbServer*>(this)->readRecord("DELETED")) return false;
    return table_->record[0] == '*';
}

bool DbServer::zap() {
    if (!requireWritable("ZAP") || !requireExclusive("ZAP")) return false;
    Table& t = *table_;
    t.recordDirty = t.keysPending = false;
    t.pending.clear();
    t.unsynced = true;
    // The count first: a table cut short under a count that still runs past its end would be damaged.
    std::uint8_t count[4] = {0, 0, 0, 0};
    if (!t.dbf.writeAt(4, count, 4)) return failWrite(t.dbf, "ZAP");
    t.header.recordCount = 0;
    t.storedCount = 0;
    t.changed = true;
    std::uint8_t end = kEndOfFile;
    if (!t.dbf.truncate(t.header.headerLength) || !t.dbf.writeAt(t.header.headerLength, &end, 1))
        return failWrite(t.dbf, "ZAP");
    if (t.memo && !t.memo->clear())
        return fail(GenCode::kWrite, std::strerror(t.memo->lastErrno()), "ZAP", static_cast<std::uint32_t>(t.memo->lastErrno()), &t.memoPath);
    for (Order& o : t.orders) o.keys.clear();
    t.cdxDirty = !t.orders.empty();
    if (!t.orders.empty() && !indexChanged()) return false;
    return goTop();
}

std::int64_t DbServer::recNo() const { return table_ ? table_->recNo : 0; }
bool DbServer::bof() const { return !table_ || table_->bof; }
bool DbServer::eof() const { return !table_ || table_->eof; }
std::int64_t DbServer::recCount() const { return table_ ? table_->header.recordCount : 0; }
std::int64_t DbServer::lastRec() const { return recCount(); }
bool DbServer::found() const { return table_ && table_->found; }

std::string DbServer::alias() const {
    if (!table_) return {};
    return util::upper(table_->path.stem().string());
}

fs::path DbServer::fileSpec(std::string_view extension) const {
    if (!table_) return {};
    if (extension.empty()) return table_->path;
    fs::path p = table_->path;
    p.replace_extension(fs::path(std::string(extension)));
    return p;
}

bool DbServer::isAnsi() const {
    if (!table_) return false;
    switch (table_->header.codePage) {
    case 0x01: case 0x02: case 0x64: case 0x65: case 0x66: case 0x67: case 0x68: case 0x69:
    case 0x6A: case 0x6B: case 0x26: case 0x37: case 0x40: case 0x4D: case 0x4E: case 0x4F:
        return false;  // DOS (OEM) code pages
    default:
        return true;
    }
}

}  // namespace zaro::dbf
