// DbServer: moving the record pointer in record order and in an order.
#include "dbf/db_server.h"

#include <cstring>

#include "dbf/table.h"

namespace zaro::dbf {
namespace {

// Compares the key's first scope.size() bytes with the scope.
int prefixCompare(std::string_view key, std::string_view scope) {
    // Only the bytes both strings share are compared. A key shorter than the scope counts as less,
    // so key "AB" against scope "ABC" gives -1. A longer key that starts with the scope counts as
    // equal, so "ABCD" against "ABC" gives 0, and a scope works as a prefix.
    std::size_t n = std::min(key.size(), scope.size());
    int r = std::memcmp(key.data(), scope.data(), n);
    if (r != 0) return r;
    return key.size() < scope.size() ? -1 : 0;
}

// Returns false for a nil scope value, which leaves that side unbounded. Character text is cut to
// keyLength without padding, so a short scope stays a prefix. Other kinds go through encodeKey,
// whose result is returned as is.
bool scopeBytes(const Order& o, const util::Value& v, std::string& out) {
    if (v.isNil()) return false;
    if (o.kind == KeyKind::kCharacter && v.isText()) {
        out.assign(v.text(), 0, std::min<std::size_t>(v.text().size(), static_cast<std::size_t>(o.keyLength)));
        return true;
    }
    return encodeKey(v, o.kind, o.keyLength, out);
}

}  // namespace

// Both scope strings are rebuilt on each call. In a descending order the top scope bounds the
// bytes from above and the bottom from below, so the comparisons flip. For example, ascending with
// top "B" and bottom "D": key "CX" is in scope, and so is "DZ", because its prefix equals "D".
bool DbServer::inScope(const Order& o, std::string_view key) const {
    std::string top, bottom;
    bool hasTop = scopeBytes(o, o.scopeTop, top), hasBottom = scopeBytes(o, o.scopeBottom, bottom);
    if (o.descending) {
        return (!hasTop || prefixCompare(key, top) <= 0) && (!hasBottom || prefixCompare(key, bottom) >= 0);
    }
    return (!hasTop || prefixCompare(key, top) >= 0) && (!hasBottom || prefixCompare(key, bottom) <= 0);
}

// Finds the first key the current order shows; current counts orders from 1. Ascending takes
// lowerBound of the top scope. Descending reads the list from its end, so it takes the key just
// before upperBound of the top scope, and an empty range gives end. The key found must then pass
// both scopes, or end is returned.
OrderKeys::Pos DbServer::firstInOrder() const {
    const Order& o = table_->orders[static_cast<std::size_t>(table_->current - 1)];
    std::string lo;
    OrderKeys::Pos p;
    if (!o.descending) {
        p = scopeBytes(o, o.scopeTop, lo) ? o.keys.lowerBound(lo) : o.keys.begin();
    } else {
        p = scopeBytes(o, o.scopeTop, lo) ? o.keys.upperBound(lo) : o.keys.end();
        if (p == o.keys.begin()) return o.keys.end();
        p = o.keys.prev(p);
    }
    if (o.keys.isEnd(p) || !inScope(o, o.keys.key(p))) return o.keys.end();
    return p;
}

// Mirrors firstInOrder with the bottom scope: ascending takes the key before upperBound, and
// descending takes lowerBound.
OrderKeys::Pos DbServer::lastInOrder() const {
    const Order& o = table_->orders[static_cast<std::size_t>(table_->current - 1)];
    std::string hi;
    OrderKeys::Pos p;
    if (!o.descending) {
        p = scopeBytes(o, o.scopeBottom, hi) ? o.keys.upperBound(hi) : o.keys.end();
        if (p == o.keys.begin()) return o.keys.end();
        p = o.keys.prev(p);
    } else {
        p = scopeBytes(o, o.scopeBottom, hi) ? o.keys.lowerBound(hi) : o.keys.begin();
    }
    if (o.keys.isEnd(p) || !inScope(o, o.keys.key(p))) return o.keys.end();
    return p;
}

// direction is in the order's sense, and a descending order reverses it for the list. Returns
// false at either end of the list or when the key reached is out of scope; in that last case p has
// already moved.
bool DbServer::stepInOrder(OrderKeys::Pos& p, int direction) const {
    const Order& o = table_->orders[static_cast<std::size_t>(table_->current - 1)];
    if (o.keys.isEnd(p)) return false;
    int listDirection = o.descending ? -direction : direction;
    if (listDirection > 0) {
        p = o.keys.next(p);
        if (o.keys.isEnd(p)) return false;
    } else {
        if (p == o.keys.begin()) return false;
        p = o.keys.prev(p);
    }
    return inScope(o, o.keys.key(p));
}

// Loads the record of each key from p until acceptable() passes one. Key, position, the keys'
// version and the order number are stored so that locate can reuse the position. A failed load
// returns false just like running out of keys, so callers compare failures_ to tell the two apart.
bool DbServer::landInOrder(OrderKeys::Pos p, int direction) {
    Table& t = *table_;
    const Order& o = *t.order();
    while (!o.keys.isEnd(p)) {
        const std::uint32_t record = o.keys.record(p);
        if (!keyRecordInTable(record, "SKIP") || !loadRecord(record)) return false;
        t.curKey.assign(o.keys.key(p));
        // loadRecord may leave eof set, and then no key is claimed for it.
        t.keyValid = !t.eof;
        t.curPos = p;
        t.curPosVersion = o.keys.version();
        t.curPosOrder = t.current;
        if (acceptable()) return true;
        if (!stepInOrder(p, direction)) return false;
    }
    return false;
}

// Checked against the count as last read, which the View refreshes at the start of each move.
bool DbServer::keyRecordInTable(std::uint32_t record, const char* operation) {
    Table& t = *table_;
    if (record >= 1 && record <= t.header.recordCount) return true;
    return fail(GenCode::kCorruption, "order " + t.order()->name + " holds a key of record " + std::to_string(record) +
                                         ", outside the table's " + std::to_string(t.header.recordCount),
                operation, 0, &t.cdxPath);
}

// Walks record numbers from n by direction until acceptable() passes one. An n outside
// 1..recordCount, such as 0 on an empty table, returns false without any load.
bool DbServer::landInRecordOrder(std::int64_t n, int direction) {
    Table& t = *table_;
    while (n >= 1 && n <= static_cast<std::int64_t>(t.header.recordCount)) {
        if (!loadRecord(static_cast<std::uint32_t>(n))) return false;
        if (acceptable()) return true;
        n += direction;
    }
    return false;
}

// Finds where the current record sits in the current order, setting exact only when that position
// holds this record. It first reuses curPos if it was stored for this order and the keys' version
// is unchanged. Otherwise it uses lowerBound on the key with the record number as tiebreak.
// Failing both, it scans the keys.
OrderKeys::Pos DbServer::locate(bool& exact) {
    Table& t = *table_;
    Order& o = *t.order();
    exact = false;
    if (t.eof) return o.keys.end();
    // If the order can build keys, an unknown key is rebuilt from the record. A record the order
    // leaves out gets the place its key would take, which is not exact, and skip steps on from
    // there.
    if (!t.keyValid && o.maintainable && readRecord("SKIP")) {
        bool included = false;
        std::string key;
        if (recordKey(o, t.record, key, included)) {
            t.curKey = key;
            t.keyValid = included;
            if (!included) return o.keys.lowerBound(key, t.recNo);
        }
    }
    if (t.keyValid && t.curPosOrder == t.current && t.curPosVersion == o.keys.version()) {
        exact = true;
        return t.curPos;
    }
    if (t.keyValid) {
        OrderKeys::Pos p = o.keys.lowerBound(t.curKey, t.recNo);
        exact = !o.keys.isEnd(p) && o.keys.record(p) == t.recNo && o.keys.key(p) == t.curKey;
        return p;
    }
    // The scan costs one step per key. It runs only when no key could be built, for example when
    // the order is not maintainable or the record cannot be read.
    for (OrderKeys::Pos p = o.keys.begin(); !o.keys.isEnd(p); p = o.keys.next(p))
        if (o.keys.record(p) == t.recNo) {
            exact = true;
            t.curKey.assign(o.keys.key(p));
            t.keyValid = true;
            return p;
        }
    return o.keys.end();
}

// Record 0 is the position past the last record.
bool DbServer::goEof() {
    Table& t = *table_;
    if (!loadRecord(0)) return false;
    t.keyValid = false;
    return true;
}

// The View holds the index's read lock and the refreshed count for the whole move. The failures_
// mark turns a failure reported during landing into false, since landing returns false on failure
// as well as on not finding a record. With no record found, both eof and bof are set.
bool DbServer::goTop() {
    if (!requireOpen("GOTOP")) return false;
    View view(*this, "GOTOP");
    if (!view || !storeKeys()) return false;
    Table& t = *table_;
    const std::uint64_t mark = failures_;
    t.found = false;
    t.bof = false;
    // current 0 means record order, with no order in force.
    bool landed = t.current == 0 ? landInRecordOrder(1, 1) : landInOrder(firstInOrder(), 1);
    if (!orderSound("GOTOP") || !noFailureSince(mark)) return false;
    if (!landed) {
        if (!goEof()) return false;
        t.bof = true;
    }
    return true;
}

bool DbServer::goBottom() {
    if (!requireOpen("GOBOTTOM")) return false;
    View view(*this, "GOBOTTOM");
    if (!view || !storeKeys()) return false;
    Table& t = *table_;
    const std::uint64_t mark = failures_;
    t.found = false;
    t.bof = false;
    // On an empty table recordCount is 0, so nothing lands and the table ends at eof with bof set.
    bool landed = t.current == 0 ? landInRecordOrder(t.header.recordCount, -1) : landInOrder(lastInOrder(), -1);
    if (!orderSound("GOBOTTOM") || !noFailureSince(mark)) return false;
    if (!landed) {
        if (!goEof()) return false;
        t.bof = true;
    }
    return true;
}

// An out-of-range n moves to eof and returns false without reporting a failure. acceptable() is
// not consulted here, so the record asked for is loaded whatever it would say.
bool DbServer::goTo(std::int64_t n) {
    if (!requireOpen("GOTO")) return false;
    View view(*this, "GOTO");
    if (!view) return false;
    Table& t = *table_;
    t.found = false;
    t.bof = false;
    bool inside = n >= 1 && n <= static_cast<std::int64_t>(t.header.recordCount);
    if (!loadRecord(inside ? static_cast<std::uint32_t>(n) : 0)) return false;
    // A record asked for by number is read now: one that cannot be is reported here.
    if (inside && !readRecord("GOTO")) {
        static_cast<void>(loadRecord(0));
        return false;
    }
    return inside;
}

bool DbServer::skip(std::int64_t count) {
    if (!requireOpen("SKIP")) return false;
    View view(*this, "SKIP");
    if (!view || !storeKeys()) return false;
    Table& t = *table_;
    t.found = false;
    // A zero skip writes pending changes and reloads the same record. keyValid is restored because
    // the record number does not change.
    if (count == 0) {
        if (!writeRecord()) return false;
        if (!t.eof) {
            bool keyValid = t.keyValid;
            if (!loadRecord(t.recNo)) return false;
            t.keyValid = keyValid;
        }
        return true;
    }
    const int direction = count > 0 ? 1 : -1;
    const std::uint64_t mark = failures_;
    t.bof = false;
    // Each pass moves to the next record acceptable() passes, so a count of -3 makes three passes
    // backward.
    for (std::int64_t k = 0; k < (count > 0 ? count : -count); ++k) {
        if (direction > 0 && t.eof) break;
        // Going backward from eof lands on the last record, which uses up one pass; on an empty
        // table bof is set instead.
        if (direction < 0 && t.eof) {
            if (!goBottom()) return false;
            if (t.eof) {
                t.bof = true;
                break;
            }
            continue;
        }
        bool landed;
        if (t.current == 0) {
            landed = landInRecordOrder(static_cast<std::int64_t>(t.recNo) + direction, direction);
        } else {
            const Order& o = *t.order();
            bool exact = false;
            OrderKeys::Pos p = locate(exact);
            bool ok;
            // From an exact position, the step starts at the record's own entry. Otherwise forward
            // movement uses p as it is, since p already points past where the key would sit, and
            // backward movement takes the key before p.
            if (exact) {
                ok = stepInOrder(p, direction);
            } else if ((o.descending ? -direction : direction) > 0) {
                ok = !o.keys.isEnd(p) && inScope(o, o.keys.key(p));
            } else {
                ok = !(p == o.keys.begin());
                if (ok) {
                    p = o.keys.prev(p);
                    ok = inScope(o, o.keys.key(p));
                }
            }
            landed = ok && landInOrder(p, direction);
        }
        if (!orderSound("SKIP") || !noFailureSince(mark)) return false;
        if (!landed) {
            // Running off the end forward leaves eof. Running off the start backward lands on the
            // first record and then sets bof, which goTop cleared.
            if (!(direction > 0 ? goEof() : goTop())) return false;
            if (direction < 0) t.bof = true;
            break;
        }
    }
    return true;
}

// A character key is taken as text cut to keyLength and used as a prefix; other values are encoded
// for the order's key kind. A value that does not suit the key moves to eof and fails.
bool DbServer::seek(const util::Value& key, bool softSeek, bool last) {
    if (!requireOpen("SEEK")) return false;
    View view(*this, "SEEK");
    if (!view) return false;
    Table& t = *table_;
    Order* o = t.order();
    if (!o) {
        t.found = false;
        return fail(GenCode::kNoOrder, "no order in force", "SEEK");
    }
    // The table's own buffer: a seek allocates nothing once it has grown.
    std::string& bytes = t.seekKey;
    if (o->kind == KeyKind::kCharacter && key.isText()) {
        bytes.assign(key.text(), 0, std::min<std::size_t>(key.text().size(), static_cast<std::size_t>(o->keyLength)));
    } else if (!encodeKey(key, o->kind, o->keyLength, bytes)) {
        t.found = false;
        goEof();
        return fail(GenCode::kDataType, "seek value does not suit the order's key", "SEEK");
    }
    return seekBytes(bytes, softSeek, last);
}

// Takes raw key bytes already in key form and seeks the first match, without soft seek.
bool DbServer::seekKeyBytes(std::string_view key) {
    if (!requireOpen("SEEK")) return false;
    View view(*this, "SEEK");
    if (!view) return false;
    if (!table_->order()) return fail(GenCode::kNoOrder, "no order in force", "SEEK");
    return seekBytes(std::string(key), false, false);
}

// For example, an ascending order seeking the first match needs only lowerBound, while a
// descending order needs only the key before upperBound. found also demands that the landed key
// start with k, because landing can pass records acceptable() rejects and end up on another key.
bool DbServer::seekBytes(const std::string& k, bool softSeek, bool last) {
    if (!storeKeys()) return false;
    Table& t = *table_;
    const Order& o = *t.order();
    t.bof = false;
    // Each end of the equal keys is looked up only when the seek needs it.
    const bool needFirst = !o.descending || last, needLast = o.descending || last;
    const OrderKeys::Pos firstEqual = needFirst ? o.keys.lowerBound(k) : o.keys.end();
    OrderKeys::Pos lastEqual = o.keys.end();
    if (needLast) {
        const OrderKeys::Pos pastEqual = o.keys.upperBound(k);
        if (!(pastEqual == o.keys.begin())) lastEqual = o.keys.prev(pastEqual);
    }
    // This is a prefix test, so k "SM" matches "SMITH".
    auto matches = [&](std::string_view key) { return key.size() >= k.size() && std::memcmp(key.data(), k.data(), k.size()) == 0; };
    auto tryLand = [&](OrderKeys::Pos p, int direction) {
        return !o.keys.isEnd(p) && inScope(o, o.keys.key(p)) && landInOrder(p, direction);
    };
    // In a descending order the first equal key in the order is the last in the list.
    OrderKeys::Pos logicalFirst = o.descending ? lastEqual : firstEqual;
    OrderKeys::Pos logicalLast = o.descending ? firstEqual : lastEqual;
    const std::uint64_t mark = failures_;
    bool landed = last ? tryLand(logicalLast, -1) : tryLand(logicalFirst, 1);
    t.found = landed && matches(t.curKey) && orderSound("SEEK") && noFailureSince(mark);
    if (t.found) return true;
    // A soft seek with no match lands forward from logicalFirst. In ascending order that is the
    // first key at or after k. It returns false with found false, but stays on that record instead
    // of going to eof.
    if (softSeek && noFailureSince(mark) && tryLand(logicalFirst, 1) && orderSound("SEEK")) return false;
    // Called so that an unsound order is reported; the result does not change the outcome.
    orderSound("SEEK");
    goEof();
    return false;
}

// Returns the stored key only when locate finds this record's own entry, and empty on eof, on no
// order or on failure.
std::string DbServer::orderKeyBytes() {
    if (!table_ || !table_->order() || table_->eof) return {};
    View view(*this, "ORDERKEY");
    if (!view || !storeKeys()) return {};
    bool exact = false;
    OrderKeys::Pos p = locate(exact);
    std::string key = exact ? std::string(table_->order()->keys.key(p)) : std::string();
    return orderSound("ORDERKEY") ? key : std::string();
}

// Record order returns recordCount. An order counts the keys in scope from the ranks of the first
// and last of them, without acceptable(). For example, ascending ranks 4 and 9 give 6; descending,
// the first has the higher rank, so 9 and 4 also give 6.
std::int64_t DbServer::orderKeyCount() {
    if (!table_) return 0;
    View view(*this, "ORDERKEYCOUNT");
    if (!view) return 0;
    if (table_->current == 0) return table_->header.recordCount;
    if (!storeKeys()) return 0;
    const Order& o = *table_->order();
    OrderKeys::Pos first = firstInOrder(), lastPos = lastInOrder();
    if (o.keys.isEnd(first) || o.keys.isEnd(lastPos)) return 0;
    std::int64_t a = static_cast<std::int64_t>(o.keys.rank(first)), b = static_cast<std::int64_t>(o.keys.rank(lastPos));
    std::int64_t n = o.descending ? a - b + 1 : b - a + 1;
    if (!orderSound("ORDERKEYCOUNT")) return 0;
    return n > 0 ? n : 0;
}

// Gives the position from 1 within scope. For example, first at rank 4 and this record at rank 6
// gives 3. The result is 0 when the record is not found exactly or is out of scope; the comma
// expression still runs orderSound for its report.
std::int64_t DbServer::orderKeyNo() {
    if (!table_ || table_->eof) return 0;
    if (table_->current == 0) return table_->recNo;
    View view(*this, "ORDERKEYNO");
    if (!view || !storeKeys()) return 0;
    const Order& o = *table_->order();
    bool exact = false;
    OrderKeys::Pos p = locate(exact);
    OrderKeys::Pos first = firstInOrder();
    if (!exact || o.keys.isEnd(first) || !inScope(o, o.keys.key(p))) return orderSound("ORDERKEYNO"), 0;
    std::int64_t a = static_cast<std::int64_t>(o.keys.rank(first)), r = static_cast<std::int64_t>(o.keys.rank(p));
    if (!orderSound("ORDERKEYNO")) return 0;
    return o.descending ? a - r + 1 : r - a + 1;
}

// n counts within scope as orderKeyNo does. For example, with a first rank of 4 and n of 3, this
// goes to rank 6, or to rank 2 when descending. acceptable() is not consulted, and an n outside
// 1..count moves to eof and returns false.
bool DbServer::orderKeyGoto(std::int64_t n) {
    if (!requireOpen("ORDERKEYGOTO")) return false;
    View view(*this, "ORDERKEYGOTO");
    if (!view || !storeKeys()) return false;
    Table& t = *table_;
    if (t.current == 0) return goTo(n);
    t.found = false;
    t.bof = false;
    // orderKeyCount opens its own View inside this one; the nested View only raises the view
    // count, so nothing is refreshed twice.
    std::int64_t count = orderKeyCount();
    if (n < 1 || n > count) {
        static_cast<void>(goEof());  // false either way
        return false;
    }
    const Order& o = *t.order();
    auto a = static_cast<std::int64_t>(o.keys.rank(firstInOrder()));
    OrderKeys::Pos p = o.keys.at(static_cast<std::size_t>(o.descending ? a - (n - 1) : a + (n - 1)));
    if (!orderSound("ORDERKEYGOTO") || o.keys.isEnd(p)) {
        static_cast<void>(goEof());
        return false;
    }
    if (!keyRecordInTable(o.keys.record(p), "ORDERKEYGOTO") || !loadRecord(o.keys.record(p))) return false;
    t.curKey.assign(o.keys.key(p));
    t.keyValid = true;
    t.curPos = p;
    t.curPosVersion = o.keys.version();
    t.curPosOrder = t.current;
    return true;
}

}  // namespace zaro::dbf
