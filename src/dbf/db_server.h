// DbServer: the table-file engine's server over one dBASE table (.dbf) with
// its memo file (.fpt or .dbt) and its compound index file (.cdx). It keeps a
// record pointer and a current order, reads and writes fields of the current
// record and keeps every order of the index file up to date: a changed
// record's keys go into the orders once, when the record is stored.
// An exclusive opening keeps the records it writes in memory until flush,
// close or a full buffer writes them out: only what a flush has stored is
// sure to outlive a crash. A shared opening writes each record at once.
// Failures are results (false, nil, 0) with the details in lastError(); a
// result marked [[nodiscard]] is one whose failure loses data when ignored.
//
// What the booleans mean: navigation (goTop, goBottom, goTo, skip,
// orderKeyGoto) answers false when the pending change of the record it
// leaves could not be stored (the pointer and the change then stay) or the
// record it goes to could not be read (the pointer is then at the end). Reaching
// either end is no failure (bof(), eof() tell it), except that goTo and
// orderKeyGoto also answer false for a position outside the table. Changes
// (append, deleteRecord, recall, zap, createOrder, flush, close) answer
// false when anything they had to store is not stored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/order_keys.h"
#include "util/data_source.h"
#include "util/value.h"

namespace zaro::dbf {

// One field of a structure: {name, type letter, length, decimals}.
struct FieldDescriptor {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
    friend bool operator==(const FieldDescriptor&, const FieldDescriptor&) = default;
};
using Structure = std::vector<FieldDescriptor>;

// General error codes of the engine's error report.
enum class GenCode : std::uint32_t {
    kNone = 0,
    kArgument = 1,      // a bad argument (unknown field, wrong value type)
    kCreate = 20,       // a file could not be created
    kOpen = 21,         // a file could not be opened (osCode 32: sharing violation)
    kClose = 22,
    kRead = 23,         // a read failed
    kWrite = 24,        // a write failed
    kUnsupported = 30,  // a format or an operation this engine does not handle
    kLimit = 31,        // a size limit
    kCorruption = 32,   // a damaged file: lengths, offsets or pages that do not hold
    kDataType = 33,     // a value of the wrong type for a field
    kDataWidth = 34,    // a value that does not fit its field
    kNoTable = 35,      // no table open
    kNoOrder = 36,      // no such order
    kShared = 37,       // an operation that needs the table opened exclusively
    kReadOnly = 39,     // a write to a table opened read-only
};

// Operating-system codes reported with kOpen when another opening holds the file.
inline constexpr std::uint32_t kOsSharingViolation = 32;
inline constexpr std::uint32_t kOsLockViolation = 33;

// The engine's last-error record.
struct DbError {
    GenCode genCode = GenCode::kNone;
    std::uint32_t osCode = 0;     // errno, or kOsSharingViolation for a held lock
    std::string fileName;         // the file involved
    std::string description;      // what went wrong, in plain words
    std::string operation;        // the engine operation, e.g. "OPEN", "SEEK"
    bool isCorruption() const { return genCode == GenCode::kCorruption; }
};

// Process-wide engine settings, set by the start routine.
bool defaultExclusive();  // true unless changed
void setDefaultExclusive(bool exclusive);
const std::string& defaultDriver();  // "DBFCDX" unless changed
void setDefaultDriver(std::string driver);
// Hiding of deleted records by navigation (false unless changed).
bool deletedHidden();
void setDeletedHidden(bool hide);

// Memory for the index pages each open table keeps (1 MiB unless changed);
// taken by the tables opened after the change.
std::size_t indexPageCacheBytes();
void setIndexPageCacheBytes(std::size_t bytes);

// How long a lock held by another opening is waited for (1000 ms unless
// changed) before the lock, or the write that needs it, fails with kOpen
// and kOsLockViolation.
int lockWaitMilliseconds();
void setLockWaitMilliseconds(int milliseconds);

// Sharing asked of an opening; kDefault follows defaultExclusive().
enum class ShareMode { kDefault, kExclusive, kShared };

// The condition the next createOrder uses (set by setOrderCondition).
struct OrderCondition {
    std::string forExpression;  // empty: every record enters the order
    bool descending = false;
    // One key per value: the first record with it holds the key, later ones
    // get none, and once the holder changes away the value has no key until
    // the order is built again (docs/cdx-format.md).
    bool unique = false;
};

class File;
struct CdxTagInfo;
class Table;  // the engine's inner state (table.h)
struct Order;

class DbServer : public util::DataSource {
public:
    // Opens the named table (".dbf" added when the name has no extension).
    // An empty driver takes defaultDriver(). Check isOpen() and lastError().
    explicit DbServer(const std::filesystem::path& file, ShareMode share = ShareMode::kDefault,
                      bool readOnly = false, std::string driver = {});
    ~DbServer() override;
    DbServer(const DbServer&) = delete;
    DbServer& operator=(const DbServer&) = delete;

