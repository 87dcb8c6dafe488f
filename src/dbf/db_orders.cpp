// DbServer: index orders, their keys and the compound index file.
#include "dbf/db_server.h"

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <deque>
#include <new>
#include <numeric>
#include <stdexcept>
#include <system_error>

#include "dbf/table.h"
#include "util/text.h"

namespace zaro::dbf {
namespace fs = std::filesystem;

fs::path siblingFile(const fs::path& path, std::string_view ext);

// Names of an expression resolved against the fields of one record's bytes.
// An expression compiled against a lasting RecordNames binds each field it
// names to a slot here; at(record) reads those fields of the record into
// their slots before each evaluation, so that the expression reads them
// without looking names up.
class RecordNames : public util::NameResolver {
public:
    explicit RecordNames(DbServer& server) : server_(server) {}
    RecordNames(DbServer& server, std::string_view record) : server_(server), record_(record) {}

    const RecordNames& at(std::string_view record) {
        record_ = record;
        for (FieldSlot& s : slots_) s.value = server_.readField(s.field, record_, "EVAL");
        return *this;
    }

    std::optional<util::Value> resolve(util::Symbol name) const override {
        const int field = fieldOf(name);
        if (field < 0) return std::nullopt;
        return server_.readField(field, record_, "EVAL");
    }

    // A memo field has no slot: reading it may fail, so it is read only when
    // the expression asks for it.
    const util::Value* slot(util::Symbol name) const override {
        const int field = fieldOf(name);
        if (field < 0 || server_.table_->field(field).isMemo()) return nullptr;
        for (const FieldSlot& s : slots_)
            if (s.field == field) return &s.value;
        slots_.push_back(FieldSlot{field, util::Value()});
        return &slots_.back().value;
    }

private:
    struct FieldSlot {
        int field;
        util::Value value;
    };

    int fieldOf(util::Symbol name) const {
        const Table& t = *server_.table_;
        auto it = t.byName.find(name.name());
        return it == t.byName.end() ? -1 : it->second;
    }

    DbServer& server_;
    std::string_view record_;
    mutable std::deque<FieldSlot> slots_;  // a deque: a slot stays where it was handed out
};

namespace {

// Memory of one table for keys waiting to enter their pages, shared by its
// orders. A shared opening keeps none waiting: others read its pages at once.
constexpr std::size_t kKeyBatchBytes = std::size_t{32} << 20;

void shareKeyBatches(Table& t) {
    if (t.orders.empty()) return;
    const std::size_t bytes = t.exclusive ? kKeyBatchBytes / t.orders.size() : 0;
    for (Order& o : t.orders) o.keys.setBatchBytes(bytes);
}

// The key kind and length a key value calls for; false when none suits.
// A text longer than a page holds gives its length, capped past the limit.
bool kindOf(const util::Value& v, KeyKind& kind, int& length) {
    if (v.isText()) {
        kind = KeyKind::kCharacter;
        length = static_cast<int>(std::min<std::size_t>(v.text().size(), kCdxMaxKeyLength + 1));
        return length >= 1;
    }
    if (v.isNumber() || v.isDate()) {
        kind = KeyKind::kNumber;
        length = 8;
        return true;
    }
    if (v.isLogical()) {
        kind = KeyKind::kLogical;
        length = 1;
        return true;
    }
    return false;
}

}  // namespace

// The fill byte of a tag whose key expression cannot be evaluated here: from
// the type of the field the expression names, when one is recognisable.
char guessFill(const Table& t, const std::string& expression, int keyLength) {
    std::string name = util::upper(util::trim(expression));
    if (name.size() > 10) name.resize(10);
    auto it = t.byName.find(name);
    if (it == t.byName.end()) return keyLength == 4 || keyLength == 8 ? '\0' : ' ';
    char type = t.field(it->second).type;
    return type == 'C' || type == 'V' || type == 'M' || type == 'L' ? ' ' : '\0';
}

bool DbServer::recordKey(Order& o, std::string_view record, std::string& key, bool& included) {
    if (o.directField >= 0 && !o.condition) {
        const DbfField& f = table_->field(o.directField);
        key.assign(record.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length)));
        included = true;
        return true;
    }
    RecordNames unbound(*this, record);
    const RecordNames& names = o.names ? o.names->at(record) : unbound;
    included = true;
    if (o.condition) {
        util::Value c = o.condition->evaluate(&names);
        included = c.isLogical() && c.logical();
    }
    if (!included) return true;
    util::Value v = o.key->evaluate(&names);
    if (!encodeKey(v, o.kind, o.keyLength, key))
        return fail(GenCode::kDataType, "key of order " + o.name + " (" + o.keyExpression + ") cannot be evaluated",
                    "INDEX");
    return true;
}

