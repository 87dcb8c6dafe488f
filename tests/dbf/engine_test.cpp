// Tables: creation, fields, record navigation, deletion, locking, drivers.
#include "test_support.h"

#include "dbf/db_server.h"

namespace zaro::dbf {
namespace {

using testing::TempDir;
using util::Date;
using util::Value;

// Runs the table engine end to end through DbServer: creating tables, writing records with
// fieldPut, reopening them and reading the values back, moving between records, deleting and
// recalling, refusing bad values, sharing and read-only modes, zap, and driver-specific files. Row
// and appendRow let the first test write each record of the sample structure with one call. That
// test runs once for each of the DBFCDX, DBFNTX and DBFMDX drivers. Every test builds its files in
// its own TempDir.
struct Row {
    int codigo;
    const char* nombre;
    Date fecha;
    bool activo;
    double importe;
    std::string notas;
};

// Appends a record and writes every field, one per call. Fields are named in upper case, by
// position (5 is IMPORTE in the sample structure) and by Symbol. A nil result from fieldPut means
// the value was refused. IMPORTE is written with 2 decimals.
void appendRow(DbServer& db, const Row& r) {
    ASSERT_TRUE(db.append()) << db.lastError().description;
    EXPECT_FALSE(db.fieldPut(Value("CODIGO"), Value(r.codigo)).isNil()) << db.lastError().description;
    EXPECT_FALSE(db.fieldPut(Value("NOMBRE"), Value(r.nombre)).isNil());
    EXPECT_FALSE(db.fieldPut(Value("FECHA"), Value(r.fecha)).isNil());
    EXPECT_FALSE(db.fieldPut(Value("ACTIVO"), Value(r.activo)).isNil());
    EXPECT_FALSE(db.fieldPut(Value(5), Value(r.importe, 2)).isNil());
    EXPECT_FALSE(db.fieldPut(Value(util::Symbol("NOTAS")), Value(r.notas)).isNil()) << db.lastError().description;
}

// fromYmd returns an optional, which is dereferenced here; 29 February 2024 is a valid leap day.
const Date kDay = *Date::fromYmd(2024, 2, 29);

class EngineTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EngineTest, WrittenRecordsReadBackAfterReopening) {
    TempDir dir;
    const std::string driver = GetParam();
    ASSERT_TRUE(DbServer::createTable(dir / "clientes", testing::sampleStructure(), driver));
    // A 3000-byte memo whose first byte lies outside ASCII, to show that long and non-ASCII memo
    // text survive the round trip.
    std::string longNote(3000, 'x');
    longNote[0] = '\xB7';
    {
        DbServer db(dir / "clientes", ShareMode::kDefault, false, driver);
        ASSERT_TRUE(db.isOpen()) << db.lastError().description;
        appendRow(db, {1, "Ana", kDay, true, 1234.5, "nota corta"});
        // -0.004 at two decimals is stored as zero, which the reads below expect as 0.0. Date()
        // writes a blank date.
        appendRow(db, {2, "Bernardo", Date(), false, -0.004, longNote});
        // 99999999.99 takes 11 characters, which fits IMPORTE's width of 12.
        appendRow(db, {3, "Carmen", kDay, true, 99999999.99, ""});
        ASSERT_TRUE(db.close());
    }
    // Reopened with the .dbf extension spelled out, which must reach the same table as the bare
    // name used to create it.
    DbServer db(dir / "clientes.dbf", ShareMode::kDefault, false, driver);
    ASSERT_TRUE(db.isOpen()) << db.lastError().description;
    EXPECT_EQ(db.recCount(), 3);
    EXPECT_EQ(db.dbStruct(), (Structure{{"CODIGO", 'N', 8, 0}, {"NOMBRE", 'C', 20, 0}, {"FECHA", 'D', 8, 0},
                                        {"ACTIVO", 'L', 1, 0}, {"IMPORTE", 'N', 12, 2}, {"NOTAS", 'M', 10, 0}}));
    ASSERT_TRUE(db.goTo(2));
    // Field names match regardless of case, and character values come back padded with blanks to
    // the field's width of 20.
    EXPECT_EQ(db.fieldGet(Value("nombre")), Value("Bernardo            "));
    EXPECT_EQ(db.fieldGet(Value("FECHA")), Value(Date()));
    EXPECT_EQ(db.fieldGet(Value("ACTIVO")), Value(false));
    Value importe = db.fieldGet(Value("IMPORTE"));
    EXPECT_EQ(importe.number(), 0.0);
    EXPECT_EQ(importe.decimals(), 2);
    EXPECT_EQ(db.fieldGet(Value("NOTAS")), Value(longNote));
    ASSERT_TRUE(db.goTo(1));
    // Position 1 is CODIGO, read back as a number with no decimals.
    EXPECT_EQ(db.fieldGet(Value(1)), Value(1.0, 0));
    EXPECT_EQ(db.fieldGet(Value("FECHA")), Value(kDay));
    EXPECT_EQ(db.fieldGet(Value("IMPORTE")).number(), 1234.5);
    EXPECT_EQ(db.fieldGet(Value("NOTAS")), Value("nota corta"));
    ASSERT_TRUE(db.goTo(3));
    EXPECT_EQ(db.fieldGet(Value("NOTAS")), Value(""));
    // A memo rewritten keeps its new text.
    EXPECT_EQ(db.fieldPut(Value("NOTAS"), Value("otra")), Value("otra"));
    // Moving to another record and back before reading shows that the rewritten memo stays after
    // the record is left.
    ASSERT_TRUE(db.goTo(1));
    ASSERT_TRUE(db.goTo(3));
    EXPECT_EQ(db.fieldGet(Value("NOTAS")), Value("otra"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, EngineTest, ::testing::Values("DBFCDX", "DBFNTX", "DBFMDX"));

TEST(Engine, FileEndsWithEofMarkAndHeaderCountsRecords) {
    TempDir dir;
    ASSERT_TRUE(DbServer::createTable(dir / "t", {{"A", 'C', 3, 0}}));
    {
        DbServer db(dir / "t");
        ASSERT_TRUE(db.append());
        db.fieldPut(Value("A"), Value("xyz"));
        ASSERT_TRUE(db.append());
    }
    std::vector<char> bytes = testing::readBytes(dir / "t.dbf");
    // A 32-byte header, one 32-byte field descriptor, a terminator byte, two 4-byte records
    // (deletion flag plus A's 3 bytes) and the end mark make 70 bytes.
    ASSERT_EQ(bytes.size(), 32u + 32 + 1 + 2 * 4 + 1);
    EXPECT_EQ(bytes[0], 0x03);
    // The record count is stored at offset 4, and with two records its low byte is 2.
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes.back(), 0x1A);
    // The eight bytes before the end mark are record 1 (a blank flag and xyz) followed by the
    // all-blank record 2.
    EXPECT_EQ(std::string(bytes.end() - 9, bytes.end() - 1), " xyz    ");
}

TEST(Engine, NavigationInRecordOrderStopsAtBothEnds) {
    TempDir dir;
    ASSERT_TRUE(DbServer::createTable(dir / "t", {{"N", 'N', 3, 0}}));
    DbServer db(dir / "t");
    // An empty table is at both the end and the beginning.
    EXPECT_TRUE(db.eof());
    EXPECT_TRUE(db.bof());
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(db.append());
        db.fieldPut(Value("N"), Value(i));
    }
    EXPECT_TRUE(db.goTop());
    EXPECT_EQ(db.recNo(), 1);
    EXPECT_TRUE(db.skip(2));
    EXPECT_EQ(db.recNo(), 3);
    // Skipping past the last record leaves the position one past it, here record 5.
    EXPECT_TRUE(db.skip(5));
    EXPECT_TRUE(db.eof());
    EXPECT_EQ(db.recNo(), 5);
    EXPECT_EQ(db.fieldGet(Value("N")), Value(0.0, 0));  // the blank record at end of file
    EXPECT_TRUE(db.skip(-1));
    EXPECT_EQ(db.recNo(), 4);
    // Skipping back past record 1 sets bof and stays on record 1.
    EXPECT_TRUE(db.skip(-10));
    EXPECT_TRUE(db.bof());
    EXPECT_EQ(db.recNo(), 1);
    EXPECT_TRUE(db.goBottom());
    EXPECT_EQ(db.recNo(), 4);
    // goTo a record past the end fails and leaves the position at end of file.
    EXPECT_FALSE(db.goTo(9));
    EXPECT_TRUE(db.eof());
}

TEST(Engine, DeletedRecordsHiddenOnlyWhileTheSettingIsOn) {
    TempDir dir;
    ASSERT_TRUE(DbServer::createTable(dir / "t", {{"N", 'N', 3, 0}}));
    DbServer db(dir / "t");
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(db.append());
    EXPECT_TRUE(db.goTo(2));
    ASSERT_TRUE(db.deleteRecord());
    EXPECT_TRUE(db.goTo(4));
    ASSERT_TRUE(db.deleteRecord());
    EXPECT_TRUE(db.deleted());
    // setDeletedHidden is not tied to db. It is turned off again before the checks, so later tests
    // find it off.
    setDeletedHidden(true);
    std::vector<std::int64_t> seen;
    for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip())) seen.push_back(db.recNo());
    EXPECT_TRUE(db.goBottom());
    std::int64_t bottom = db.recNo();
    setDeletedHidden(false);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 3}));
    // With deleted records hidden, goBottom passes over record 4 and settles on record 3.
    EXPECT_EQ(bottom, 3);
    seen.clear();
    for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip())) seen.push_back(db.recNo());
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_TRUE(db.goTo(2));
    // recall clears record 2's deletion mark. The reopened table shows that the change was kept
    // and that record 4 is still deleted.
    ASSERT_TRUE(db.recall());
    EXPECT_TRUE(db.close());
    DbServer again(dir / "t");
    EXPECT_TRUE(again.goTo(2));
    EXPECT_FALSE(again.deleted());
    EXPECT_TRUE(again.goTo(4));
    EXPECT_TRUE(again.deleted());
}

