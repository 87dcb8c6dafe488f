// Orders: creation, navigation, SEEK, duplicates, descending, FOR, scopes,
// filters, key maintenance, and the CDX file the engine writes.
#include "test_support.h"

#include <algorithm>
#include <functional>
#include <random>

#include "cdx_walker.h"
#include "dbf/db_server.h"

namespace zaro::dbf {
namespace {

using testing::TempDir;
using util::Value;

// NAME C 10, N N 5: names with duplicates, appended in this order.
const std::vector<std::pair<std::string, int>> kRows = {
    {"PERA", 1}, {"MANZANA", 2}, {"UVA", 3}, {"PERA", 4}, {"KIWI", 5}, {"MANZANA", 6}, {"PERA", 7}};

// Exercises orders through DbServer: building them, walking both ways, SEEK with its soft and last
// options, duplicate keys, descending order, FOR conditions, scopes and filters, deleted records,
// and several tags in one CDX file. It also checks that keys stay in step with field writes. Most
// tests start from makeTable's seven rows and compare walk or walkBack record lists with
// hand-sorted expectations. Many then close and reopen to check that the CDX file the engine wrote
// gives the same answers, and some read that file directly with walkCdx.
void makeTable(const std::filesystem::path& path) {
    ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}}));
    DbServer db(path);
    // Each row is appended blank, then its two fields are written; the write results are not
    // checked here.
    for (auto& [name, n] : kRows) {
        ASSERT_TRUE(db.append());
        db.fieldPut(Value("NAME"), Value(name));
        db.fieldPut(Value("N"), Value(n));
    }
}

// Record numbers in the current order from the top until eof, so the list reflects any active
// scope and filter.
std::vector<std::int64_t> walk(DbServer& db) {
    std::vector<std::int64_t> out;
    for (db.goTop(); !db.eof(); db.skip()) out.push_back(db.recNo());
    return out;
}

// Walks back from the bottom and stops at bof, or at eof should goBottom find no record.
std::vector<std::int64_t> walkBack(DbServer& db) {
    std::vector<std::int64_t> out;
    for (db.goBottom(); !db.bof() && !db.eof(); db.skip(-1)) out.push_back(db.recNo());
    return out;
}

TEST(Orders, DuplicatesWalkInRecordOrderAndSeekFindsFirstOrLast) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    ASSERT_TRUE(db.createOrder("NAME", {}, "NAME")) << db.lastError().description;
    EXPECT_EQ(db.indexOrd(), 1);
    // Sorted by NAME: KIWI 5, MANZANA 2 and 6, PERA 1, 4 and 7, UVA 3. Equal keys keep record
    // order, and walking back gives exactly the reverse.
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{5, 2, 6, 1, 4, 7, 3}));
    EXPECT_EQ(walkBack(db), (std::vector<std::int64_t>{3, 7, 4, 1, 6, 2, 5}));

    struct Case { const char* key; bool soft, last, found; std::int64_t rec; };
    // Fields are key, soft, last, found and expected record. A miss without soft leaves record 8,
    // one past the seven, with eof set; a soft seek for NARANJA stops on the next key up, PERA
    // record 1. "PE" matches as a prefix, and a soft seek for "A" lands on KIWI.
    for (const Case& c : std::vector<Case>{
             {"PERA", false, false, true, 1}, {"PERA", false, true, true, 7}, {"PE", false, false, true, 1},
             {"MANZANA", false, true, true, 6}, {"NARANJA", false, false, false, 8}, {"NARANJA", true, false, false, 1},
             {"ZZZ", true, false, false, 8}, {"A", true, false, false, 5}}) {
        bool result = db.seek(Value(c.key), c.soft, c.last);
        EXPECT_EQ(result, c.found) << c.key;
        EXPECT_EQ(db.found(), c.found) << c.key;
        EXPECT_EQ(db.recNo(), c.rec) << c.key;
        EXPECT_EQ(db.eof(), c.rec == 8) << c.key;
    }
    // From PERA record 1, one skip reaches PERA 4, the fifth key after KIWI, both MANZANAs and
    // PERA 1.
    db.seek(Value("PERA"));
    EXPECT_TRUE(db.skip());
    EXPECT_EQ(db.recNo(), 4);
    EXPECT_EQ(db.orderKeyNo(), 5);
    EXPECT_EQ(db.orderKeyCount(), 7);
    // Key positions count from 1: position 2 is the first MANZANA, record 2. Position 8 is past
    // the seven keys and sets eof.
    ASSERT_TRUE(db.orderKeyGoto(2));
    EXPECT_EQ(db.recNo(), 2);
    EXPECT_FALSE(db.orderKeyGoto(8));
    EXPECT_TRUE(db.eof());
}