// Compiles the order's expressions and settles its key kind from a sample
// record; an order that does not evaluate to its stored key length is left
// unmaintainable (readable, but the table cannot be changed).
bool DbServer::prepareOrder(Order& o, std::string* why, bool* overLimit) {
    Table& t = *table_;
    if (overLimit) *overLimit = false;
    std::string error;
    o.names = std::make_shared<RecordNames>(*this);
    o.key = util::Expression::compile(o.keyExpression, *o.names, &error);
    if (!o.key) {
        if (why) *why = "key expression: " + error;
        return false;
    }
    if (!o.forExpression.empty()) {
        o.condition = util::Expression::compile(o.forExpression, *o.names, &error);
        if (!o.condition) {
            if (why) *why = "FOR expression: " + error;
            return false;
        }
    }
    std::string sample = t.blank;
    if (t.header.recordCount > 0 && !readStored(1, sample)) sample = t.blank;
    util::Value v = o.key->evaluate(&o.names->at(sample));
    KeyKind kind;
    int length = 0;
    if (!kindOf(v, kind, length)) {
        if (why) *why = "key expression gives no indexable value";
        return false;
    }
    if (length > kCdxMaxKeyLength) {
        if (why) *why = "key longer than the " + std::to_string(kCdxMaxKeyLength) + " bytes an index page holds";
        if (overLimit) *overLimit = true;
        return false;
    }
    if (o.keyLength > 0 && length != o.keyLength) {
        if (kind == KeyKind::kNumber && o.keyLength == 4 && v.isInteger()) kind = KeyKind::kInteger, length = 4;
        else {
            if (why) *why = "key length differs from the index";
            return false;
        }
    }
    o.kind = kind;
    o.keyLength = length;
    // A key that is one character field is that field's bytes.
    auto field = t.byName.find(util::upper(util::trim(o.keyExpression)));
    if (field != t.byName.end() && t.field(field->second).type == 'C' && kind == KeyKind::kCharacter &&
        t.field(field->second).length == length)
        o.directField = field->second;
    return true;
}

bool DbServer::buildOrder(Order& o) {
    Table& t = *table_;
    const std::uint32_t count = t.header.recordCount;
    const std::size_t L = static_cast<std::size_t>(o.keyLength);
    std::string keys;
    std::vector<std::uint32_t> records;
    keys.reserve(count * L);
    records.reserve(count);
    // The records are read from the file: those still buffered go there first.
    if (!writeRecords("INDEX")) return false;
    constexpr std::uint32_t kBatch = 4096;
    std::string block;
    std::string key;
    for (std::uint32_t first = 1; first <= count; first += kBatch) {
        std::uint32_t n = std::min(kBatch, count - first + 1);
        block.resize(std::size_t{n} * t.header.recordLength);
        if (!t.dbf.readAt(t.recordOffset(first), block.data(), block.size()))
            return fail(GenCode::kRead, "records cannot be read", "INDEX");
        for (std::uint32_t i = 0; i < n; ++i) {
            std::string_view rec(block.data() + std::size_t{i} * t.header.recordLength, t.header.recordLength);
            bool included = false;
            if (!recordKey(o, rec, key, included)) return false;
            if (!included) continue;
            keys.append(key);
            records.push_back(first + i);
        }
    }
    std::vector<std::uint32_t> index(records.size());
    std::iota(index.begin(), index.end(), 0u);
    // Equal keys stay in record order (the indices start in record order).
    std::sort(index.begin(), index.end(), [&](std::uint32_t a, std::uint32_t b) {
        int c = std::memcmp(keys.data() + std::size_t{a} * L, keys.data() + std::size_t{b} * L, L);
        return c < 0 || (c == 0 && a < b);
    });
    std::string sortedKeys;
    sortedKeys.resize(keys.size());
    std::vector<std::uint32_t> sortedRecords(records.size());
    for (std::size_t i = 0; i < index.size(); ++i) {
        std::memcpy(sortedKeys.data() + i * L, keys.data() + std::size_t{index[i]} * L, L);
        sortedRecords[i] = records[index[i]];
    }
    if (o.unique) {
        // The first record of each value keeps its key (equal keys are in record order).
        std::size_t kept = 0;
        for (std::size_t i = 0; i < sortedRecords.size(); ++i) {
            if (kept > 0 && std::memcmp(sortedKeys.data() + (kept - 1) * L, sortedKeys.data() + i * L, L) == 0) continue;
            if (kept != i) std::memcpy(sortedKeys.data() + kept * L, sortedKeys.data() + i * L, L);
            sortedRecords[kept++] = sortedRecords[i];
        }
        sortedKeys.resize(kept * L);
        sortedRecords.resize(kept);
    }
    KeyList list(o.keyLength);
    list.assignSorted(sortedKeys, sortedRecords);
    o.keys.hold(std::move(list));
    return true;
}