TEST(Engine, RefusedValuesLeaveTheRecordAndReportWhy) {
    TempDir dir;
    ASSERT_TRUE(DbServer::createTable(dir / "t", testing::sampleStructure()));
    DbServer db(dir / "t");
    ASSERT_TRUE(db.append());
    db.fieldPut(Value("CODIGO"), Value(7));
    // Text written into the numeric CODIGO is refused with kDataType, and the 7 already there
    // stays.
    EXPECT_TRUE(db.fieldPut(Value("CODIGO"), Value("siete")).isNil());
    EXPECT_EQ(db.lastError().genCode, GenCode::kDataType);
    // 123456789 needs 9 digits, one more than CODIGO's width of 8, so it is refused with
    // kDataWidth.
    EXPECT_TRUE(db.fieldPut(Value("CODIGO"), Value(123456789)).isNil());
    EXPECT_EQ(db.lastError().genCode, GenCode::kDataWidth);
    // An unknown field name gives kArgument. The read that follows shows CODIGO still holds 7.
    EXPECT_TRUE(db.fieldGet(Value("NOPE")).isNil());
    EXPECT_EQ(db.lastError().genCode, GenCode::kArgument);
    EXPECT_EQ(db.fieldGet(Value("CODIGO")), Value(7.0, 0));
    // Text longer than the field is cut to it, as xBase stores it.
    EXPECT_EQ(db.fieldPut(Value("NOMBRE"), Value(std::string(25, 'a'))), Value(std::string(20, 'a')));
}