TEST(Orders, DescendingOrderWalksAndSeeksFromTheTop) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    // The condition applies to the createOrder that follows; its second member makes the order
    // descending.
    db.setOrderCondition({"", true});
    ASSERT_TRUE(db.createOrder("NAMED", {}, "NAME"));
    EXPECT_TRUE(db.orderDescending(1));
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{3, 7, 4, 1, 6, 2, 5}));
    // Descending from the top, the first PERA met is record 7; a seek with last finds record 1.
    EXPECT_TRUE(db.seek(Value("PERA")));
    EXPECT_EQ(db.recNo(), 7);
    EXPECT_TRUE(db.seek(Value("PERA"), false, true));
    EXPECT_EQ(db.recNo(), 1);
    // Position 5 comes after UVA, the three PERAs and then MANZANA 6.
    EXPECT_FALSE(db.seek(Value("NARANJA"), true));
    EXPECT_EQ(db.recNo(), 6);  // the next key down
    EXPECT_EQ(db.orderKeyNo(), 5);
    EXPECT_TRUE(db.close());
    // The descending flag is kept in the index file across reopening.
    DbServer again(dir / "t");
    EXPECT_TRUE(again.orderDescending(1));
    EXPECT_EQ(walk(again), (std::vector<std::int64_t>{3, 7, 4, 1, 6, 2, 5}));
}

TEST(Orders, ForConditionKeepsRecordsOutAndFollowsFieldWrites) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    // Only records with N above 3 get keys: 4, 5, 6 and 7, sorted by name as KIWI 5, MANZANA 6,
    // PERA 4, PERA 7.
    db.setOrderCondition({"N > 3", false});
    ASSERT_TRUE(db.createOrder("BIG", {}, "NAME"));
    EXPECT_EQ(db.orderFor(1), "N > 3");
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{5, 6, 4, 7}));
    EXPECT_TRUE(db.goTo(3));  // UVA, 3: outside
    db.fieldPut(Value("N"), Value(30));
    EXPECT_TRUE(db.goTo(4));  // PERA, 4: leaves
    db.fieldPut(Value("N"), Value(0));
    // Record 3 entered with N 30 as UVA at the end and record 4 left with N 0, so four keys
    // remain; reopening reads back the same list.
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{5, 6, 7, 3}));
    EXPECT_EQ(db.orderKeyCount(), 4);
    EXPECT_TRUE(db.close());
    DbServer again(dir / "t");
    EXPECT_EQ(walk(again), (std::vector<std::int64_t>{5, 6, 7, 3}));
}

// Key and condition read the fields they name from slots filled for each
// record: arithmetic keys and a FOR on a field follow each record and each
// write, as when the names were looked up one by one.
TEST(Orders, ArithmeticKeysAndConditionsReadEachRecordsFields) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    // The FOR keeps odd N other than KIWI: records 1, 3 and 7, with keys 10 - N = 9, 7 and 3, so
    // the walk is 7, 3, 1.
    db.setOrderCondition({"N % 2 = 1 .AND. NAME <> \"KIWI\"", false});
    ASSERT_TRUE(db.createOrder("DOWN", {}, "10 - N")) << db.lastError().description;
    // Cleared so the HALF order has no FOR.
    db.setOrderCondition({"", false});
    ASSERT_TRUE(db.createOrder("HALF", {}, "N * 0.5"));
    ASSERT_TRUE(db.setOrder(1));
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{7, 3, 1}));
    ASSERT_TRUE(db.seek(Value(7)));  // 10 - 3
    EXPECT_EQ(db.recNo(), 3);
    ASSERT_TRUE(db.goTo(2));
    db.fieldPut(Value("N"), Value(9));  // key 1, and odd: enters first
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{2, 7, 3, 1}));
    ASSERT_TRUE(db.setOrder(2));
    // With N now 1, 9, 3, 4, 5, 6, 7, the HALF keys are 0.5, 4.5, 1.5, 2, 2.5, 3, 3.5. Key 2.5
    // belongs to record 5, and ascending order gives 1, 3, 4, 5, 6, 7, 2.
    ASSERT_TRUE(db.seek(Value(2.5, 1)));
    EXPECT_EQ(db.recNo(), 5);
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{1, 3, 4, 5, 6, 7, 2}));
    EXPECT_TRUE(db.close());
    DbServer again(dir / "t");
    // Order 1 read from the file still holds record 2, which the write moved in.
    ASSERT_TRUE(again.setOrder(1));
    EXPECT_EQ(walk(again), (std::vector<std::int64_t>{2, 7, 3, 1}));
}

