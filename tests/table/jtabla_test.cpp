/*
 * Checks JTabla, a record cursor over two lists shared with whoever builds it: a structure of
 * name, type letter, length and decimals entries, and a list of rows, each a list of values. The
 * tests follow its record pointer, whose BOF and EOF flags and position one past the last row
 * behave like a dBASE work area. fieldPut changes a buffered row that reaches the shared list only
 * on commit or when the pointer moves. Field lookup, defaults by type letter, seek, sort, the row
 * cap and text conversions by column type are covered as well.
 */
#include "table/jtabla.h"

#include <gtest/gtest.h>

#include "support/settings_guard.h"
#include "util/settings.h"

namespace zaro::table {
namespace {

using util::List;
using util::Symbol;
using util::Value;
using util::ValueList;

// Three character columns; each entry is name, type letter, length and decimals.
List tapeStructure() {
    return std::make_shared<ValueList>(ValueList{
        Value::makeList({"OPERACION", "C", 5, 0}),
        Value::makeList({"IMPORTE", "C", 20, 0}),
        Value::makeList({"TOTAL", "C", 20, 0}),
    });
}

List rowsOf(std::initializer_list<const char*> firstColumn) {
    auto rows = std::make_shared<ValueList>();
    // One row per string, with the other two columns empty.
    for (const char* s : firstColumn) rows->push_back(Value::makeList({s, "", ""}));
    return rows;
}

// Reads the shared list directly, past the cursor's buffer, so it shows only what has been written
// back. i counts from 0 while recNo counts from 1.
std::string firstOf(const List& rows, std::size_t i) { return (*(*rows)[i].list())[0].text(); }

TEST(JTabla, EmptyTableAnswersDefaultsAndRefusesMoves) {
    JTabla t(tapeStructure(), std::make_shared<ValueList>());
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    // Even with no rows the pointer sits at 1, with both flags set.
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.recCount(), 0);
    EXPECT_EQ(t.fieldGet(1), Value(""));
    EXPECT_FALSE(t.skip());
    EXPECT_FALSE(t.seek(Value("")));
    t.goTop();
    t.goTo(3);
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_TRUE(t.eof());
}

TEST(JTabla, AppendAddsDefaultRowSharedWithCreator) {
    auto rows = std::make_shared<ValueList>();
    JTabla t(tapeStructure(), rows);
    ASSERT_TRUE(t.append());
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_FALSE(t.eof());
    EXPECT_FALSE(t.bof());
    EXPECT_EQ(t.fieldGet(Symbol("TOTAL")), Value(""));
    t.fieldPut("IMPORTE", "12");
    EXPECT_EQ((*(*rows)[0].list())[1], Value("")) << "the stored row changes only on write-back";
    t.commit();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*(*rows)[0].list())[1], Value("12"));
}

// C and M default to empty text, N to 0, D to an empty date and L to false. An unknown type letter
// or field name gives nil. emptyRow pads character columns to their length, so a C of 3 gives
// three blanks.
TEST(JTabla, DefaultsByTypeLetterAndEmptyRow) {
    auto structure = std::make_shared<ValueList>(ValueList{
        Value::makeList({"C", "C", 3, 0}), Value::makeList({"N", "N", 8, 2}),
        Value::makeList({"D", "D", 8, 0}), Value::makeList({"L", "L", 1, 0}),
        Value::makeList({"M", "M", 10, 0}), Value::makeList({"X", "X", 4, 0})});
    JTabla t(structure, std::make_shared<ValueList>());
    EXPECT_EQ(t.defaultValue(1), Value(""));
    EXPECT_EQ(t.defaultValue(2), Value(0));
    EXPECT_EQ(t.defaultValue(3), Value(util::Date()));
    EXPECT_EQ(t.defaultValue(4), Value(false));
    EXPECT_EQ(t.defaultValue(5), Value(""));
    EXPECT_TRUE(t.defaultValue(6).isNil());
    EXPECT_TRUE(t.defaultValue("NADA").isNil());
    const List empty = t.emptyRow();
    EXPECT_EQ((*empty)[0], Value("   "));
    EXPECT_EQ((*empty)[1], Value(0));
}