// A damaged index can describe more keys than memory holds: that is a
// failure of the opening, not an exception out of the engine.
bool DbServer::loadIndex() {
    try {
        return readIndex();
    } catch (const std::bad_alloc&) {
        return fail(GenCode::kLimit, "index too large for the memory", "OPEN", ENOMEM, &table_->cdxPath);
    } catch (const std::length_error&) {
        return fail(GenCode::kLimit, "index too large for the memory", "OPEN", ENOMEM, &table_->cdxPath);
    }
}

bool DbServer::openIndexFile(std::vector<CdxTagInfo>& tags, const char* operation) {
    Table& t = *table_;
    File file;
    // Written in place when the table is; a file that cannot be is read, and a change then fails.
    if ((t.readOnly || !file.open(t.cdxPath, File::Mode::kReadWrite)) && !file.open(t.cdxPath, File::Mode::kRead))
        return fail(GenCode::kOpen, std::strerror(file.lastErrno()), operation, static_cast<std::uint32_t>(file.lastErrno()), &t.cdxPath);
    // A shared opening reads the index under its read lock, so that no writer is halfway through a change.
    if (!t.exclusive) {
        if (!lockSideFile(file, File::Lock::kShared)) return lockViolation(operation, file);
        t.locks->index = File::Lock::kShared;
        // Records enter the table before their keys enter the index: the count read now covers every key.
        if (!refreshCount(operation)) return false;
    }
    CdxReader reader(file);
    FormatResult r = reader.open();
    if (!r.ok()) return fail(GenCode::kCorruption, r.reason, operation, 0, &t.cdxPath);
    tags = reader.tags();
    std::sort(tags.begin(), tags.end(), [](const CdxTagInfo& a, const CdxTagInfo& b) { return a.headerOffset < b.headerOffset; });
    t.cdxCounter = reader.updateCounter();
    // Leaves are read one after another when walking an order; nobody else writes an exclusive table's index.
    file.setBuffered(t.exclusive);
    t.cdxPages.reset();
    t.cdxFile = std::move(file);
    t.cdxPages = std::make_unique<CdxPages>(t.cdxFile, indexPageCacheBytes());
    if (!t.cdxPages->reset()) return fail(GenCode::kRead, "index header cannot be read", operation, 0, &t.cdxPath);
    return true;
}