TEST(Orders, KeyChangesOnFieldWriteMoveTheRecord) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
    ASSERT_TRUE(db.seek(Value("UVA")));
    // UVA becomes AGUACATE, the smallest name, so record 3 moves to key 1 and stays current.
    db.fieldPut(Value("NAME"), Value("AGUACATE"));
    EXPECT_EQ(db.orderKeyNo(), 1);
    EXPECT_TRUE(db.skip());
    EXPECT_EQ(db.recNo(), 5);  // KIWI follows the moved record
    // Writing LIMA moves the new record between KIWI and MANZANA.
    EXPECT_TRUE(db.append());
    db.fieldPut(Value("NAME"), Value("LIMA"));
    EXPECT_EQ(db.orderKeyNo(), 3);  // the blank key went first, then moved
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{3, 5, 8, 2, 6, 1, 4, 7}));
    EXPECT_FALSE(db.seek(Value("UVA")));
    EXPECT_TRUE(db.close());
    DbServer again(dir / "t");
    EXPECT_EQ(walk(again), (std::vector<std::int64_t>{3, 5, 8, 2, 6, 1, 4, 7}));
}

// A record's keys change once, when it is stored: whatever comes after the
// field writes (a move, a lookup, a count, a store, an append) finds the
// order holding the record's last key, and only that one.
TEST(Orders, FieldWritesToAKeyReachTheOrderBeforeWhateverComesNext) {
    struct Case {
        const char* step;
        std::function<void(DbServer&)> run;
        std::vector<std::int64_t> walk;
    };
    // The expected walk once record 3 changes from UVA to AGUACATE: it comes first and every other
    // record keeps its place.
    const std::vector<std::int64_t> moved = {3, 5, 2, 6, 1, 4, 7};
    const std::vector<Case> cases = {
        {"skip", [](DbServer& db) { EXPECT_TRUE(db.skip()); EXPECT_EQ(db.recNo(), 5); }, moved},
        {"skip back", [](DbServer& db) { EXPECT_TRUE(db.skip(-1)); EXPECT_TRUE(db.bof()); EXPECT_EQ(db.recNo(), 3); }, moved},
        {"keyno", [](DbServer& db) { EXPECT_EQ(db.orderKeyNo(), 1); EXPECT_EQ(db.orderKeyCount(), 7); }, moved},
        {"seek", [](DbServer& db) { EXPECT_FALSE(db.seek(Value("UVA"))); }, moved},
        {"goto", [](DbServer& db) { EXPECT_TRUE(db.goTo(1)); }, moved},
        {"flush", [](DbServer& db) { EXPECT_TRUE(db.flush()); }, moved},
        {"append", [](DbServer& db) { EXPECT_TRUE(db.append()); }, {8, 3, 5, 2, 6, 1, 4, 7}},
        {"append and write",
         [](DbServer& db) {
             // Only the second name may reach the order: the walk expects LIMA's place and the CDX
             // check expects eight keys, not nine.
             EXPECT_TRUE(db.append());
             db.fieldPut(Value("NAME"), Value("ZAPOTE"));
             db.fieldPut(Value("NAME"), Value("LIMA"));
         },
         {3, 5, 8, 2, 6, 1, 4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        TempDir dir;
        makeTable(dir / "t");
        {
            // This server only builds the order; leaving the block closes it and writes the order
            // out.
            DbServer db(dir / "t");
            ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
        }
        {
            DbServer db(dir / "t");  // the order on its pages
            ASSERT_TRUE(db.setOrder("NAME"));
            ASSERT_TRUE(db.seek(Value("UVA")));
            db.fieldPut(Value("NAME"), Value("PERA"));  // an intermediate key that must not stay
            db.fieldPut(Value("NAME"), Value("AGUACATE"));
            // A write to a non-key field after the key writes must not undo the key change.
            db.fieldPut(Value("N"), Value(99));
            // The step under test is the first thing to touch the order after the writes.
            c.run(db);
            EXPECT_EQ(walk(db), c.walk);
            // A key count equal to the walk length means the intermediate PERA key left no extra
            // entry.
            EXPECT_EQ(db.orderKeyCount(), static_cast<std::int64_t>(c.walk.size()));
            EXPECT_TRUE(db.seek(Value("AGUACATE")));
            EXPECT_EQ(db.recNo(), 3);
            EXPECT_TRUE(db.close());
        }
        DbServer again(dir / "t");
        EXPECT_EQ(walk(again), c.walk);
        std::vector<testing::WalkedTag> tags;
        // walkCdx returns an empty message when the file's pages check out, and its key count must
        // match, so no stale key stayed on disk.
        ASSERT_EQ(testing::walkCdx(dir / "t.cdx", ' ', tags), "");
        EXPECT_EQ(tags[0].keys.size(), c.walk.size());
    }
}

TEST(Orders, ScopesAndFiltersLimitNavigation) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
    // Scope 0 bounds the top and 1 the bottom: keys from "M" through "PERA" cover MANZANA 2 and 6
    // and PERA 1, 4 and 7.
    ASSERT_TRUE(db.setOrderScope(0, Value("M")));
    ASSERT_TRUE(db.setOrderScope(1, Value("PERA")));
    EXPECT_EQ(db.orderScope(0), Value("M"));
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{2, 6, 1, 4, 7}));
    EXPECT_EQ(walkBack(db), (std::vector<std::int64_t>{7, 4, 1, 6, 2}));
    EXPECT_EQ(db.orderKeyCount(), 5);
    EXPECT_TRUE(db.goTop());
    EXPECT_EQ(db.orderKeyNo(), 1);
    // UVA lies outside the scope, so the seek fails and leaves eof.
    EXPECT_FALSE(db.seek(Value("UVA")));
    EXPECT_TRUE(db.eof());
    ASSERT_TRUE(db.setFilter("N >= 4"));
    EXPECT_EQ(db.filter(), "N >= 4");
    // The filter also drops scoped records with N below 4: records 2 and 1.
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{6, 4, 7}));
    // A nil Value clears each scope bound, and KIWI 5 returns.
    db.setOrderScope(0, Value());
    db.setOrderScope(1, Value());
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{5, 6, 4, 7}));
    // Order 0 is natural record order, still filtered: records 4 to 7.
    db.setOrder(0);
    EXPECT_EQ(walk(db), (std::vector<std::int64_t>{4, 5, 6, 7}));
    db.clearFilter();
    EXPECT_EQ(walk(db).size(), 7u);
    // An expression that does not parse is refused with kArgument.
    EXPECT_FALSE(db.setFilter("N >"));
    EXPECT_EQ(db.lastError().genCode, GenCode::kArgument);
}

