// The engine's inner state of one open table: its files, structure, orders
// and record pointer. DbServer (db_server*.cpp) holds the policy on top.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbf/cdx_format.h"
#include "dbf/db_server.h"
#include "dbf/dbf_format.h"
#include "dbf/file.h"
#include "dbf/locks.h"
#include "dbf/memo_file.h"
#include "dbf/order_keys.h"
#include "dbf/cdx_tag.h"
#include "dbf/record_buffer.h"
#include "util/expression.h"

namespace zaro::dbf {

// What a record change touches, for DbServer::updateKeys: a field's index, or these.
inline constexpr int kDeletionMark = -1;
inline constexpr int kEveryField = -2;

class RecordNames;  // db_orders.cpp: the fields an expression reads, one record at a time

struct Order {
    std::string name;  // upper case
    std::string keyExpression;
    std::string forExpression;
    bool descending = false;
    bool unique = false;  // one key per value (OrderCondition::unique)
    KeyKind kind = KeyKind::kCharacter;
    int keyLength = 1;
    std::optional<util::Expression> key;
    std::optional<util::Expression> condition;
    std::shared_ptr<RecordNames> names;  // what key and condition are bound to
    bool maintainable = false;  // key and condition compiled and suit the stored keys
    int directField = -1;       // a key that is one character field: its bytes, no evaluation
    OrderKeys keys;
    util::Value scopeTop;
    util::Value scopeBottom;
    char fill() const { return fillByteOf(kind); }
};

class Table {
public:
    std::filesystem::path path;
    std::filesystem::path memoPath;
    std::filesystem::path cdxPath;
    File dbf;
    std::unique_ptr<MemoFile> memo;
    bool memoMissing = false;
    DbfHeader header;
    bool readOnly = false;
    bool exclusive = false;  // others may change the file unless this holds
    std::unique_ptr<TableLocks> locks;  // a shared opening's locks (null when exclusive)
    bool changed = false;  // the header's date and count need rewriting at close
    bool unsynced = false;  // written since the last sync
    // Records written by this opening wait here until a flush, or until
    // there are too many; the count in the file's header is the one last
    // written (records past it are not in the file yet).
    RecordBuffer pending;
    std::uint32_t storedCount = 0;

    std::vector<int> visible;  // indices into header.fields, in order, system fields left out
    std::unordered_map<std::string, int> byName;  // upper-case name -> index into header.fields
    std::vector<util::Symbol> symbols;            // per field, for the names keys read
    std::string blank;                            // a blank record

    std::vector<Order> orders;
    File cdxFile;  // open while the orders read their pages from it
    std::unique_ptr<CdxPages> cdxPages;
    bool cdxDirty = false;       // the index file is to be written whole (keys held in memory)
    bool cdxStale = false;       // a key change failed: the orders are rebuilt from the table at the next store
    bool cdxMarked = false;      // the index file's counter says so (odd)
    std::uint32_t cdxCounter = 0;
    int current = 0;  // order number, 0 for record order
    OrderCondition pendingCondition;
    std::optional<util::Expression> filter;
    std::shared_ptr<RecordNames> filterNames;  // what filter is bound to

    // The record pointer and the current record's bytes.
    std::uint32_t recNo = 0;
    bool eof = true;
    bool bof = true;
    bool found = false;
    std::string record;
    // Navigation moves the pointer without reading: the record's bytes are
    // read on the first look at them (a field, the deleted mark, a filter).
    bool recordLoaded = true;
    bool recordDirty = false;
    // The orders take the current record's keys when it is stored, not at
    // each field written: keyedRecord is the image whose keys they hold
    // (none yet for a record just appended, keyedNew).
    bool keysPending = false;
    bool keyedNew = false;
    std::string keyedRecord;
    bool keyValid = false;  // curKey is the current record's key in the current order
    std::string curKey;
    std::string seekKey;  // the key bytes of the last seek
    // Where the current record was found in the current order, while that
    // order's keys have not changed since (their version).
    OrderKeys::Pos curPos;
    std::uint64_t curPosVersion = 0;
    int curPosOrder = -1;

    std::uint64_t recordOffset(std::uint32_t n) const {
        return header.headerLength + std::uint64_t{n - 1} * header.recordLength;
    }
    Order* order() { return current > 0 ? &orders[static_cast<std::size_t>(current - 1)] : nullptr; }
    const DbfField& field(int index) const { return header.fields[static_cast<std::size_t>(index)]; }
};

}  // namespace zaro::dbf
