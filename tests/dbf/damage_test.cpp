// Damaged and foreign files: an engine error naming the file, never a crash,
// a hang or a write.
#include "test_support.h"

#include <cstring>
#include <functional>

#include "dbf/byte_order.h"
#include "dbf/db_server.h"

namespace zaro::dbf {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using util::Value;

// Damages the files of a freshly made table and checks what opening it does. Each case builds a
// 300-record table with memo and order files, rewrites the bytes of one file through a lambda,
// then opens the table. The open must fail with an error that names that file and carries a
// description, and neither the damaged file nor t.dbf may change. put32 and get32 write and read
// little-endian 32-bit values in a byte buffer, while the index cases also read big-endian values
// with dbf::be32. Two more tests cover a memo pointer past the end, which fails only that field,
// and a missing table or a directory.
void put32(std::vector<char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}
// Rebuilds a little-endian value by shifting in the highest byte first: the bytes 01 02 03 04 at
// at..at+3 give 0x04030201. The four bytes must lie inside b.
std::uint32_t get32(const std::vector<char>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// A table of 300 records with memos and a two-level order on NAME.
void makeTable(const fs::path& path) {
    ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', 40, 0}, {"NOTE", 'M', 10, 0}}));
    DbServer db(path);
    ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(db.append());
        // 7919 and 300 share no factor, so i*7919 % 300 takes each value from 0 to 299 exactly
        // once, in scrambled order (i=1 gives 119, i=2 gives 238, i=3 gives 57). The keys on NAME
        // therefore run in a different order from the records.
        db.fieldPut(Value("NAME"), Value("name " + std::to_string(i * 7919 % 300)));
        db.fieldPut(Value("NOTE"), Value("note " + std::to_string(i)));
    }
}

// One damage case: a label shown through SCOPED_TRACE, the name of the file inside the table's
// folder, and an edit applied in place to that file's bytes.
struct Damage {
    const char* what;
    const char* file;  // the file damaged and expected in the error
    std::function<void(std::vector<char>&)> change;
};

// Each lambda edits the bytes its label describes. The three index-pointer cases first read the
// root position that is stored little-endian at offset 1024.
TEST(Damage, DamagedFilesGiveAnEngineErrorAndStayUntouched) {
    const std::vector<Damage> cases = {
        {"truncated header", "t.dbf", [](auto& b) { b.resize(20); }},
        {"header cut inside the field list", "t.dbf", [](auto& b) { b.resize(50); }},
        {"record length 0", "t.dbf", [](auto& b) { b[10] = 0; b[11] = 0; }},
        {"record length not the fields' sum", "t.dbf", [](auto& b) { b[10] = 7; }},
        {"header length past the end", "t.dbf", [](auto& b) { b[8] = '\xFF'; b[9] = '\x7F'; }},
        {"record count past the end", "t.dbf", [](auto& b) { put32(b, 4, 100000); }},
        {"field of length 0", "t.dbf", [](auto& b) { b[32 + 16] = 0; }},
        {"not a table", "t.dbf", [](auto& b) { std::string text = "hola, esto es texto\r\n"; b.assign(text.begin(), text.end()); }},
        {"index root outside the file", "t.cdx", [](auto& b) { put32(b, 1024, 0x00FFFE00); }},
        {"index file cut", "t.cdx", [](auto& b) { b.resize(b.size() - 512); }},
        {"index sibling loop", "t.cdx", [](auto& b) {
             // The first leaf of the tag points right to itself.
             std::uint32_t root = get32(b, 1024);
             // be32 reads this value big-endian, unlike get32, and the result is then used as a
             // byte offset into b. put32 then stores child at child+8 in little-endian order.
             const std::uint32_t child = dbf::be32(reinterpret_cast<const std::uint8_t*>(b.data()) + root + 12 + 40 + 4);
             put32(b, child + 8, child);
         }},
        {"index child loop", "t.cdx", [](auto& b) {
             std::uint32_t root = get32(b, 1024);
             // Writes the root's own offset, most significant byte first, into the slot the other
             // cases read the child from, so the root refers to itself.
             for (int i = 0; i < 4; ++i) b[root + 12 + 40 + 4 + static_cast<std::uint32_t>(i)] = static_cast<char>(root >> (24 - 8 * i));
         }},
        {"leaf entry counts impossible", "t.cdx", [](auto& b) {
             std::uint32_t root = get32(b, 1024);
             const std::uint32_t child = dbf::be32(reinterpret_cast<const std::uint8_t*>(b.data()) + root + 12 + 40 + 4);
             b[child + 23] = 9;  // nine bytes per entry
         }},
        {"memo block size 0", "t.fpt", [](auto& b) { b[6] = 0; b[7] = 0; }},
    };
    // A fresh folder and table for each case keeps one case's damage from reaching the next.
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        makeTable(dir / "t");
        std::vector<char> bytes = testing::readBytes(dir / c.file);
        c.change(bytes);
        testing::writeBytes(dir / c.file, bytes);
        // This snapshot is taken after the damage is written, so for the t.dbf cases it holds the
        // damaged bytes. The last check therefore shows the open wrote nothing.
        std::vector<char> dbf = testing::readBytes(dir / "t.dbf");
        DbServer db(dir / "t");
        EXPECT_FALSE(db.isOpen());
        EXPECT_NE(db.lastError().genCode, GenCode::kNone);
        EXPECT_EQ(fs::path(db.lastError().fileName).filename(), c.file) << db.lastError().description;
        EXPECT_FALSE(db.lastError().description.empty());
        // close on a server that never opened still reports success.
        EXPECT_TRUE(db.close());
        // Byte equality with what was written shows the failed open changed neither the damaged
        // file nor the table file.
        EXPECT_EQ(testing::readBytes(dir / c.file), bytes);
        EXPECT_EQ(testing::readBytes(dir / "t.dbf"), dbf);
    }
}