TEST(Orders, DeletedRecordsStayInTheOrderAndHideWithTheSetting) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
    // PERA record 1 is deleted but keeps its key.
    ASSERT_TRUE(db.seek(Value("PERA")));
    EXPECT_TRUE(db.deleteRecord());
    // setDeletedHidden is a global setting, so the results are captured and the setting turned off
    // again before any check.
    setDeletedHidden(true);
    bool found = db.seek(Value("PERA"));
    std::int64_t rec = db.recNo();
    auto hidden = walk(db);
    setDeletedHidden(false);
    // With deleted records hidden, the seek skips record 1 for the next PERA, record 4, and the
    // walk leaves out 1.
    EXPECT_TRUE(found);
    EXPECT_EQ(rec, 4);
    EXPECT_EQ(hidden, (std::vector<std::int64_t>{5, 2, 6, 4, 7, 3}));
    EXPECT_EQ(walk(db).size(), 7u);
    EXPECT_FALSE(db.recall()) << "the walk ends past the last record";
    // Deleted records still count as keys.
    EXPECT_EQ(db.orderKeyCount(), 7);
}

TEST(Orders, SetOrderByNameOrNumberAndSeveralTags) {
    TempDir dir;
    makeTable(dir / "t");
    {
        DbServer db(dir / "t");
        ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
        // Naming the table's own CDX file puts the tag in the same file; a different file is
        // refused.
        ASSERT_TRUE(db.createOrder("NUM", dir / "t.cdx", "N"));
        EXPECT_FALSE(db.createOrder("X", dir / "other.cdx", "N"));
        EXPECT_EQ(db.orderCount(), 2);
    }
    DbServer db(dir / "t");
    EXPECT_EQ(db.orderCount(), 2);
    // On reopening, the first order is selected.
    EXPECT_EQ(db.indexOrd(), 1);
    // Tag names match regardless of case.
    EXPECT_TRUE(db.setOrder("num"));
    EXPECT_EQ(db.indexOrd(), 2);
    EXPECT_TRUE(db.seek(Value(4)));
    EXPECT_EQ(db.recNo(), 4);
    // An unknown name fails and leaves natural order selected, as an order number past the count
    // does with kNoOrder.
    EXPECT_FALSE(db.setOrder("NADA"));
    EXPECT_EQ(db.indexOrd(), 0);
    db.setOrder(2);
    EXPECT_FALSE(db.setOrder(3));
    EXPECT_EQ(db.indexOrd(), 0);
    EXPECT_EQ(db.lastError().genCode, GenCode::kNoOrder);
    db.setOrder(1);
    EXPECT_EQ(db.orderName(1), "NAME");
    EXPECT_EQ(db.orderKey(2), "N");
    // Replacing a tag keeps one of that name.
    ASSERT_TRUE(db.createOrder("NAME", {}, "UPPER(NAME)"));
    // Same name with a new key replaces the tag instead of adding a third.
    EXPECT_EQ(db.orderCount(), 2);
    EXPECT_EQ(db.orderKey(1), "UPPER(NAME)");
}