bool DbServer::readIndex() {
    Table& t = *table_;
    if (driver_ != "DBFCDX") return true;
    t.cdxPath = siblingFile(t.path, ".cdx");
    std::error_code ec;
    if (!fs::exists(t.cdxPath, ec)) return true;
    std::vector<CdxTagInfo> tags;
    if (!openIndexFile(tags, "OPEN")) return false;
    // An odd counter: a writer of this engine ended without writing its keys.
    const bool interrupted = (t.cdxCounter & 1) != 0;
    for (const CdxTagInfo& tag : tags) {
        Order o;
        o.name = util::upper(tag.name);
        o.keyExpression = tag.keyExpression;
        o.forExpression = tag.forExpression;
        o.descending = tag.descending;
        o.unique = (tag.options & kCdxUnique) != 0;
        o.keyLength = tag.keyLength;
        o.maintainable = prepareOrder(o, nullptr);
        if (!o.maintainable) o.keyLength = tag.keyLength;
        char fill = o.maintainable ? o.fill() : guessFill(t, tag.keyExpression, tag.keyLength);
        o.keys.readPages(std::make_unique<CdxTag>(*t.cdxPages, tag.headerOffset, tag.root, tag.keyLength, fill));
        bool stale = interrupted && o.maintainable;
        if (!stale) {
            // The first leaf and the path to the last key are checked now; the
            // first keys must match their records. Keys stored by another
            // program in another way (a collation, a null marker) would mix
            // with ours: such a tag is read, never maintained.
            std::string rec(t.header.recordLength, ' '), key;
            const std::size_t L = static_cast<std::size_t>(tag.keyLength);
            OrderKeys::Pos p = o.keys.begin();
            const std::size_t firstLeaf = p.chunk;
            for (int i = 0; !o.keys.isEnd(p) && p.chunk == firstLeaf; p = o.keys.next(p), ++i) {
                if (i >= 8) continue;
                const std::uint32_t record = o.keys.record(p);
                if (record < 1 || record > t.header.recordCount) {
                    stale = true;
                    break;
                }
                std::string stored(o.keys.key(p));
                bool included = false;
                if (o.maintainable && (!t.dbf.readAt(t.recordOffset(record), rec.data(), rec.size()) ||
                                       !recordKey(o, rec, key, included) || !included || key.compare(0, L, stored) != 0) &&
                    !recordInFlux(record))
                    o.maintainable = false;
            }
            // Only for its pages: stepping back from the end loads the path to
            // the last key, so damage there is found at open like the first leaf's.
            static_cast<void>(o.keys.prev(o.keys.end()));
            error_ = {};
            FormatResult r = o.keys.takeDamage();
            if (!r.ok()) return fail(GenCode::kCorruption, "tag " + o.name + ": " + r.reason, "OPEN", 0, &t.cdxPath);
        }
        if (stale && !o.maintainable)
            return fail(GenCode::kCorruption, "tag " + o.name + " does not match the table", "OPEN", 0, &t.cdxPath);
        if (stale) {
            // Left behind by a process that ended before writing its index: rebuilt from the table.
            if (!buildOrder(o)) return false;
            t.cdxDirty = !t.readOnly;
        }
        t.orders.push_back(std::move(o));
    }
    if (!t.orders.empty()) t.current = 1;
    shareKeyBatches(t);
    return true;
}

bool DbServer::readPagesAgain() {
    Table& t = *table_;
    t.curPosOrder = -1;
    // The file just written cannot be read back: every order is held in
    // memory from the table, and the next store writes the file whole again.
    auto holdInMemory = [&]() {
        for (Order& o : t.orders)
            if (!buildOrder(o)) {
                o.keys.hold(KeyList(o.keyLength));  // no page of the old file stays in use
                t.cdxStale = true;
            }
        t.cdxDirty = true;
        return false;
    };
    std::vector<CdxTagInfo> tags;
    if (!openIndexFile(tags, "COMMIT")) return holdInMemory();
    for (const Order& o : t.orders)
        if (std::none_of(tags.begin(), tags.end(), [&](const CdxTagInfo& x) { return util::upper(x.name) == o.name; })) {
            fail(GenCode::kCorruption, "tag " + o.name + " missing after writing", "COMMIT", 0, &t.cdxPath);
            return holdInMemory();
        }
    for (Order& o : t.orders) {
        auto tag = std::find_if(tags.begin(), tags.end(), [&](const CdxTagInfo& x) { return util::upper(x.name) == o.name; });
        char fill = o.maintainable ? o.fill() : guessFill(t, o.keyExpression, o.keyLength);
        o.keys.readPages(std::make_unique<CdxTag>(*t.cdxPages, tag->headerOffset, tag->root, tag->keyLength, fill));
    }
    return true;
}

