// Lengths and widths read from a file or asked of the engine are checked
// before any byte is touched: a field length its type cannot have, leaf
// pages whose bit widths do not fit, expressions and keys the index file
// cannot hold.
#include "test_support.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "dbf/cdx_format.h"
#include "dbf/db_server.h"
#include "dbf/dbf_format.h"

// While set, an allocation larger than this fails as on a machine short of memory.
static std::size_t gFailAllocationsAbove = 0;

// Checks that sizes taken from a file or requested of the engine are validated before use. The
// cases are field descriptors whose length does not suit their type, CDX leaf pages whose bit
// widths overflow their entries, and index expressions and keys too long for the index file. The
// last test runs an index bigger than the allowed allocation while the replacement global operator
// new, limited by gFailAllocationsAbove, makes every large allocation fail. Each test builds its
// files in a TempDir, either through DbServer or by patching raw bytes, then checks the engine's
// refusal or result.
void* operator new(std::size_t size) {
    // A zero limit turns the check off; otherwise any request above it throws bad_alloc, the same
    // error a real shortage gives.
    if (gFailAllocationsAbove != 0 && size > gFailAllocationsAbove) throw std::bad_alloc();
    // malloc(0) may return null, so a zero-byte request asks for one byte and a null result only
    // ever means a real failure.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Array allocations go through the same limit.
void* operator new[](std::size_t size) { return operator new(size); }
// Every form frees with free to match the malloc above; the sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zaro::dbf {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using util::Value;

// One field descriptor's type letter, length and decimal count, to be written raw into a table.
struct BadField {
    char type;
    int length;
    int decimals;
};

// A one-field table "PRICE" whose descriptor says `type`, `length`, `decimals`.
void makeTableWithField(const fs::path& path, BadField f) {
    // Starts from a valid one-field table, then overwrites its first field descriptor, 32 bytes in
    // after the table header: byte 11 of it is the type, 16 the length, 17 the decimals.
    ASSERT_TRUE(DbServer::createTable(path, {{"PRICE", 'C', 8, 0}}));
    std::vector<char> b = testing::readBytes(path);
    b[32 + 11] = f.type;
    // The length is one byte, so only values up to 255 survive the cast; the cases stay at or
    // below 100.
    b[32 + 16] = static_cast<char>(f.length);
    b[32 + 17] = static_cast<char>(f.decimals);
    // The header's record length follows the new field: one deletion-flag byte plus the field. For
    // example, length 100 gives 101, stored little-endian.
    const int recordLength = 1 + f.length;
    b[10] = static_cast<char>(recordLength & 0xFF);
    b[11] = static_cast<char>(recordLength >> 8);
    testing::writeBytes(path, b);
}

TEST(FieldLength, ALengthItsTypeCannotHaveIsRefusedAtOpenNamingTheField) {
    // Each case pairs a type with a length or decimal count it cannot have, such as a 4-byte B or
    // a 5-wide N with 9 decimals; opening must fail as corruption and the message must name PRICE.
    const BadField cases[] = {{'B', 4, 0}, {'N', 100, 0}, {'F', 21, 0}, {'N', 5, 9}, {'D', 7, 0}, {'I', 2, 0},
                              {'Y', 4, 0}, {'T', 4, 0},   {'L', 2, 0},  {'M', 3, 0}};
    for (const BadField& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + std::to_string(c.length) + "," + std::to_string(c.decimals));
        TempDir dir;
        makeTableWithField(dir / "t.dbf", c);
        DbServer db(dir / "t.dbf");
        ASSERT_FALSE(db.isOpen()) << "a write to this field would run past its record";
        EXPECT_EQ(db.lastError().genCode, GenCode::kCorruption);
        EXPECT_NE(db.lastError().description.find("PRICE"), std::string::npos) << db.lastError().description;
    }
    TempDir dir;
    // An 8-byte B with two decimals opens, so the refusals come from the lengths and not from the
    // patching.
    makeTableWithField(dir / "t.dbf", {'B', 8, 2});
    EXPECT_TRUE(DbServer(dir / "t.dbf").isOpen()) << "the length its type has opens";
}