TEST(Orders, LargeIndexFilePassesThePageWalkerAndSearchesAfterReopening) {
    TempDir dir;
    const auto path = dir / "big";
    ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', 24, 0}, {"N", 'N', 8, 0}}));
    // The fixed seed makes the names repeatable; 20000 draws from 5000 values give many
    // duplicates.
    std::mt19937 rng(7);
    std::vector<std::string> names;
    const int count = 20000;
    {
        DbServer db(path);
        // The order exists before the records, so every key enters through updates rather than a
        // bulk build.
        ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
        for (int i = 1; i <= count; ++i) {
            std::string name = "K" + std::to_string(rng() % 5000);  // duplicates and shared prefixes
            names.push_back(name);
            ASSERT_TRUE(db.append());
            db.fieldPut(Value("NAME"), Value(name));
            db.fieldPut(Value("N"), Value(i));
        }
        // Some keys change after the fact.
        for (int i = 1; i <= count; i += 97) {
            // Records 1, 98, 195 and so on get a unique Z name, moving their keys to the end.
            EXPECT_TRUE(db.goTo(i));
            names[static_cast<std::size_t>(i - 1)] = "Z" + std::to_string(i);
            db.fieldPut(Value("NAME"), Value(names[static_cast<std::size_t>(i - 1)]));
        }
    }
    std::vector<testing::WalkedTag> tags;
    // walkCdx reads the file on its own and returns each tag's keys; an empty message means it
    // found no fault.
    ASSERT_EQ(testing::walkCdx(dir / "big.cdx", ' ', tags), "");
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].name, "NAME");
    EXPECT_EQ(tags[0].keys.size(), static_cast<std::size_t>(count));
    // 20000 keys need at least two levels: a root over leaves.
    EXPECT_GE(tags[0].levels, 2);
    std::vector<std::pair<std::string, std::uint32_t>> expected;
    for (int i = 0; i < count; ++i) {
        std::string k = names[static_cast<std::size_t>(i)];
        // Keys are the 24-byte field padded with blanks, paired with the 1-based record number;
        // sorting the pairs puts duplicates in record order.
        k.resize(24, ' ');
        expected.emplace_back(k, i + 1);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tags[0].keys, expected);

    DbServer db(path);
    std::int64_t n = 0;
    std::string previous;
    for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip())) {
        std::string name = db.fieldGet(Value("NAME")).text();
        // Names must never decrease along the order.
        ASSERT_LE(previous, name);
        previous = name;
        ++n;
    }
    EXPECT_EQ(n, count);
    // For every 1013th record, the seek must find a record with that name, and going to the seek's
    // own key number must land on the same name.
    for (int i = 1; i <= count; i += 1013) {
        const std::string& name = names[static_cast<std::size_t>(i - 1)];
        ASSERT_TRUE(db.seek(Value(name))) << name;
        EXPECT_EQ(db.fieldGet(Value("NAME")).text().substr(0, name.size()), name);
        std::int64_t keyNo = db.orderKeyNo();
        EXPECT_TRUE(db.orderKeyGoto(keyNo));
        EXPECT_EQ(db.fieldGet(Value("NAME")).text().substr(0, name.size()), name);
    }
}