TEST(Engine, ExclusiveOpeningRefusesASecondOpeningWithSharingViolation) {
    TempDir dir;
    ASSERT_TRUE(DbServer::createTable(dir / "t", {{"N", 'N', 3, 0}}));
    DbServer first(dir / "t", ShareMode::kExclusive);
    ASSERT_TRUE(first.isOpen());
    EXPECT_TRUE(first.append());
    EXPECT_TRUE(first.flush());
    std::vector<char> before = testing::readBytes(dir / "t.dbf");
    // Every share mode is refused, even a read-only opening (third argument true). Each refusal
    // carries the OS sharing-violation code and names the table file.
    for (ShareMode mode : {ShareMode::kExclusive, ShareMode::kShared, ShareMode::kDefault}) {
        DbServer second(dir / "t", mode, true);
        EXPECT_FALSE(second.isOpen());
        EXPECT_EQ(second.lastError().genCode, GenCode::kOpen);
        EXPECT_EQ(second.lastError().osCode, kOsSharingViolation);
        EXPECT_NE(second.lastError().fileName.find("t.dbf"), std::string::npos);
    }
    // The refused openings wrote nothing to the file.
    EXPECT_EQ(testing::readBytes(dir / "t.dbf"), before);
    EXPECT_TRUE(first.close());
    // Two shared openings can coexist, but an exclusive one is refused while they hold the table.
    DbServer a(dir / "t", ShareMode::kShared), b(dir / "t", ShareMode::kShared);
    EXPECT_TRUE(a.isOpen());
    EXPECT_TRUE(b.isOpen());
    DbServer c(dir / "t", ShareMode::kExclusive);
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(c.lastError().osCode, kOsSharingViolation);
    // Nor is a table in use replaced by a new one.
    DbError error;
    // createTable reports through an optional DbError pointer, and the empty braces select the
    // default driver.
    EXPECT_FALSE(DbServer::createTable(dir / "t", {{"X", 'C', 1, 0}}, {}, &error));
    EXPECT_EQ(error.genCode, GenCode::kCreate);
    EXPECT_EQ(error.osCode, kOsSharingViolation);
    // The open table keeps its one record and one field after the refused create.
    EXPECT_EQ(a.recCount(), 1);
    EXPECT_EQ(a.fCount(), 1);
    EXPECT_EQ(testing::readBytes(dir / "t.dbf"), before);
}