bool DbServer::changeKey(Order& o, bool insert, std::string_view key, std::uint32_t record, const char* operation) {
    // A unique order takes no second key of a value.
    bool held = false;
    if (insert && o.unique) {
        const OrderKeys::Pos p = o.keys.lowerBound(key);
        held = !o.keys.isEnd(p) && o.keys.key(p) == key;
    }
    const bool done = held || (insert ? o.keys.insert(key, record) : o.keys.erase(key, record));
    FormatResult r = o.keys.takeDamage();
    if (!r.ok()) {
        // The file keeps its odd counter; the next store rebuilds every order from the table.
        table_->cdxStale = true;
        return fail(GenCode::kCorruption, "tag " + o.name + ": " + r.reason, operation, 0, &table_->cdxPath);
    }
    static_cast<void>(done);  // an entry missing from the order needs no removal
    return true;
}

bool DbServer::storeIndex() {
    Table& t = *table_;
    // Keys still waiting in a batch enter their pages first. A merge that
    // meets damage is reported here (one a read met was reported there);
    // the orders are then rebuilt from the table by the next store.
    bool damaged = false;
    for (Order& o : t.orders)
        if (!o.keys.settle() || o.keys.keysLost()) {
            t.cdxStale = true;
            if (FormatResult r = o.keys.takeDamage(); !r.ok())
                damaged = !fail(GenCode::kCorruption, "tag " + o.name + ": " + r.reason, "COMMIT", 0, &t.cdxPath);
        }
    if (damaged) return false;
    if (t.cdxStale) {
        for (Order& o : t.orders)
            if (!buildOrder(o)) return false;
        t.cdxStale = false;
        t.cdxDirty = true;
    }
    if (t.cdxDirty) return writeWholeIndex();
    // A shared opening's key changes are written as they happen; here they are synced.
    if (!t.exclusive) return !t.cdxPages || t.cdxFile.sync() || failWrite(t.cdxFile, "COMMIT");
    if (!t.cdxMarked || !t.cdxPages) return true;
    if (!t.cdxPages->flush() || !t.cdxFile.sync()) return failWrite(t.cdxFile, "COMMIT");
    // Every page is on the disk: the counter says so. It is not synced: a
    // crash that loses it leaves the odd counter, and the orders are rebuilt.
    const std::uint32_t even = (t.cdxCounter | 1) + 1;
    std::uint8_t counter[4];
    for (int i = 0; i < 4; ++i) counter[i] = static_cast<std::uint8_t>(even >> (24 - 8 * i));
    if (!t.cdxFile.writeAt(kCdxCounterOffset, counter, 4)) return failWrite(t.cdxFile, "COMMIT");
    t.cdxCounter = even;
    t.cdxMarked = false;
    return true;
}

bool DbServer::orderSound(const char* operation) {
    Table& t = *table_;
    const Order* o = t.order();
    if (!o) return true;
    FormatResult r = o->keys.takeDamage();
    if (r.ok()) return true;
    return fail(GenCode::kCorruption, "tag " + o->name + ": " + r.reason, operation, 0, &t.cdxPath);
}