TEST(FieldLength, EncodeAndDecodeTouchNoByteOfAFieldWhoseLengthDoesNotSuitItsType) {
    DbfField doubleOfFour{"PRICE", 'B', 4, 0, 1, 0};
    // One byte before and eight after the four-byte field, all '#', so any stray write shows in
    // the compare below.
    char record[1 + 4 + 8];
    std::memset(record, '#', sizeof record);
    EXPECT_EQ(encodeField(doubleOfFour, Value::fromNumber(1.5), record + 1), EncodeStatus::kBadLength);
    EXPECT_EQ(std::string(record, sizeof record), std::string(sizeof record, '#'));

    DbfField wideNumber{"TOTAL", 'N', 100, 0, 1, 0};
    const std::string bytes(100, '9');
    // A 100-byte numeric field is refused both ways: decoding gives nil and encoding reports
    // kBadLength.
    EXPECT_TRUE(decodeField(wideNumber, 0x03, bytes).isNil());
    EXPECT_EQ(encodeField(wideNumber, Value(7), record + 1), EncodeStatus::kBadLength);

    DbfField date{"FECHA", 'D', 8, 0, 1, 0};
    // Input shorter than the 8-byte date gives nil rather than a read past the string.
    EXPECT_TRUE(decodeField(date, 0x03, "2024").isNil()) << "bytes shorter than the field";
}

// A leaf page of one tag with `count` entries of `bytes` bytes each and the given bit widths.
std::vector<std::uint8_t> leafPage(int count, int bytes, int recordBits, int duplicateBits, int trailBits) {
    // A zeroed page of the CDX page size; only the header bytes below are set, and the key area
    // stays zero unless a test writes it.
    std::vector<std::uint8_t> p(kCdxPageSize, 0);
    p[0] = 0x03;  // root and leaf
    // The count is a single byte, so only counts up to 255 fit.
    p[2] = static_cast<std::uint8_t>(count);
    for (int i = 4; i < 12; ++i) p[static_cast<std::size_t>(i)] = 0xFF;  // no siblings
    p[14] = p[15] = 0xFF;  // record mask: 16 bits
    p[18] = p[19] = 0x0F;
    // Bits for the record number, the duplicate count and the trailing count, then the bytes each
    // entry takes.
    p[20] = static_cast<std::uint8_t>(recordBits);
    p[21] = static_cast<std::uint8_t>(duplicateBits);
    p[22] = static_cast<std::uint8_t>(trailBits);
    p[23] = static_cast<std::uint8_t>(bytes);
    return p;
}

TEST(IndexLimits, LeafPagesWhoseBitWidthsDoNotFitAreDamageNotShiftsPastTheWord) {
    struct Case {
        const char* what;
        int recordBits, duplicateBits, trailBits;
    };
    // Each case overflows the 64-bit entry or a field's own room: 64 record bits, 40 + 12 + 12 =
    // 64, 48 + 16 = 64, or a 17-bit duplicate count. Decoding must report an error for each.
    const Case bad[] = {{"record number of 64 bits", 64, 0, 0},
                        {"record number of 40 bits", 40, 12, 12},
                        {"counts starting at bit 64", 48, 16, 0},
                        {"duplicate count of 17 bits", 24, 17, 4}};
    std::vector<CdxLeafEntry> out;
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> page = leafPage(2, 8, c.recordBits, c.duplicateBits, c.trailBits);
        EXPECT_FALSE(decodeLeafPage(page.data(), 10, ' ', out).ok());
    }
    // The sound page: one 4-byte entry of 16 + 8 + 8 = 32 bits.
    std::vector<std::uint8_t> page = leafPage(1, 4, 16, 8, 8);
    page[24] = 7;  // record 7, no duplicate bytes, no trailing blanks
    // The only key, 10 bytes with no shared prefix or trailing blanks, sits in the last 10 bytes
    // of the page.
    std::memcpy(page.data() + 512 - 10, "ABCDEFGHIJ", 10);
    ASSERT_TRUE(decodeLeafPage(page.data(), 10, ' ', out).ok());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, "ABCDEFGHIJ");
    EXPECT_EQ(out[0].record, 7u);
}