    // Creates an empty table (and its memo file when a field is "M") from a
    // structure, synced to the disk. False with *error filled when given.
    [[nodiscard]] static bool createTable(const std::filesystem::path& file, const Structure& structure,
                            std::string driver = {}, DbError* error = nullptr);

    bool isOpen() const;
    // Stores pending changes and syncs the table, memo and index files;
    // false when anything was not stored (the table is closed all the same).
    [[nodiscard]] bool close();
    // As close, but the table stays open; a failed change stays pending.
    [[nodiscard]] bool flush();
    const DbError& lastError() const { return error_; }
    const std::string& driver() const { return driver_; }

    // Navigation in the current order (record order when it is 0).
    [[nodiscard]] bool goTop() override;
    [[nodiscard]] bool goBottom() override;
    [[nodiscard]] bool goTo(std::int64_t recordNumber) override;
    [[nodiscard]] bool skip(std::int64_t count = 1) override;
    std::int64_t recNo() const override;
    bool bof() const override;
    bool eof() const override;
    bool deleted() const override;
    std::int64_t recCount() const override;
    std::int64_t lastRec() const override;

    // Looks the key up in the current order. softSeek stops on the next
    // greater key when there is no match; last takes the last equal key.
    // A text key matches every key it begins.
    bool seek(const util::Value& key, bool softSeek = false, bool last = false);
    bool found() const;
    // The current record's key in the current order as stored in the index,
    // and a seek by such stored bytes (for checks of index files).
    std::string orderKeyBytes();
    bool seekKeyBytes(std::string_view key);

    // Logical position in the current order (record number in record order).
    std::int64_t orderKeyCount() override;
    std::int64_t orderKeyNo() override;
    [[nodiscard]] bool orderKeyGoto(std::int64_t position) override;

    // Fields by position (1-based number), name (text) or Symbol.
    // C: the text with its blanks; N, F: Float with the field's decimals;
    // D: Date; L: logical; M: memo text; I: integer; B, Y: Float.
    util::Value fieldGet(const util::Value& field) override;
    // Returns the stored value, nil when refused (see lastError()).
    util::Value fieldPut(const util::Value& field, const util::Value& value) override;
    int fCount() const;
    Structure dbStruct() const;
    int fieldPos(std::string_view name) const;  // 0 when there is none

    [[nodiscard]] bool append();  // a blank record, made current
    [[nodiscard]] bool deleteRecord();
    [[nodiscard]] bool recall();
    [[nodiscard]] bool zap();

    // Orders: numbered from 1 in the index file's tag order; 0 is record order.
    int indexOrd() const;
    int orderCount() const;
    std::string orderName(int order) const;     // upper case; empty for none
    std::string orderKey(int order) const;      // key expression
    std::string orderFor(int order) const;      // FOR expression, empty for none
    bool orderDescending(int order) const;
    bool orderUnique(int order) const;
    bool setOrder(int order);
    bool setOrder(std::string_view name);  // case-insensitive; false and record order when absent
    void setOrderCondition(OrderCondition condition);
    // Builds (or rebuilds) the named tag in the compound index file, replacing
    // a tag of the same name, under the condition set just before, and makes
    // it current. An empty indexFile means the table's own ".cdx". A key or
    // FOR expression longer than kCdxMaxExpressionLength, or a key longer
    // than an index page holds (kCdxMaxKeyLength), fails with kLimit.
    [[nodiscard]] bool createOrder(std::string_view tagName, const std::filesystem::path& indexFile,
                     std::string_view keyExpression);