TEST(Engine, ReadOnlyTableRefusesChanges) {
    TempDir dir;
    ASSERT_TRUE(DbServer::createTable(dir / "t", {{"N", 'N', 3, 0}}));
    { DbServer db(dir / "t"); ZARO_OK(db.append()); }
    DbServer db(dir / "t", ShareMode::kDefault, true);
    ASSERT_TRUE(db.isOpen());
    EXPECT_TRUE(db.goTop());
    // In read-only mode fieldPut, append, deleteRecord and zap all fail, and fieldPut sets
    // kReadOnly.
    EXPECT_TRUE(db.fieldPut(Value("N"), Value(3)).isNil());
    EXPECT_EQ(db.lastError().genCode, GenCode::kReadOnly);
    EXPECT_FALSE(db.append());
    EXPECT_FALSE(db.deleteRecord());
    EXPECT_FALSE(db.zap());
}

TEST(Engine, ZapEmptiesTableMemoAndOrders) {
    TempDir dir;
    ASSERT_TRUE(DbServer::createTable(dir / "t", testing::sampleStructure()));
    DbServer db(dir / "t");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(db.append());
        // Each record gets a 200-byte memo, so the memo file has content for zap to clear.
        db.fieldPut(Value("NOTAS"), Value(std::string(200, 'n')));
    }
    ASSERT_TRUE(db.createOrder("CODIGO", {}, "CODIGO"));
    // zap clears the records and the order's keys in one call.
    ASSERT_TRUE(db.zap());
    EXPECT_EQ(db.recCount(), 0);
    EXPECT_EQ(db.orderKeyCount(), 0);
    EXPECT_TRUE(db.eof());
    EXPECT_TRUE(db.close());
    // After zap and close the memo file is back to 512 bytes, although three memos had been
    // written.
    EXPECT_EQ(std::filesystem::file_size(dir / "t.fpt"), 512u);
    DbServer again(dir / "t");
    EXPECT_EQ(again.recCount(), 0);
    // The order itself survives zap; only its keys are gone.
    EXPECT_EQ(again.orderCount(), 1);
}

TEST(Engine, DbaseDriversKeepDbtMemosAndRefuseOrders) {
    // DBFNTX and DBFMDX create a .dbt memo file instead of .fpt. createOrder fails with
    // kUnsupported and a description that names DBFCDX, and no .cdx file is created.
    for (const char* driver : {"DBFNTX", "DBFMDX"}) {
        TempDir dir;
        ASSERT_TRUE(DbServer::createTable(dir / "t", testing::sampleStructure(), driver));
        EXPECT_TRUE(std::filesystem::exists(dir / "t.dbt"));
        EXPECT_FALSE(std::filesystem::exists(dir / "t.fpt"));
        DbServer db(dir / "t", ShareMode::kDefault, false, driver);
        ASSERT_TRUE(db.isOpen());
        EXPECT_FALSE(db.createOrder("CODIGO", {}, "CODIGO"));
        EXPECT_EQ(db.lastError().genCode, GenCode::kUnsupported);
        EXPECT_NE(db.lastError().description.find("DBFCDX"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir / "t.cdx"));
    }
}

TEST(Engine, NamesAndSettings) {
    TempDir dir;
    ASSERT_TRUE(DbServer::createTable(dir / "Video", {{"X", 'N', 5, 0}}));
    DbServer db(dir / "Video");
    // The alias is the file stem in upper case, while fileSpec keeps the name's case and adds .dbf
    // when no extension is given.
    EXPECT_EQ(db.alias(), "VIDEO");
    EXPECT_EQ(db.fileSpec(".cdx"), dir / "Video.cdx");
    EXPECT_EQ(db.fileSpec(), dir / "Video.dbf");
    EXPECT_TRUE(db.isAnsi());
    EXPECT_EQ(db.fCount(), 1);
    EXPECT_EQ(db.fieldPos("x"), 1);
    // The defaults are the DBFCDX driver and exclusive opening.
    EXPECT_EQ(defaultDriver(), "DBFCDX");
    EXPECT_TRUE(defaultExclusive());
    // An unknown driver name makes the open fail with kUnsupported.
    DbServer bad(dir / "Video", ShareMode::kDefault, false, "DBFXYZ");
    EXPECT_FALSE(bad.isOpen());
    EXPECT_EQ(bad.lastError().genCode, GenCode::kUnsupported);
}

}  // namespace
}  // namespace zaro::dbf
