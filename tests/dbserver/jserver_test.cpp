/*
 * Tests JServer through People, a subclass that defines two orders, over the four-person table
 * that PeopleTable writes before each test. Order changes are checked together with what the
 * server remembers: ordenRecordado and registroRecordado hold the order and record in force before
 * a change, siOrdenCambiado reports one, and popOrder and popOrderRecNo go back. Messages for bad
 * order requests are caught by the fixture's notice sink. Other tests cover blanking on delete,
 * regNuevo's choice between recycling a deleted record and appending, and compruebaFd, which
 * reports differences from listaCampos through a ListCollector.
 */
#include "dbserver/jserver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbf/file.h"
#include "dbserver/people_table.h"
#include "util/text.h"

namespace zaro::dbserver {
namespace {

using util::Value;

// Every call the structure check makes, in order.
class RecordingCollector : public ListCollector {
public:
    // Each callback becomes one string, so a whole report can be compared with a single vector;
    // list lines keep their leading "\r\n".
    void encabezado(int kind, std::string_view heading) override {
        calls.push_back("encabezado " + std::to_string(kind) + " " + std::string(heading));
    }
    void lista(bool open) override { calls.push_back(open ? "lista abre" : "lista cierra"); }
    void listaElem(std::string_view line) override { calls.push_back("elem" + std::string(line)); }
    std::vector<std::string> calls;
};

// Adds to PeopleTable a way to start every order test from the same known state.
class JServerTest : public PeopleTable {
protected:
    // A server with both orders built, in record order on record 3.
    void openIndexed(People& server) {
        // reindexa builds the orders that People defines, so exactly two must exist afterwards;
        // setOrder(0) then selects record order, and record 3 (PEPE) is what later tests expect to
        // be remembered.
        ASSERT_TRUE(server.isOpen()) << server.lastError().description;
        EXPECT_TRUE(server.reindexa());
        ASSERT_EQ(server.orderCount(), 2) << server.lastError().description;
        server.setOrder(Value(0));
        ASSERT_TRUE(server.goTo(3));
    }
};

// Right after opening, nothing has changed yet, so the remembered order and record equal the
// current ones.
TEST_F(JServerTest, OpeningRemembersOrderAndRecordInForce) {
    People server(file_);
    ASSERT_TRUE(server.isOpen());
    EXPECT_EQ(server.ordenRecordado(), server.indexOrd());
    EXPECT_EQ(server.registroRecordado(), server.recNo());
    EXPECT_FALSE(server.siOrdenCambiado());
    EXPECT_FALSE(server.siSoloLectura());
}

TEST_F(JServerTest, ReadOnlyServerCarriesItsFlagAndRefusesWrites) {
    // The third argument opens the table read-only; the delete must fail with kReadOnly and leave
    // record 1 as it was.
    JServer server(file_, dbf::ShareMode::kDefault, true);
    ASSERT_TRUE(server.isOpen());
    EXPECT_TRUE(server.siSoloLectura());
    ASSERT_TRUE(server.goTo(1));
    EXPECT_FALSE(server.borraRegistro());
    EXPECT_EQ(server.lastError().genCode, dbf::GenCode::kReadOnly);
    EXPECT_FALSE(server.deleted());
    EXPECT_EQ(server.fieldGet(Value("NOMBRE")).text(), "LUIS      ");
}

// The definitions in People pass true for NOMBRE and false for EDAD, and orderDescending reads
// back the opposite, so that flag means ascending.
TEST_F(JServerTest, ReindexaBuildsTheDefinedOrdersWithDirectionAndCondition) {
    People server(file_);
    openIndexed(server);
    EXPECT_EQ(server.orderName(1), "NOMBRE");
    EXPECT_FALSE(server.orderDescending(1));
    EXPECT_EQ(server.orderName(2), "EDAD");
    EXPECT_TRUE(server.orderDescending(2));
    EXPECT_EQ(server.orderFor(2), "EDAD >= 18");
    server.setOrder(Value("edad"));
    // EDAD >= 18 keeps LUIS 40, ANA 30 and MARTA 55, so 3 keys; descending puts MARTA first.
    EXPECT_EQ(server.orderKeyCount(), 3);  // PEPE (12) stays out
    EXPECT_TRUE(server.goTop());
    EXPECT_EQ(server.fieldGet(Value("NOMBRE")).text(), "MARTA     ");  // oldest first
}

TEST_F(JServerTest, OperationsPassOnTheEnginesWriteFailures) {
    People server(file_);
    openIndexed(server);
    // The fault is process-wide, so it is cleared before any check; close() below then writes
    // normally and must succeed.
    dbf::setFileFault([](dbf::FileOp op, const std::filesystem::path&) { return op == dbf::FileOp::kWrite ? ENOSPC : 0; });
    const bool reindexed = server.reindexa();
    const bool recycled = server.regNuevo(Value("NADIE"));  // an append
    dbf::setFileFault({});
    EXPECT_FALSE(reindexed);
    EXPECT_FALSE(recycled);
    EXPECT_EQ(server.lastError().genCode, dbf::GenCode::kWrite);
    EXPECT_EQ(server.lastError().osCode, static_cast<std::uint32_t>(ENOSPC));
    EXPECT_TRUE(server.close());
}

// The lower-case name still finds EDAD and answers logical true; the remembered values are those
// in force at the change, order 0 and record 3 from openIndexed.
TEST_F(JServerTest, SetOrderByLowerCaseNameRemembersAndPopOrderGoesBack) {
    People server(file_);
    openIndexed(server);
    const Value answer = server.setOrder(Value("edad"));
    EXPECT_TRUE(answer.isLogical() && answer.logical());
    EXPECT_EQ(server.indexOrd(), 2);
    EXPECT_TRUE(server.siOrdenCambiado());
    EXPECT_EQ(server.ordenRecordado(), 0);
    EXPECT_EQ(server.registroRecordado(), 3);
    EXPECT_TRUE(notices_.empty());

    // After the pop the roles swap: order 0 is current again and order 2 becomes the remembered
    // one.
    EXPECT_TRUE(server.popOrder());
    EXPECT_EQ(server.indexOrd(), 0);
    EXPECT_FALSE(server.siOrdenCambiado());
    EXPECT_EQ(server.ordenRecordado(), 2);  // what was current just before the pop
}

// First setOrder(1) and popOrder bring the server back to order 0 with order 1 remembered.
TEST_F(JServerTest, SetOrderToTheOrderInForceChangesNothing) {
    People server(file_);
    openIndexed(server);
    server.setOrder(Value(1));
    EXPECT_TRUE(server.popOrder());
    ASSERT_EQ(server.indexOrd(), 0);
    // Asking for the order already in force answers an integer, not the logical true of a real
    // change, and marks nothing as changed.
    const Value answer = server.setOrder(Value(0));
    EXPECT_TRUE(answer.isInteger());
    EXPECT_EQ(answer.integer(), 0);
    EXPECT_FALSE(server.siOrdenCambiado());
    EXPECT_TRUE(server.popOrder());  // nothing to go back to
    EXPECT_EQ(server.indexOrd(), 0);
}

// Both bad requests fall back to record order and each leaves one notice: the unknown name is
// shown upper-cased, the wrong kind by its type letter, with lines separated by "\r".
TEST_F(JServerTest, UnknownNameOrWrongKindShowsMessageAndSelectsRecordOrder) {
    People server(file_);
    openIndexed(server);
    server.setOrder(Value(2));
    server.setOrder(Value("ciudad"));
    EXPECT_EQ(server.indexOrd(), 0);
    EXPECT_EQ(lastMessage(), "No existe el orden CIUDAD en el fichero PEOPLE");

    server.setOrder(Value(1));
    server.setOrder(Value(true));
    EXPECT_EQ(server.indexOrd(), 0);
    EXPECT_EQ(lastMessage(), "SetOrder : Algo no esta bien procesando PEOPLE\rSe trata de pasar un tipo : L");
    EXPECT_EQ(notices_.size(), 2u);
}

// Unlike setOrder, ponOrden hands the name to the engine, which matches "Nombre" to order 1
// without any message.
TEST_F(JServerTest, PonOrdenLetsTheEngineResolveNames) {
    People server(file_);
    openIndexed(server);
    server.ponOrden(Value("Nombre"));
    EXPECT_EQ(server.indexOrd(), 1);
    EXPECT_TRUE(server.siOrdenCambiado());
    EXPECT_TRUE(notices_.empty());
    server.ponOrden(Value(1));  // the order in force
    EXPECT_FALSE(server.siOrdenCambiado());
}

// popOrderRecNo restores both the order and the record of the change (3), even though the cursor
// has since moved to record 2.
TEST_F(JServerTest, PopOrderRecNoReturnsToTheRecordOfTheOrderChange) {
    People server(file_);
    openIndexed(server);  // record 3
    server.setOrder(Value("NOMBRE"));
    EXPECT_TRUE(server.goTop());  // ANA, record 2
    ASSERT_EQ(server.recNo(), 2);
    EXPECT_TRUE(server.popOrderRecNo());
    EXPECT_EQ(server.indexOrd(), 0);
    EXPECT_EQ(server.recNo(), 3);
}

// Field numbers count from 1; registroACero(3) blanks ALTA, ACTIVO and NOTAS but keeps NOMBRE and
// EDAD, and registroACero(1) blanks every field.
TEST_F(JServerTest, RegistroACeroBlanksFromTheGivenFieldOn) {
    People server(file_);
    ASSERT_TRUE(server.goTo(1));
    EXPECT_TRUE(server.registroACero(3));
    EXPECT_EQ(server.fieldGet(Value(1)).text(), "LUIS      ");
    EXPECT_EQ(server.fieldGet(Value(2)).number(), 40);
    EXPECT_TRUE(server.fieldGet(Value(3)).date().isEmpty());
    EXPECT_FALSE(server.fieldGet(Value(4)).logical());
    EXPECT_EQ(server.fieldGet(Value(5)).text(), "");

    EXPECT_TRUE(server.registroACero(1));
    EXPECT_TRUE(util::isEmptyText(server.fieldGet(Value(1)).text()));
    EXPECT_EQ(server.fieldGet(Value(2)).number(), 0);
}

// The People server is closed at the end of the block, so a plain DbServer then reads what was
// stored: record 2 marked deleted with its fields blank, and the count still 4.
TEST_F(JServerTest, BorraRegistroLeavesTheDeletedRecordBlank) {
    {
        People server(file_);
        ASSERT_TRUE(server.goTo(2));
        EXPECT_TRUE(server.borraRegistro());
        EXPECT_TRUE(server.deleted());
    }
    dbf::DbServer check(file_);
    ASSERT_TRUE(check.goTo(2));
    EXPECT_TRUE(check.deleted());
    EXPECT_TRUE(util::isEmptyText(check.fieldGet(Value("NOMBRE")).text()));
    EXPECT_EQ(check.fieldGet(Value("EDAD")).number(), 0);
    EXPECT_EQ(check.recCount(), 4);
}

// goBottom then skip(1) leaves the cursor at eof; borraRegistro still answers true and none of the
// four records is deleted.
TEST_F(JServerTest, BorraRegistroWithoutCurrentRecordDoesNothing) {
    People server(file_);
    EXPECT_TRUE(server.goBottom());
    EXPECT_TRUE(server.skip(1));
    ASSERT_TRUE(server.eof());
    EXPECT_TRUE(server.borraRegistro());
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(server.goTo(n));
        EXPECT_FALSE(server.deleted()) << n;
    }
}

TEST_F(JServerTest, RegNuevoRecyclesADeletedBlankRecordOrAppends) {
    // setDeletedHidden is global state, so it is set back to false at the end of the test.
    dbf::setDeletedHidden(true);
    People server(file_);
    openIndexed(server);
    server.setOrder(Value("NOMBRE"));
    ASSERT_TRUE(server.goTo(2));
    // Deleting ANA blanks NOMBRE, so the NOMBRE order now holds a key of ten spaces for record 2.
    EXPECT_TRUE(server.borraRegistro());

    // Ten spaces match that blank deleted record, which is recalled instead of appended: recNo 2,
    // not deleted, count unchanged at 4.
    EXPECT_TRUE(server.regNuevo(Value(std::string(10, ' '))));
    EXPECT_EQ(server.recNo(), 2);
    EXPECT_FALSE(server.deleted());
    EXPECT_EQ(server.recCount(), 4);
    EXPECT_TRUE(dbf::deletedHidden()) << "the setting is restored";

    // ZOE matches no blank deleted record, so a fifth record is appended.
    EXPECT_TRUE(server.regNuevo(Value("ZOE")));
    EXPECT_EQ(server.recCount(), 5);
    EXPECT_EQ(server.recNo(), 5);
    dbf::setDeletedHidden(false);
}

TEST_F(JServerTest, RegNuevoOnALiveKeyOnlyPositions) {
    People server(file_);
    openIndexed(server);
    server.setOrder(Value("NOMBRE"));
    // MARTA is a live key on record 4, so regNuevo only moves there and adds nothing.
    EXPECT_TRUE(server.regNuevo(Value("MARTA")));
    EXPECT_EQ(server.recNo(), 4);
    EXPECT_EQ(server.recCount(), 4);
}

// Expects one field more than the table has.
class PeopleWithCity : public People {
public:
    using People::People;
    // The expected structure has a sixth field, CIUDAD, that the people table lacks, so
    // compruebaFd has a difference to report.
    dbf::Structure listaCampos() const override {
        dbf::Structure s = peopleStructure();
        s.push_back({"CIUDAD", 'C', 20, 0});
        return s;
    }
};

TEST_F(JServerTest, CompruebaFdOnAMatchingAnsiTableReportsNothing) {
    People server(file_);
    RecordingCollector collector;
    // A false answer means no difference was found, and the collector receives no call at all.
    EXPECT_FALSE(server.compruebaFd(collector));
    EXPECT_TRUE(collector.calls.empty());
}

TEST_F(JServerTest, CompruebaFdReportsAMissingFieldWithBlankActualSide) {
    PeopleWithCity server(file_);
    RecordingCollector collector;
    EXPECT_TRUE(server.compruebaFd(collector));
    // The missing field's actual side is 18 spaces, and its number is padded to two places ("
    // 6.").
    const std::vector<std::string> expected{
        "encabezado 4 Error en : PEOPLE", "lista abre",
        "elem\r\n 6. " + std::string(18, ' ') + " - FD : CIUDAD     C 20 0", "lista cierra"};
    EXPECT_EQ(collector.calls, expected);
}

TEST(StructureDifferenceLine, DescribesBothSides) {
    const dbf::FieldDescriptor actual{"IMPORTE", 'N', 12, 2};
    const dbf::FieldDescriptor expected{"IMPORTE", 'N', 14, 2};
    EXPECT_EQ(structureDifferenceLine(12, &actual, &expected),
              "\r\n12. IMPORTE    N 12 2 - FD : IMPORTE    N 14 2");
    // With no expected descriptor the FD side is left as 18 spaces; one-digit numbers take a
    // leading space, so 3 prints as " 3." and 12 as "12.".
    EXPECT_EQ(structureDifferenceLine(3, &actual, nullptr), "\r\n 3. IMPORTE    N 12 2 - FD : " + std::string(18, ' '));
}

}  // namespace
}  // namespace zaro::dbserver