TEST(JTabla, SkipAtBothEnds) {
    JTabla t(tapeStructure(), rowsOf({"a", "b", "c"}));
    // Skipping back from row 1 answers true but stays on 1 with BOF set, where estaEnUnRegistro is
    // false.
    EXPECT_TRUE(t.skip(-1));
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.estaEnUnRegistro());
    EXPECT_TRUE(t.skip());
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_EQ(t.fieldGet(1), Value("b"));
    t.goBottom();
    // Past the last of 3 rows the pointer is 4, one past the end, with EOF set. Reads there give
    // defaults and writes store nothing.
    EXPECT_FALSE(t.skip(1));
    EXPECT_EQ(t.recNo(), 4);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.fieldGet(1), Value(""));
    EXPECT_EQ(t.fieldPut(1, "zz"), Value(""));
    t.goBottom();
    EXPECT_EQ(t.fieldGet(1), Value("c")) << "FIELDPUT at EOF stores nothing";
    // Huge skips clamp to the ends: forward answers false at 4, and backward answers true at 1.
    EXPECT_FALSE(t.skip(1000000000000LL));
    EXPECT_EQ(t.recNo(), 4);
    EXPECT_TRUE(t.skip(-1000000000000LL));
    EXPECT_EQ(t.recNo(), 1);
}

TEST(JTabla, PutThenMoveWritesBack) {
    auto rows = rowsOf({"a", "b", "c"});
    JTabla t(tapeStructure(), rows);
    t.goTo(2);
    t.fieldPut("OPERACION", "x");
    // Moving away writes the buffered edit back, so returning reads x.
    t.goTop();
    t.goTo(2);
    EXPECT_EQ(t.fieldGet(1), Value("x"));
    t.fieldPut(1, "y");
    t.skip(0);
    EXPECT_EQ(t.fieldGet(1), Value("y")) << "SKIP 0 writes back before it re-reads";
    EXPECT_EQ(firstOf(rows, 1), "y");
}

TEST(JTabla, MovingOffAnUnwrittenRowLeavesTheCreatorsEditAlone) {
    auto rows = rowsOf({"a", "b"});
    JTabla t(tapeStructure(), rows);
    t.goTo(2);
    (*rows)[1] = Value::makeList({"z", "", ""});  // the creator's own edit
    // Row 2 was never written through the cursor, so leaving it does not overwrite the creator's
    // own change.
    t.goTop();
    EXPECT_EQ(firstOf(rows, 1), "z");
    t.goTo(2);
    EXPECT_EQ(t.fieldGet(1), Value("z"));
}

TEST(JTabla, GotoOutsideTheRows) {
    JTabla t(tapeStructure(), rowsOf({"a", "b", "c"}));
    // goTo(9) on 3 rows lands on 4 with EOF set.
    t.goTo(9);
    EXPECT_EQ(t.recNo(), 4);
    EXPECT_TRUE(t.eof());
    t.goTo(0);
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_TRUE(t.bof());
    EXPECT_TRUE(t.eof()) << "GOTO above the first row keeps the EOF flag";
    EXPECT_EQ(t.fieldGet(1), Value(""));
    // setRecNo answers the new record number.
    EXPECT_EQ(t.setRecNo(2), 2);
    EXPECT_EQ(t.fieldGet(1), Value("b"));
    EXPECT_TRUE(t.orderKeyGoto(3));
    EXPECT_EQ(t.orderKeyNo(), 3);
}

TEST(JTabla, FieldPosDesignators) {
    JTabla t(tapeStructure(), rowsOf({"a"}));
    // Trailing blanks in the name are ignored, but a plain lower-case string finds nothing while a
    // Symbol finds TOTAL. Positions outside 1..3 and a logical give 0, and a numeric Value is a
    // position.
    EXPECT_EQ(t.fieldPos("OPERACION   "), 1);
    EXPECT_EQ(t.fieldPos("operacion"), 0);
    EXPECT_EQ(t.fieldPos(Symbol("total")), 3);
    EXPECT_EQ(t.fieldPos(0), 0);
    EXPECT_EQ(t.fieldPos(4), 0);
    EXPECT_EQ(t.fieldPos(Value(2.0, 0)), 2);
    EXPECT_EQ(t.fieldPos(Value(true)), 0);
    EXPECT_EQ(t.fieldName(2), "IMPORTE");
    EXPECT_EQ(t.fieldName(7), "");
    EXPECT_EQ(t.fieldLen("TOTAL"), 20);
    EXPECT_EQ(t.fieldLen("NADA"), 0);
    EXPECT_TRUE(t.fieldGet("NADA").isNil());
    EXPECT_TRUE(t.fieldPut("NADA", "x").isNil());
}

TEST(JTabla, FieldNameKeepsTrailingBlanksOfTheStructure) {
    auto structure = std::make_shared<ValueList>(ValueList{Value::makeList({"NOMBRE  ", "C", 10, 0})});
    JTabla t(structure, std::make_shared<ValueList>());
    EXPECT_EQ(t.fieldPos(Symbol("NOMBRE")), 1);
    // Lookup ignores the stored name's trailing blanks, but fieldName returns the name exactly as
    // stored.
    EXPECT_EQ(t.fieldName(1), "NOMBRE  ");
}