TEST(Damage, MemoPointerPastTheEndFailsThatFieldOnly) {
    TempDir dir;
    makeTable(dir / "t");
    {
        // Record 5's memo block becomes 99999, far past the end of the memo file.
        std::vector<char> bytes = testing::readBytes(dir / "t.dbf");
        // The header length is the little-endian 16-bit value in bytes 8 and 9.
        std::uint16_t headerLength = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8));
        // Each record is 51 bytes: one deletion-flag byte, plus 40 for NAME and 10 for NOTE.
        // Skipping four records reaches record 5, and 1 + 40 more reaches NOTE, so at =
        // headerLength + 245.
        std::size_t at = headerLength + 4 * 51 + 1 + 40;
        // The ten-byte memo field holds the block number as right-aligned text.
        std::memcpy(&bytes[at], "     99999", 10);
        testing::writeBytes(dir / "t.dbf", bytes);
    }
    DbServer db(dir / "t");
    ASSERT_TRUE(db.isOpen());
    // goTo still succeeds here; only the memo read fails.
    EXPECT_TRUE(db.goTo(5));
    EXPECT_TRUE(db.fieldGet(Value("NOTE")).isNil());
    EXPECT_EQ(db.lastError().genCode, GenCode::kCorruption);
    EXPECT_EQ(fs::path(db.lastError().fileName).filename(), "t.fpt");
    // After the memo error, the NAME field of the same record still reads normally.
    EXPECT_EQ(db.fieldGet(Value("NAME")).text().substr(0, 4), "name");
    EXPECT_TRUE(db.goTo(6));
    // Records are numbered from 1 while makeTable counts from 0, so record 6 holds note 5.
    EXPECT_EQ(db.fieldGet(Value("NOTE")), Value("note 5"));
}

TEST(Damage, MissingFileAndDirectoryAreOpenErrors) {
    TempDir dir;
    // A name with no file behind it gives kOpen with the OS code ENOENT, and the reported name
    // carries the .dbf extension the engine added.
    DbServer missing(dir / "nada");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.lastError().genCode, GenCode::kOpen);
    EXPECT_EQ(missing.lastError().osCode, static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(fs::path(missing.lastError().fileName).filename(), "nada.dbf");
    // A directory whose name ends in .dbf does not open, and a later goTop fails with kNoTable.
    fs::create_directory(dir / "carpeta.dbf");
    DbServer folder(dir / "carpeta.dbf");
    EXPECT_FALSE(folder.isOpen());
    EXPECT_FALSE(folder.goTop());
    EXPECT_EQ(folder.lastError().genCode, GenCode::kNoTable);
}

}  // namespace
}  // namespace zaro::dbf