bool DbServer::writeIndex() {
    Table& t = *table_;
    std::vector<CdxTagSource> sources;
    std::vector<KeyList::Pos> cursors(t.orders.size());
    for (std::size_t i = 0; i < t.orders.size(); ++i) {
        Order& o = t.orders[i];
        CdxTagSource s;
        s.info.name = o.name;
        s.info.keyLength = o.keyLength;
        s.info.descending = o.descending;
        s.info.options = o.unique ? kCdxUnique : 0;
        s.info.keyExpression = o.keyExpression;
        s.info.forExpression = o.forExpression;
        s.fill = o.maintainable ? o.fill() : guessFill(t, o.keyExpression, o.keyLength);
        s.maxRecord = t.header.recordCount;
        cursors[i] = o.keys.begin();
        s.next = [&o, &cur = cursors[i]](std::string_view& key, std::uint32_t& record) {
            if (o.keys.isEnd(cur)) return false;
            key = o.keys.key(cur);
            record = o.keys.record(cur);
            cur = o.keys.next(cur);
            return key.size() == static_cast<std::size_t>(o.keyLength);  // damaged pages end the walk
        };
        sources.push_back(std::move(s));
    }
    t.cdxCounter = (t.cdxCounter | 1) + 1;  // even: the file holds every key
    std::vector<std::uint8_t> bytes = buildCdx(sources, t.cdxCounter);
    for (const Order& o : t.orders)
        if (FormatResult r = o.keys.takeDamage(); !r.ok())
            return fail(GenCode::kCorruption, "tag " + o.name + ": " + r.reason, "COMMIT", 0, &t.cdxPath);
    // Written beside, synced, renamed over and the folder synced, so that a
    // crash or a failure leaves either the old file whole or the new one.
    fs::path temp = t.cdxPath;
    temp += ".tmp";
    File out;
    if (!out.open(temp, File::Mode::kCreate) || !out.writeAt(0, bytes.data(), bytes.size()) || !out.sync()) {
        std::error_code ec;
        fs::remove(temp, ec);
        return failWrite(out, "COMMIT");
    }
    out.close();
    if (int e = renameFile(temp, t.cdxPath)) {
        std::error_code ec;
        fs::remove(temp, ec);
        return fail(GenCode::kWrite, std::strerror(e), "COMMIT", static_cast<std::uint32_t>(e), &t.cdxPath);
    }
    if (int e = syncFolder(t.cdxPath.parent_path()))
        return fail(GenCode::kWrite, std::strerror(e), "COMMIT", static_cast<std::uint32_t>(e), &t.cdxPath);
    t.cdxDirty = false;
    t.cdxMarked = false;
    if (!readPagesAgain()) return false;
    if (!(t.header.tableFlags & 0x01)) {
        t.header.tableFlags |= 0x01;
        if (!t.dbf.writeAt(28, &t.header.tableFlags, 1) || !t.dbf.sync()) {
            t.header.tableFlags &= static_cast<std::uint8_t>(~0x01);
            return failWrite(t.dbf, "COMMIT");
        }
    }
    return true;
}

bool DbServer::indexChanged() {
    Table& t = *table_;
    if (t.cdxMarked || t.orders.empty()) return true;
    File file;
    std::uint8_t counter[4];
    std::uint32_t odd = t.cdxCounter | 1;
    for (int i = 0; i < 4; ++i) counter[i] = static_cast<std::uint8_t>(odd >> (24 - 8 * i));
    // Synced before any page changes: a power loss must not leave changed
    // pages on the disk under the even counter of the consistent state.
    if (!file.open(t.cdxPath, File::Mode::kReadWrite) || !file.writeAt(kCdxCounterOffset, counter, 4) || !file.sync())
        return fail(GenCode::kWrite, std::strerror(file.lastErrno()), "INDEX", static_cast<std::uint32_t>(file.lastErrno()), &t.cdxPath);
    t.cdxMarked = true;
    return true;
}

namespace {

// Whether the order's key or condition can change with the change.
bool touches(const Order& o, const Table& t, int fieldChanged) {
    if (fieldChanged == kEveryField) return true;
    if (fieldChanged == kDeletionMark) return o.condition.has_value();  // the mark changes no key
    const util::Symbol changed = t.symbols[static_cast<std::size_t>(fieldChanged)];
    const auto& kn = o.key->names();
    if (std::find(kn.begin(), kn.end(), changed) != kn.end()) return true;
    if (!o.condition) return false;
    const auto& cn = o.condition->names();
    return std::find(cn.begin(), cn.end(), changed) != cn.end();
}

}  // namespace

bool DbServer::keysComputable(int fieldChanged) {
    Table& t = *table_;
    std::string key;
    bool included = false;
    for (Order& o : t.orders)
        if (touches(o, t, fieldChanged) && !(o.directField >= 0 && !o.condition) &&
            !recordKey(o, t.record, key, included))
            return false;
    return true;
}

bool DbServer::storeKeys() {
    Table& t = *table_;
    if (!t.keysPending) return true;
    if (t.cdxStale) {
        t.keysPending = false;  // every order is rebuilt from the table at the next store
        return true;
    }
    if (!updateKeys(t.keyedNew ? nullptr : &t.keyedRecord, kEveryField)) return false;
    t.keysPending = false;
    t.keyedNew = false;
    releaseStoredLock();
    return true;
}