TEST(IndexLimits, ExpressionsAndKeysTheIndexCannotHoldAreRefusedNotCut) {
    TempDir dir;
    // A 200-byte character field, so a key over the whole field is 200 bytes.
    ASSERT_TRUE(DbServer::createTable(dir / "t", {{"NAME", 'C', 200, 0}}));
    DbServer db(dir / "t");
    ASSERT_TRUE(db.append());
    ASSERT_FALSE(db.fieldPut(Value("NAME"), Value("ana")).isNil());

    const std::string longKey = "NAME" + std::string(260, ' ') + "+ \"\"";  // a 200-byte key, 266 characters
    // The expression's value is a 200-byte key, but its text is too long for the tag to store, so
    // creation fails with kLimit instead of cutting it.
    EXPECT_FALSE(db.createOrder("LONGKEY", {}, longKey));
    EXPECT_EQ(db.lastError().genCode, GenCode::kLimit) << db.lastError().description;

    // The FOR condition's text meets the same limit: 250 x's inside the literal make it too long.
    db.setOrderCondition(OrderCondition{"NAME <> \"" + std::string(250, 'x') + "\"", false});
    EXPECT_FALSE(db.createOrder("LONGFOR", {}, "NAME"));
    EXPECT_EQ(db.lastError().genCode, GenCode::kLimit) << db.lastError().description;

    EXPECT_FALSE(db.createOrder("WIDE", {}, "NAME + NAME")) << "a 400-byte key does not fit a page";
    EXPECT_EQ(db.lastError().genCode, GenCode::kLimit) << db.lastError().description;

    // None of the refused orders left a tag behind.
    EXPECT_EQ(db.orderCount(), 0);
    EXPECT_TRUE(db.createOrder("NAME", {}, "NAME")) << "a key of 200 bytes fits";
    EXPECT_TRUE(db.close());
    // Reopening reads the tag from the index file, so the 200-byte key was written whole.
    DbServer again(dir / "t");
    ASSERT_EQ(again.orderCount(), 1);
    EXPECT_EQ(again.orderKey(1), "NAME");
}

TEST(IndexLimits, AnIndexLargerThanTheMemoryAllowedIsReadAndChangedPageByPage) {
    TempDir dir;
    // 6000 blank keys of 240 bytes come to about 1.4 MB, far above the 512 KiB allocation limit
    // set below.
    ASSERT_TRUE(DbServer::createTable(dir / "t", {{"NAME", 'C', 240, 0}}));
    {
        DbServer db(dir / "t");
        for (int i = 0; i < 6000; ++i) ASSERT_TRUE(db.append());
        ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));  // 1.4 MB of keys, a few pages on the disk
        ASSERT_TRUE(db.close());
    }
    // From here any single allocation above 512 KiB throws, so opening, walking, appending and
    // updating must work without the whole key list in one buffer.
    gFailAllocationsAbove = 512 * 1024;
    bool threw = false;
    bool opened = false, walked = false, changed = false, closed = false;
    DbError error;
    // Results go into flags and exceptions are caught, so the limit can be lifted before any check
    // runs.
    try {
        DbServer db(dir / "t");
        opened = db.isOpen();
        std::int64_t n = 0;
        // walked turns false if any move fails; afterwards it also requires exactly 6000 records
        // visited.
        for (walked = db.goTop(); walked && !db.eof(); walked = db.skip()) ++n;
        walked = walked && n == 6000;
        changed = db.append() && !db.fieldPut(Value("NAME"), Value("zz")).isNil() && db.goTo(7) &&
                  !db.fieldPut(Value("NAME"), Value("aa")).isNil();
        closed = db.close();
        error = db.lastError();
    } catch (const std::exception&) {
        threw = true;
    }
    // Lifted before the checks so they, and later tests, run without the limit.
    gFailAllocationsAbove = 0;
    EXPECT_FALSE(threw);
    EXPECT_TRUE(opened && walked && changed && closed) << error.description;
    DbServer db(dir / "t");
    ASSERT_TRUE(db.isOpen());
    // 6000 blank keys plus the appended record. Record 7 holds "aa" and is found exactly; "zz"
    // sorts after every blank, so record 6001 is at the bottom.
    EXPECT_EQ(db.orderKeyCount(), 6001);
    EXPECT_TRUE(db.seek(Value("aa")));
    EXPECT_EQ(db.recNo(), 7);
    ZARO_OK(db.goBottom());
    EXPECT_EQ(db.recNo(), 6001);
}

}  // namespace
}  // namespace zaro::dbf