    // Scopes of the current order: 0 top, 1 bottom; nil clears.
    util::Value orderScope(int which) const;
    bool setOrderScope(int which, const util::Value& value);

    // Records for which the filter is not true are skipped by navigation.
    const std::string& filter() const { return filterText_; }
    bool setFilter(std::string_view expression);
    void clearFilter();

    // Locks of a shared opening (docs/locking.md); an exclusive opening has
    // the table to itself and answers true without locking. In a shared
    // opening every change takes the lock it needs by itself: a record's
    // lock while its change is pending (released when it is stored, unless
    // locked here), the header's while a record is appended.
    // rLock locks a record (0: the current one) beside the locks already
    // held and reads it again when it is current and unchanged; fLock locks
    // the whole table. A lock another opening holds is waited for, then
    // fails with kOpen and kOsLockViolation.
    bool rLock(std::int64_t recordNumber = 0);
    bool fLock();
    // Stores the pending change, then releases the record's lock, or every
    // lock for 0; false, the locks kept, when the change could not be stored.
    [[nodiscard]] bool unlock(std::int64_t recordNumber = 0);
    // The records this opening has locked, ascending.
    std::vector<std::int64_t> lockList() const;
    bool shared() const;  // others may open the table beside this opening

    std::string alias() const;                  // the file's base name, upper case
    std::string name() const { return alias(); }
    // The table's path; with an extension (".cdx"), the same path with it.
    std::filesystem::path fileSpec(std::string_view extension = {}) const;
    bool isAnsi() const;  // the text is in the ANSI (Windows) character set

private:
    bool fail(GenCode code, std::string description, std::string operation, std::uint32_t osCode = 0,
              const std::filesystem::path* file = nullptr);
    bool requireOpen(const char* operation);
    bool failWrite(File& file, const char* operation);  // kWrite with the file's errno
    bool setDeletedFlag(char flag, const char* operation);
    bool requireWritable(const char* operation);
    bool open(const std::filesystem::path& file, ShareMode share, bool readOnly);
    bool openMemo();
    // Records.
    // Moves the pointer to record n (past the last: the blank phantom at end
    // of file); the record's bytes are read when first wanted (readRecord).
    bool loadRecord(std::uint32_t n);
    // Reads the current record's bytes if they are not read yet; false, reported, when they cannot be.
    bool readRecord(const char* operation);
    // Record n's bytes, from the buffer of records not yet written or from the file.
    bool readStored(std::uint32_t n, std::string& out);
    // Stores the current record's pending change (into the buffer of records).
    bool writeRecord();
    // Writes the buffered records and, with count, an exclusive opening's record count.
    bool writeRecords(const char* operation, bool count = true);
    bool writeCount(const char* operation);  // the header's record count, as this opening has it
    bool acceptable();  // the current record passes the deleted setting and the filter
    int fieldIndex(const util::Value& field, const char* operation);
    util::Value readField(int index, std::string_view record, const char* operation);
    // Orders.
    bool loadIndex();
    bool readIndex();
    bool writeIndex();
    // Opens the index file and reads its tag directory (tags in file order).
    bool openIndexFile(std::vector<CdxTagInfo>& tags, const char* operation);
    // Points every order at its pages in the index file just written.
    bool readPagesAgain();
    // Stores the index: written whole when cdxDirty, else its changed pages
    // and then the even counter, each synced.
    bool storeIndex();
    // A key change: false, reported, when the order's pages are damaged.
    bool changeKey(Order& order, bool insert, std::string_view key, std::uint32_t record, const char* operation);
    // False, reported, when the current order met damaged pages since the last check.
    bool orderSound(const char* operation);
    // Notes that the keys are about to change: the index file's counter turns
    // odd at the first change, so that an opening after a crash rebuilds the orders.
    bool indexChanged();
    // False with *why; *overLimit when the key is too long for a page.
    bool prepareOrder(Order& order, std::string* why, bool* overLimit = nullptr);
    bool recordKey(Order& order, std::string_view record, std::string& key, bool& included);
    // Changes the keys of the orders the change touches (fieldChanged: a
    // field's index, kDeletionMark or kEveryField) from those of `before`
    // (none when null) to those of the current record.
    bool updateKeys(const std::string* before, int fieldChanged);
    // False, reported, when a key of the current record cannot be computed.
    bool keysComputable(int fieldChanged);
    // Brings the orders in step with the current record's pending change.
    bool storeKeys();
    bool buildOrder(Order& order);
    // The current record's place in the current order; exact false when the
    // record has no key there (then the place of the next key).
    OrderKeys::Pos locate(bool& exact);
    // Navigation.
    bool goEof();
    // Lands on the entry at p or, when it is not acceptable, the next one in
    // the direction (+1 forward, -1 backward in the order's own sense).
    bool landInOrder(OrderKeys::Pos p, int direction);
    // False, reported as damage of the index, for a key whose record is not in the table.
    bool keyRecordInTable(std::uint32_t record, const char* operation);
    bool landInRecordOrder(std::int64_t n, int direction);
    bool stepInOrder(OrderKeys::Pos& p, int direction) const;  // false past the range
    bool inScope(const Order& order, std::string_view key) const;
    OrderKeys::Pos firstInOrder() const;
    OrderKeys::Pos lastInOrder() const;
    bool seekBytes(const std::string& key, bool softSeek, bool last);