// Every key is computed before any order changes, so that a key that cannot
// be evaluated leaves every order as it was.
bool DbServer::updateKeys(const std::string* before, int fieldChanged) {
    Table& t = *table_;
    struct Change {
        std::size_t order;
        bool oldIn, newIn;
        std::string oldKey, newKey;
    };
    std::vector<Change> changes;
    for (std::size_t i = 0; i < t.orders.size(); ++i) {
        Order& o = t.orders[i];
        if (!touches(o, t, fieldChanged)) continue;
        Change c{i, false, false, {}, {}};
        if ((before && !recordKey(o, *before, c.oldKey, c.oldIn)) || !recordKey(o, t.record, c.newKey, c.newIn)) return false;
        if (c.oldIn != c.newIn || c.oldKey != c.newKey) changes.push_back(std::move(c));
    }
    if (changes.empty()) return true;
    if (!beginKeyChanges()) return false;
    for (const Change& c : changes) {
        Order& o = t.orders[c.order];
        if ((c.oldIn && !changeKey(o, false, c.oldKey, t.recNo, "INDEX")) ||
            (c.newIn && !changeKey(o, true, c.newKey, t.recNo, "INDEX")))
            return endKeyChanges(false);
        if (static_cast<int>(c.order) + 1 == t.current) {
            t.keyValid = c.newIn;
            t.curKey = c.newKey;
            t.curPosOrder = -1;
        }
    }
    return endKeyChanges(true);
}

int DbServer::indexOrd() const { return table_ ? table_->current : 0; }
int DbServer::orderCount() const { return table_ ? static_cast<int>(table_->orders.size()) : 0; }

namespace {
const Order* orderAt(const std::unique_ptr<Table>& t, int n) {
    if (!t || n < 1 || n > static_cast<int>(t->orders.size())) return nullptr;
    return &t->orders[static_cast<std::size_t>(n - 1)];
}
}  // namespace

std::string DbServer::orderName(int n) const { auto* o = orderAt(table_, n); return o ? o->name : std::string(); }
std::string DbServer::orderKey(int n) const { auto* o = orderAt(table_, n); return o ? o->keyExpression : std::string(); }
std::string DbServer::orderFor(int n) const { auto* o = orderAt(table_, n); return o ? o->forExpression : std::string(); }
bool DbServer::orderDescending(int n) const { auto* o = orderAt(table_, n); return o && o->descending; }
bool DbServer::orderUnique(int n) const { auto* o = orderAt(table_, n); return o && o->unique; }

bool DbServer::setOrder(int n) {
    if (!requireOpen("SETORDER")) return false;
    const bool exists = n >= 0 && n <= orderCount();
    if (!exists) fail(GenCode::kNoOrder, "no order number " + std::to_string(n), "SETORDER");
    if (!writeRecord()) return false;
    table_->current = exists ? n : 0;
    table_->keyValid = false;
    return exists;
}

bool DbServer::setOrder(std::string_view name) {
    if (!requireOpen("SETORDER")) return false;
    std::string wanted = util::upper(util::trim(name));
    for (int i = 1; i <= orderCount(); ++i)
        if (orderName(i) == wanted) return setOrder(i);
    table_->current = 0;
    table_->keyValid = false;
    return fail(GenCode::kNoOrder, "no order " + wanted, "SETORDER");
}

void DbServer::setOrderCondition(OrderCondition condition) {
    if (table_) table_->pendingCondition = std::move(condition);
}