TEST(JTabla, RowCapIs65535) {
    JTabla t(tapeStructure(), std::make_shared<ValueList>());
    // 65535 appends succeed and the 65536th is refused; data() is the shared list itself.
    for (int i = 0; i < 65535; ++i) ASSERT_TRUE(t.append()) << i;
    EXPECT_FALSE(t.append());
    EXPECT_EQ(t.recCount(), 65535);
    EXPECT_EQ(t.data()->size(), 65535u);
}

TEST(JTabla, BorraDesdeKeepsTheRowsBefore) {
    auto rows = rowsOf({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    JTabla t(tapeStructure(), rows);
    // The pointer is on 5 when the table is cut from record 4, yet it ends on 1 with neither flag
    // set.
    t.goTo(5);
    t.borraDesde(4);
    EXPECT_EQ(t.recCount(), 3);
    EXPECT_EQ(rows->size(), 3u);
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_FALSE(t.eof());
    EXPECT_FALSE(t.bof());
    t.borraDesde(9);  // beyond the end: nothing is added
    EXPECT_EQ(t.recCount(), 3);
    // Cutting from 1 empties the table and sets EOF.
    t.borraDesde(1);
    EXPECT_EQ(t.recCount(), 0);
    EXPECT_TRUE(t.eof());
}

TEST(JTabla, ZapGivesANewListAndAppendStartsOver) {
    auto rows = rowsOf({"a", "b"});
    JTabla t(tapeStructure(), rows);
    // The table takes a new empty list of its own, and later appends go there, not to the
    // creator's list.
    t.zap();
    EXPECT_EQ(rows->size(), 2u) << "the creator's list is left as it was";
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.seek(Value("a")));
    ASSERT_TRUE(t.append());
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_FALSE(t.eof());
    EXPECT_FALSE(t.bof());
    EXPECT_EQ(t.data()->size(), 1u);
}

TEST(JTabla, SeekByKeyAndByCondition) {
    JTabla t(tapeStructure(), rowsOf({"9", "123", "12", "5"}));
    // Seek compares the key with the start of the first column in row order: 12 stops at 123,
    // record 2. With no match, as for 7, the pointer is left at 5, past the end, with EOF set. An
    // empty key stops at row 1.
    EXPECT_TRUE(t.seek(Value("12")));
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_FALSE(t.seek(Value("7")));
    EXPECT_EQ(t.recNo(), 5);
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.seek(Value("")));
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_FALSE(t.seek(Value(12))) << "a number never matches a text";
    // A condition gets the row as its first argument and answers a logical; the first row where it
    // is true wins.
    auto isFive = std::make_shared<const util::Callable>([](std::span<const Value> args) {
        return Value((*args[0].list())[0] == Value("5"));
    });
    EXPECT_TRUE(t.seek(Value(util::Condition(isFive))));
    EXPECT_EQ(t.recNo(), 4);
}

TEST(JTabla, SortOrdersTheCreatorsList) {
    auto rows = rowsOf({"c", "a", "b"});
    JTabla t(tapeStructure(), rows);
    t.goTo(3);
    // The pending 0 on row 3 is written back before sorting, so c, a, 0 sorts to 0, a, c and the
    // pointer returns to 1.
    t.fieldPut(1, "0");
    EXPECT_TRUE(t.sort("OPERACION"));
    EXPECT_EQ(firstOf(rows, 0), "0");
    EXPECT_EQ(firstOf(rows, 1), "a");
    EXPECT_EQ(firstOf(rows, 2), "c");
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.fieldGet(1), Value("0"));
    // Sorting by an unknown field still answers true.
    EXPECT_TRUE(t.sort("NADA"));
}

TEST(JTabla, SortMixedKindsIsAStrictOrder) {
    auto rows = std::make_shared<ValueList>();
    const Value kinds[] = {Value("b"), Value(3), Value(), Value(true), Value(util::Date(5)), Value("a"),
                           Value(1.5, 1), Value(false)};
    // 200 rows, 25 of each of eight kinds. sort(1) puts nil first and the text b last.
    for (int i = 0; i < 200; ++i) rows->push_back(Value::makeList({kinds[i % 8], "", ""}));
    JTabla t(tapeStructure(), rows);
    t.sort(1);
    EXPECT_TRUE((*(*rows)[0].list())[0].isNil());
    EXPECT_EQ((*(*rows)[199].list())[0], Value("b"));
}