TEST(Orders, AKeyThatCannotBeComputedRefusesTheChangeAndKeepsTheOrder) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    // STR(100 / N, 8, 2) has no value when N is 0.
    ASSERT_TRUE(db.createOrder("RATIO", {}, "STR(100 / N, 8, 2)")) << db.lastError().description;
    const auto order = walk(db);
    EXPECT_TRUE(db.goTo(3));
    EXPECT_TRUE(db.fieldPut(Value("N"), Value(0)).isNil());  // 100 / 0 has no key
    EXPECT_EQ(db.lastError().genCode, GenCode::kDataType);
    // The refused write leaves N at its old value of 3.
    EXPECT_EQ(db.fieldGet(Value("N")), Value(3.0, 0));
    EXPECT_FALSE(db.append());  // nor has a blank record
    // Neither the write nor the append changed the table or the order, before or after reopening.
    EXPECT_EQ(db.recCount(), 7);
    EXPECT_EQ(walk(db), order);
    EXPECT_TRUE(db.close());
    DbServer again(dir / "t");
    EXPECT_TRUE(again.goTo(3));
    EXPECT_EQ(again.fieldGet(Value("N")), Value(3.0, 0));
    EXPECT_EQ(walk(again), order);
}

TEST(Orders, NumericAndDateKeysOrderAsValues) {
    TempDir dir;
    ASSERT_TRUE(DbServer::createTable(dir / "t", {{"N", 'N', 8, 2}, {"D", 'D', 8, 0}}));
    DbServer db(dir / "t");
    // Negative, zero and fractional values check that numeric keys sort by value: -2, -0.25, 0,
    // 3.5, 7, 100.
    const std::vector<double> values = {3.5, -2, 0, 100, -0.25, 7};
    for (double v : values) {
        EXPECT_TRUE(db.append());
        db.fieldPut(Value("N"), Value(v, 2));
        // The year is 2000 + int(v + 10): 3.5 gives 2013, -2 gives 2008, 0 gives 2010, 100 gives
        // 2110, -0.25 gives 2009 (9.75 truncated) and 7 gives 2017.
        db.fieldPut(Value("D"), Value(*util::Date::fromYmd(2000 + static_cast<int>(v + 10), 1, 1)));
    }
    ASSERT_TRUE(db.createOrder("N", {}, "N"));
    std::vector<double> seen;
    for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip())) seen.push_back(db.fieldGet(Value("N")).number());
    EXPECT_EQ(seen, (std::vector<double>{-2, -0.25, 0, 3.5, 7, 100}));
    EXPECT_TRUE(db.seek(Value(-0.25, 2)));
    EXPECT_EQ(db.recNo(), 5);
    ASSERT_TRUE(db.createOrder("D", {}, "D"));
    // 2017 came from the sixth value, 7, so the seek lands on record 6.
    EXPECT_TRUE(db.seek(Value(*util::Date::fromYmd(2017, 1, 1))));
    EXPECT_EQ(db.recNo(), 6);
    // A character value cannot be sought in a date order: kDataType.
    EXPECT_FALSE(db.seek(Value("texto")));
    EXPECT_EQ(db.lastError().genCode, GenCode::kDataType);
}

}  // namespace
}  // namespace zaro::dbf