bool DbServer::createOrder(std::string_view tagName, const fs::path& indexFile, std::string_view keyExpression) {
    if (!requireWritable("CREATEORDER") || !requireExclusive("CREATEORDER")) return false;
    Table& t = *table_;
    if (driver_ != "DBFCDX")
        return fail(GenCode::kUnsupported, "orders need the DBFCDX driver (table opened with " + driver_ + ")",
                    "CREATEORDER");
    fs::path wanted = siblingFile(t.path, ".cdx");
    if (!indexFile.empty()) {
        fs::path given = indexFile;
        if (!given.has_extension()) given += ".cdx";
        if (util::upper(given.filename().string()) != util::upper(wanted.filename().string()))
            return fail(GenCode::kUnsupported, "only the table's own compound index is kept", "CREATEORDER", 0, &given);
    }
    std::string name = util::upper(util::trim(tagName));
    if (name.empty() || name.size() > 10) return fail(GenCode::kArgument, "tag name of 1 to 10 letters", "CREATEORDER");
    if (!writeRecord()) return false;
    t.cdxPath = wanted;
    Order o;
    o.name = name;
    o.keyExpression = std::string(util::trim(keyExpression));
    o.forExpression = std::string(util::trim(t.pendingCondition.forExpression));
    o.descending = t.pendingCondition.descending;
    o.unique = t.pendingCondition.unique;
    o.keyLength = 0;
    t.pendingCondition = {};
    // The tag header holds each expression in at most this many characters: a cut one would mean another order.
    if (o.keyExpression.size() > kCdxMaxExpressionLength || o.forExpression.size() > kCdxMaxExpressionLength)
        return fail(GenCode::kLimit,
                    "order " + name + ": key and FOR expressions hold at most " +
                        std::to_string(kCdxMaxExpressionLength) + " characters",
                    "CREATEORDER");
    std::string why;
    bool overLimit = false;
    if (!prepareOrder(o, &why, &overLimit))
        return fail(overLimit ? GenCode::kLimit : GenCode::kArgument, "order " + name + ": " + why, "CREATEORDER");
    o.maintainable = true;
    if (!buildOrder(o)) return false;
    auto same = std::find_if(t.orders.begin(), t.orders.end(), [&](const Order& x) { return x.name == name; });
    std::size_t index = static_cast<std::size_t>(same - t.orders.begin());
    if (same != t.orders.end()) *same = std::move(o);
    else t.orders.push_back(std::move(o));
    shareKeyBatches(t);
    t.current = static_cast<int>(index) + 1;
    t.cdxDirty = true;
    if (!writeIndex()) return false;
    return goTop();
}

util::Value DbServer::orderScope(int which) const {
    if (!table_ || table_->current == 0) return {};
    const Order& o = table_->orders[static_cast<std::size_t>(table_->current - 1)];
    return which == 0 ? o.scopeTop : o.scopeBottom;
}

bool DbServer::setOrderScope(int which, const util::Value& value) {
    if (!requireOpen("ORDERSCOPE")) return false;
    Order* o = table_->order();
    if (!o) return fail(GenCode::kNoOrder, "no order in force", "ORDERSCOPE");
    std::string probe;
    if (!value.isNil() && !(value.isText() && o->kind == KeyKind::kCharacter) &&
        !encodeKey(value, o->kind, o->keyLength, probe))
        return fail(GenCode::kDataType, "scope value does not suit the order's key", "ORDERSCOPE");
    (which == 0 ? o->scopeTop : o->scopeBottom) = value;
    return true;
}

bool DbServer::setFilter(std::string_view expression) {
    if (!requireOpen("SETFILTER")) return false;
    std::string error;
    auto names = std::make_shared<RecordNames>(*this);
    auto compiled = util::Expression::compile(expression, *names, &error);
    if (!compiled) return fail(GenCode::kArgument, "filter: " + error, "SETFILTER");
    table_->filter = std::move(compiled);
    table_->filterNames = std::move(names);
    filterText_ = std::string(expression);
    return true;
}

void DbServer::clearFilter() {
    if (table_) {
        table_->filter.reset();
        table_->filterNames.reset();
    }
    filterText_.clear();
}

bool DbServer::acceptable() {
    Table& t = *table_;
    if (t.eof) return false;
    if (!deletedHidden() && !t.filter) return true;
    if (!readRecord("SKIP")) return false;
    if (deletedHidden() && t.record[0] == '*') return false;
    if (t.filter) {
        RecordNames unbound(*this, t.record);
        const RecordNames& names = t.filterNames ? t.filterNames->at(t.record) : unbound;
        util::Value v = t.filter->evaluate(&names);
        if (!(v.isLogical() && v.logical())) return false;
    }
    return true;
}

}  // namespace zaro::dbf