TEST(JTabla, TextAndValueConversionsByColumnType) {
    // The guard restores the date format and other settings this test changes once it ends.
    const testsupport::SettingsGuard settings;
    util::setDateFormat("DD/MM/YYYY");
    auto structure = std::make_shared<ValueList>(ValueList{
        Value::makeList({"C", "C", 5, 0}), Value::makeList({"N", "N", 8, 2}),
        Value::makeList({"D", "D", 8, 0}), Value::makeList({"L", "L", 1, 0}),
        Value::makeList({"M", "M", 10, 0}), Value::makeList({"X", "?", 4, 0})});
    JTabla t(structure, std::make_shared<ValueList>());
    // Character text is padded or cut to the column length, 5 here.
    EXPECT_EQ(t.string2Usual("ab", 1), Value("ab   "));
    EXPECT_EQ(t.string2Usual("abcdefg", 1), Value("abcde"));
    // A comma reads as the decimal point, and text that is not a number gives 0.
    EXPECT_DOUBLE_EQ(t.string2Usual("12,5", 2).number(), 12.5);
    EXPECT_DOUBLE_EQ(t.string2Usual("nada", 2).number(), 0.0);
    EXPECT_EQ(t.string2Usual("03/02/2024", 3), Value(*util::Date::fromYmd(2024, 2, 3)));
    // Only t, T, y and Y give true; anything else, empty included, gives false.
    for (const char* yes : {"t", "T", "y", "Y"}) EXPECT_EQ(t.string2Usual(yes, 4), Value(true)) << yes;
    for (const char* no : {"F", "N", "", "x"}) EXPECT_EQ(t.string2Usual(no, 4), Value(false)) << no;
    EXPECT_EQ(t.string2Usual("libre", 5), Value("libre"));
    // An unknown type letter, and column 9 of a six-column structure, both give nil.
    EXPECT_TRUE(t.string2Usual("x", 6).isNil());
    EXPECT_TRUE(t.string2Usual("x", 9).isNil());

    EXPECT_EQ(t.usual2String(Value("ab"), 1), "ab   ");
    // A number is right-aligned to the column's 8 with 2 decimals: three blanks and 12,50.
    EXPECT_EQ(t.usual2String(Value(12.5, 1), 2), "   12,50");
    // A date is written as YYYYMMDD whatever the date format is set to.
    EXPECT_EQ(t.usual2String(Value(*util::Date::fromYmd(2024, 2, 3)), 3), "20240203");
    EXPECT_EQ(t.usual2String(Value(false), 4), "F");
    EXPECT_EQ(t.usual2String(Value(true), 4), "T");
    EXPECT_EQ(t.usual2String(Value("memo"), 5), "memo");
    EXPECT_EQ(t.usual2String(Value("x"), 6), "");
}

TEST(JTabla, RowsThatAreNotListsReadAsDefaults) {
    auto rows = std::make_shared<ValueList>(ValueList{Value(7), Value::makeList({"a"})});
    JTabla t(tapeStructure(), rows);
    // A row that is not a list reads as all defaults.
    EXPECT_EQ(t.fieldGet(1), Value(""));
    t.skip();
    EXPECT_EQ(t.fieldGet(1), Value("a"));
    EXPECT_EQ(t.fieldGet(3), Value("")) << "a short row reads the column default";
    // Writing column 3 of a one-value row and moving away stores it, and the row reads z when
    // visited again.
    t.fieldPut(3, "z");
    t.goTop();
    t.goBottom();
    EXPECT_EQ(t.fieldGet(3), Value("z"));
}

TEST(JTabla, AppendKeepsRowsTheCreatorAddedBehindItsBack) {
    auto rows = rowsOf({"a"});
    JTabla t(tapeStructure(), rows);
    rows->push_back(Value::makeList({"mine", "", ""}));
    // The new row goes in at 2, right after the one row the table knew of, so the creator's row
    // moves to 3.
    ASSERT_TRUE(t.append());
    t.fieldPut(1, "new");
    t.commit();
    EXPECT_EQ(t.recNo(), 2);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ(firstOf(rows, 1), "new");
    EXPECT_EQ(firstOf(rows, 2), "mine");
}

TEST(JTabla, RemoveRowsMakesRoomInAFullTable) {
    JTabla t(tapeStructure(), rowsOf({"1", "2", "3", "4", "5"}));
    // Removes records 2 and 3. The pointer ends on record 3, which now holds 5, and record 2 holds
    // 4.
    t.removeRows(2, 2);
    EXPECT_EQ(t.recCount(), 3);
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_EQ(t.fieldGet(1), Value("5"));
    t.goTo(2);
    EXPECT_EQ(t.fieldGet(1), Value("4"));
}

}  // namespace
}  // namespace zaro::table
