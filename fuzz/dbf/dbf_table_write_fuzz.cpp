// Fuzz target: a table file opened read-write and changed by a fuzzed script
// of appends, field writes, deletions, recalls, moves, orders, zaps and
// closes. Input: two bytes giving the table's length (little-endian), the
// table's bytes, then the script, one operation per byte with its arguments
// in the bytes after it.
#include <algorithm>
#include <string>
#include <system_error>

#include "fuzz_support.h"

namespace {

using namespace zaro::dbf;
using zaro::util::Value;

class Script {
public:
    // Cursor over the script bytes; once they run out, next() returns 0, so an operation cut short
    // still runs with zero arguments.
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    std::string text() {
        // The length is the next byte mod 48, so 0 to 47 raw bytes, including zero and control
        // bytes.
        std::string s(next() % 48u, ' ');
        for (char& c : s) c = static_cast<char>(next());
        return s;
    }
    // A value of any kind a field may be given.
    Value value() {
        switch (next() % 6) {
        case 0: return Value(text());
        // A signed byte times 1000003: byte 0xFF gives -1000003 and 0x7F gives 127002381.
        case 1: return Value(static_cast<std::int64_t>(static_cast<std::int8_t>(next())) * 1000003);
        // Two script bytes form a signed 16-bit integer that is divided by 7, and a third byte
        // picks 0 to 4 decimals.
        case 2: return Value(static_cast<double>(static_cast<std::int16_t>(next() << 8 | next())) / 7.0, next() % 5);
        // Dates are built from 2400000 upward in steps of 1000, up to 2655000.
        case 3: return Value(zaro::util::Date(2400000 + next() * 1000));
        case 4: return Value((next() & 1) != 0);
        default: return Value();
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Key expressions for createOrder; the fuzzed table need not have these fields, and createOrder's
// result is ignored either way.
const char* const kExpressions[] = {"NAME", "UPPER(NAME)", "CODE", "STR(CODE, 8)", "DTOS(DAY)", "FLAG",
                                    "NAME + DTOS(DAY)", "LEFT(NAME, 3)", "SUBSTR(NAME, 2, 4)", "RECNO()"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes are a little-endian length clamped to what follows: 0x10 0x00 with only
    // 10 bytes left gives 10.
    const std::size_t tableSize = std::min<std::size_t>(size - 2, static_cast<std::size_t>(data[0] | data[1] << 8));
    const auto dir = fuzz::folder();
    const auto path = dir / "w.dbf";
    std::error_code ec;
    // Companion files left by an earlier input are removed, so each run starts only from its own
    // table bytes.
    for (const char* ext : {".cdx", ".fpt", ".dbt", ".cdx.tmp"}) std::filesystem::remove(dir / (std::string("w") + ext), ec);
    fuzz::writeFile(path, data + 2, tableSize);
    Script script(data + 2 + tableSize, size - 2 - tableSize);

    auto db = std::make_unique<DbServer>(path, ShareMode::kExclusive);
    int appends = 0;
    // At most 256 operations run; the loop ends early once the table is no longer open, for
    // example after a failed reopen.
    for (int step = 0; step < 256 && !script.done(); ++step) {
        if (!db->isOpen()) break;
        // At least 1, so the modulo below never divides by zero on a table without fields; field
        // numbers are then 1-based.
        const int fieldCount = std::max(db->fCount(), 1);
        switch (script.next() % 12) {
        case 0:
            // The counter rises on every append operation, so at most 300 appends are tried per
            // input.
            if (appends++ < 300) static_cast<void>(db->append());
            break;
        case 1: db->fieldPut(Value(script.next() % fieldCount + 1), script.value()); break;
        case 2: static_cast<void>(db->deleteRecord()); break;
        case 3: static_cast<void>(db->recall()); break;
        case 4: static_cast<void>(db->goTo(script.next() % 64)); break;
        // A signed byte mod 5 gives a skip between -4 and 4.
        case 5: static_cast<void>(db->skip(static_cast<std::int8_t>(script.next()) % 5)); break;
        case 6: {
            const std::uint8_t pick = script.next();
            // Bit 0x80 adds the !DELETED() condition, bit 0x40 sets the condition's flag, bit 0x20
            // takes the key from script text instead of the list, and pick % 4 names the tag T0 to
            // T3, so later creates reuse those four names.
            db->setOrderCondition(OrderCondition{pick & 0x80 ? "!DELETED()" : "", (pick & 0x40) != 0});
            const std::string key = pick & 0x20 ? script.text() : kExpressions[pick % std::size(kExpressions)];
            static_cast<void>(db->createOrder("T" + std::to_string(pick % 4), {}, key));
            break;
        }
        case 7: db->setOrder(static_cast<int>(script.next() % 5)); break;
        case 8: db->seek(script.value(), (script.next() & 1) != 0); break;
        case 9: static_cast<void>(db->flush()); break;
        case 10:
            // A zap runs only when its argument byte is a multiple of 8.
            if (script.next() % 8 == 0) static_cast<void>(db->zap());
            break;
        default:  // close and open again: what was stored must read back
            static_cast<void>(db->close());
            db = std::make_unique<DbServer>(path, ShareMode::kExclusive);
            break;
        }
    }
    // Whatever the script left open is read through once more before closing.
    if (db->isOpen()) fuzz::walkEverything(*db);
    static_cast<void>(db->close());
    return 0;
}
