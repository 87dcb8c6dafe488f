/*
 * Tests the free helpers that work on an open DbServer: the state message, the live-record check,
 * building a tag in the table's own .cdx, naming that file, choosing a driver, opening a table by
 * name, copying a record to a list and back, and saving and restoring a position. They all run on
 * the PeopleTable fixture, so their notices can be checked. ServerFunctions adds a raw writer,
 * used to place files beside a table for driverFor and to make a damaged one for abreDbf.
 */
#include "dbserver/server_functions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dbf/open_servers.h"
#include "dbserver/people_table.h"

namespace zaro::dbserver {
namespace {

using util::Value;

class ServerFunctions : public PeopleTable {
protected:
    // Writes the bytes unchanged; an empty string makes an empty file whose presence alone is what
    // driverFor looks at.
    void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

TEST_F(ServerFunctions, MuestraEstadoShowsTheState) {
    dbf::DbServer server(file_);
    ASSERT_TRUE(server.goTo(3));
    muestraEstado(server);
    // The state reads as one message with "\r" between lines; past the last of 4 records Recno
    // shows 5, and Deleted shows NO there even though record 3 was deleted.
    EXPECT_EQ(lastMessage(), "Estado de PEOPLE\rRecno : 3\rDeleted : NO\rEOF : NO\rBOF : NO\rOrden : 0");
    EXPECT_TRUE(server.deleteRecord());
    EXPECT_TRUE(server.goBottom());
    EXPECT_TRUE(server.skip(1));
    muestraEstado(server);
    EXPECT_EQ(lastMessage(), "Estado de PEOPLE\rRecno : 5\rDeleted : NO\rEOF : SI\rBOF : NO\rOrden : 0");
}

// A record counts only while it is current and not deleted; a deleted record, eof and bof all
// answer false.
TEST_F(ServerFunctions, EstaEnUnRegistroOnlyOnALiveRecord) {
    dbf::DbServer server(file_);
    ASSERT_TRUE(server.goTo(2));
    EXPECT_TRUE(estaEnUnRegistro(server));
    EXPECT_TRUE(server.deleteRecord());
    EXPECT_FALSE(estaEnUnRegistro(server));
    EXPECT_TRUE(server.goBottom());
    EXPECT_TRUE(server.skip(1));
    EXPECT_FALSE(estaEnUnRegistro(server));
    EXPECT_TRUE(server.goTop());
    EXPECT_TRUE(server.skip(-1));
    EXPECT_FALSE(estaEnUnRegistro(server));
}

// The new tag becomes the controlling order, so goTop reaches the youngest person, PEPE (12).
TEST_F(ServerFunctions, CreaIndiceCdxBuildsATagInTheTablesOwnIndex) {
    dbf::DbServer server(file_);
    creaIndiceCdx(server, "POREDAD", "EDAD");
    ASSERT_EQ(server.orderCount(), 1) << server.lastError().description;
    EXPECT_EQ(server.orderName(1), "POREDAD");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "people.cdx"));
    EXPECT_TRUE(server.goTop());
    EXPECT_EQ(server.fieldGet(Value("NOMBRE")).text(), "PEPE      ");
}

// A final ".dbf" is matched in any case and only its letters are replaced, so the dot stays
// ("X.DBF" gives "X.cdx"); any other name gets "cdx" appended with no dot ("tabla" gives
// "tablacdx", "" gives "cdx").
TEST(Dbf2Cdx, ReplacesAFinalDbfOrAppends) {
    const struct { const char* name; const char* cdx; } cases[] = {
        {"X.DBF", "X.cdx"}, {"tabla.dbf", "tabla.cdx"}, {"datos/Tabla.Dbf", "datos/Tabla.cdx"},
        {"tabla", "tablacdx"}, {"", "cdx"}};
    for (const auto& c : cases) EXPECT_EQ(dbf2Cdx(c.name), c.cdx) << c.name;
}

// The base ends in a dot so each extension is appended to it; as the files appear, the answers
// change: with nothing beside the table 0x03 and 245 give DBFCDX and 139 DBFMDX, a .DBT makes 0x83
// give DBFNTX, a .mdx turns 0x03 into DBFMDX, and a .fpt turns 139 into DBFCDX.
TEST_F(ServerFunctions, DriverFollowsVersionByteAndFilesBeside) {
    const std::string base = (folder_ / "t.").string();
    EXPECT_EQ(driverFor(0x03, base), "DBFCDX");  // a bare table
    EXPECT_EQ(driverFor(139, base), "DBFMDX");
    EXPECT_EQ(driverFor(245, base), "DBFCDX");
    writeBytes(base + "DBT", "");  // upper case, as tables made on Windows
    EXPECT_EQ(driverFor(0x83, base), "DBFNTX");
    EXPECT_EQ(driverFor(139, base), "DBFMDX");
    writeBytes(base + "mdx", "");
    EXPECT_EQ(driverFor(0x03, base), "DBFMDX");
    writeBytes(base + "fpt", "");
    EXPECT_EQ(driverFor(139, base), "DBFCDX");
}

TEST_F(ServerFunctions, AbreDbfChoosesTheDriverOfTheTablesFiles) {
    const dbf::Structure withMemo{{"NOMBRE", 'C', 10, 0}, {"NOTAS", 'M', 10, 0}};
    ASSERT_TRUE(dbf::DbServer::createTable(folder_ / "mdx.dbf", withMemo, "DBFMDX"));  // version 139, a .dbt
    ASSERT_TRUE(dbf::DbServer::createTable(folder_ / "ntx.dbf", withMemo, "DBFNTX"));  // version 131, a .dbt
    const struct { const char* name; const char* driver; } cases[] = {
        {"people.dbf", "DBFCDX"}, {"mdx.dbf", "DBFMDX"}, {"ntx.dbf", "DBFNTX"}};
    for (const auto& c : cases) {
        // The padded name must still open, so surrounding spaces are trimmed; a null answer means
        // the table was not opened.
        auto server = abreDbf("  " + (folder_ / c.name).string() + "  ");
        ASSERT_NE(server, nullptr) << c.name << ": " << lastMessage();
        EXPECT_EQ(server->driver(), c.driver) << c.name;
        EXPECT_EQ(server->recCount(), std::string(c.name) == "people.dbf" ? 4 : 0);
    }
    EXPECT_TRUE(notices_.empty());
}

// Only names ending in .dbf are tried; the copy named peopledbf exists but is still refused, and
// none of these three names produces a notice.
TEST_F(ServerFunctions, AbreDbfRefusesNamesThatAreNotDbfTablesWithoutMessage) {
    // "peopledbf" ends in DBF, but the engine would open "peopledbf.dbf".
    std::filesystem::copy_file(file_, folder_ / "peopledbf");
    for (const std::string& name : {(folder_ / "people.txt").string(), (folder_ / "peopledbf").string(), std::string("")})
        EXPECT_EQ(abreDbf(name), nullptr) << name;
    EXPECT_TRUE(notices_.empty());
}

TEST_F(ServerFunctions, AbreDbfReportsAMissingFile) {
    const std::string name = (folder_ / "nada.dbf").string();
    EXPECT_EQ(abreDbf(name), nullptr);
    // The notice is "Error abriendo : ", the name as given, "\r\n" and then the system's text.
    EXPECT_EQ(lastMessage(), "Error abriendo : " + name + "\r\nNo such file or directory");
}

TEST_F(ServerFunctions, AbreDbfReportsADamagedTableWithTheEnginesError) {
    const std::filesystem::path damaged = folder_ / "roto.dbf";
    // A few bytes that the engine cannot open as a table; the notice must carry something after
    // the prefix, namely the engine's own description.
    writeBytes(damaged, std::string("\x03\x7A\x01\x01\xFF\xFF\xFF\x7F\x05\x00", 10));
    dbf::DbError error;
    EXPECT_EQ(abreDbf(damaged.string(), &error), nullptr);
    EXPECT_NE(error.genCode, dbf::GenCode::kNone);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(lastMessage().rfind("Error abriendo : " + damaged.string() + "\r\n", 0), 0u) << lastMessage();
    EXPECT_NE(lastMessage(), "Error abriendo : " + damaged.string() + "\r\n");
}

TEST_F(ServerFunctions, AbreDbfSaysNothingOfARefusalAnsweredQuietly) {
    // The exclusive holder makes the next opening fail with a sharing violation.
    dbf::DbServer holder(file_, dbf::ShareMode::kExclusive);
    ASSERT_TRUE(holder.isOpen());
    // The handler answers kFail after setting netErr, and abreDbf then adds no notice; both the
    // handler and netErr are global, so they are reset afterwards.
    dbf::setOpenFailureHandler([](const dbf::DbError&, std::string_view) {
        dbf::setNetErr(true);
        return dbf::OpenFailureAnswer::kFail;
    });
    dbf::DbError error;
    const std::size_t before = notices_.size();
    EXPECT_EQ(abreDbf(file_.string(), &error), nullptr);
    dbf::setOpenFailureHandler({});
    EXPECT_TRUE(dbf::netErr());
    EXPECT_EQ(error.osCode, dbf::kOsSharingViolation);
    EXPECT_EQ(notices_.size(), before);
    dbf::setNetErr(false);
}

TEST_F(ServerFunctions, RecordListRoundTrip) {
    dbf::DbServer server(file_);
    ASSERT_TRUE(server.goTo(2));
    // The list starts with the record number, followed by the five fields in order, 6 values in
    // all.
    util::ValueList record = aDbf2Array(server);
    ASSERT_EQ(record.size(), 6u);
    EXPECT_EQ(record[0].integer(), 2);
    EXPECT_EQ(record[1].text(), "ANA       ");
    EXPECT_EQ(record[2].number(), 30);
    EXPECT_EQ(record[5].text(), "nota de ANA");

    record.push_back(Value("de sobra"));  // more values than fields: the rest are ignored
    ASSERT_TRUE(server.goTo(4));
    // The leading record number is not used to move: the values go into the current record 4, and
    // the extra seventh value is skipped.
    array2Dbf(server, record);
    EXPECT_EQ(server.recNo(), 4);
    EXPECT_EQ(server.fieldGet(Value("NOMBRE")).text(), "ANA       ");
    EXPECT_EQ(server.fieldGet(Value("NOTAS")).text(), "nota de ANA");
    EXPECT_EQ(server.lastError().genCode, dbf::GenCode::kNone) << server.lastError().description;
    array2Dbf(server, {});  // nothing to put
}

TEST_F(ServerFunctions, PositionMarkJustTakenChangesNothing) {
    dbf::DbServer server(file_);
    creaIndiceCdx(server, "NOMBRE", "NOMBRE");
    // Scope 0 is the top scope, which the mark reports as topScope.
    server.setOrderScope(0, Value("B"));
    server.setFilter("EDAD > 20");
    EXPECT_TRUE(server.goTop());
    const PositionMark mark = marcaPosicion(server);
    EXPECT_EQ(mark.order, 1);
    EXPECT_EQ(mark.filter, "EDAD > 20");
    EXPECT_EQ(mark.topScope.text(), "B");
    // A mark taken a moment ago matches the current state, so restoring has nothing to change and
    // answers false.
    EXPECT_FALSE(recuperaPosicion(server, mark));
}

TEST_F(ServerFunctions, RecuperaPosicionRestoresOrderScopesFilterAndRecord) {
    dbf::DbServer server(file_);
    creaIndiceCdx(server, "NOMBRE", "NOMBRE");
    server.setFilter("EDAD > 20");
    ASSERT_TRUE(server.goTo(4));
    const PositionMark mark = marcaPosicion(server);

    // The order, filter and record are all changed away from the mark before restoring.
    server.setOrder(0);
    server.clearFilter();
    EXPECT_TRUE(server.goTo(1));
    EXPECT_TRUE(recuperaPosicion(server, mark));
    EXPECT_EQ(server.indexOrd(), 1);
    EXPECT_EQ(server.filter(), "EDAD > 20");
    EXPECT_EQ(server.recNo(), 4);

    // A bottom scope set after the mark is cleared by restoring, since the mark held none;
    // likewise a mark with an empty filter clears the filter.
    server.setOrderScope(1, Value("M"));
    EXPECT_TRUE(recuperaPosicion(server, mark));
    EXPECT_TRUE(server.orderScope(1).isNil());

    PositionMark noFilter = mark;
    noFilter.filter.clear();
    EXPECT_TRUE(recuperaPosicion(server, noFilter));
    EXPECT_EQ(server.filter(), "");
}

// On a JServer the order is restored through the server's own order change, so the remembered
// order 0 and the changed flag are updated as for a direct setOrder.
TEST_F(ServerFunctions, RecuperaPosicionGoesThroughAJServersOwnOrderChange) {
    People server(file_);
    EXPECT_TRUE(server.reindexa());
    server.setOrder(Value(0));
    EXPECT_TRUE(server.goTo(2));
    PositionMark mark = marcaPosicion(server);
    mark.order = 2;
    EXPECT_TRUE(recuperaPosicion(server, mark));
    EXPECT_EQ(server.indexOrd(), 2);
    EXPECT_TRUE(server.siOrdenCambiado());
    EXPECT_EQ(server.ordenRecordado(), 0);
}

}  // namespace
}  // namespace zaro::dbserver