    // Sharing (db_locks.cpp). While a View lives, a shared opening has read
    // what other programs changed in the table's record count and its index,
    // and they do not change the index under it. Views nest.
    class View {
    public:
        View(DbServer& server, const char* operation);
        ~View();
        View(const View&) = delete;
        View& operator=(const View&) = delete;
        explicit operator bool() const { return ok_; }

    private:
        DbServer* server_ = nullptr;
        bool ok_ = true;
    };
    bool lockViolation(const char* operation, File& file);  // kOpen with kOsLockViolation, or the lock's errno
    bool refreshCount(const char* operation);
    bool refreshIndex(const char* operation);
    bool reloadIndexPages(const char* operation);
    bool readIndexCounter(std::uint32_t& counter, const char* operation);
    // The current record locked for a change, read again when it was taken now.
    bool lockForChange(const char* operation);
    bool rereadRecord(const char* operation);
    // Whether another opening holds the record's lock: its keys may not have followed its bytes yet.
    bool recordInFlux(std::uint32_t record);
    // Releases the lock taken for a change once nothing of it is pending.
    void releaseStoredLock();
    // Key changes happen between these: the index file's counter marked and,
    // in a shared opening, the index locked, read again when another program
    // changed it, and its pages written before the lock is released.
    bool beginKeyChanges();
    bool endKeyChanges(bool ok);
    // The append lock with the record count as stored, and the new record's lock.
    bool beginAppend();
    void endAppend();
    bool lockMemo(const char* operation);
    void unlockMemo();
    bool requireExclusive(const char* operation);
    // Writes the index whole, which a shared opening may do only while no other opening shares the table.
    bool writeWholeIndex();

    // Navigation: false when a failure was reported since `mark` (failures_).
    bool noFailureSince(std::uint64_t mark) const { return failures_ == mark; }

    std::unique_ptr<Table> table_;
    DbError error_;
    std::uint64_t failures_ = 0;  // counts fail() calls
    std::string driver_;
    std::string filterText_;
    friend class RecordNames;
};

}  // namespace zaro::dbf
