// Unique orders: one key per value, kept as records change, and the tag
// header's unique flag written and read back.
#include "test_support.h"

#include <utility>

#include "dbf/cdx_format.h"
#include "dbf/db_server.h"
#include "dbf/file.h"

namespace zaro::dbf {
namespace {

using util::Value;

// The records in the order's sequence, with their keys.
std::vector<std::pair<std::string, std::int64_t>> walk(DbServer& db) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    // goTop and skip are wrapped in ZARO_OK because a for loop's parts cannot hold an ASSERT; a
    // failed move is reported, but the walk goes on until eof.
    for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip()))
        out.emplace_back(db.fieldGet(Value("NAME")).text().substr(0, 1), db.recNo());
    return out;
}

using Walk = std::vector<std::pair<std::string, std::int64_t>>;

// The first record with a value holds its key, and later records with that value get none. In
// "holder changes away", record 1 moves from b to e, so b's key is dropped even though record 3
// still holds b; only a rebuild gives b to record 3. In "with a FOR condition", the a records are
// excluded, and record 1 turning to c finds c held by record 4, so only {c, 4} remains.
TEST(Unique, OneKeyPerValueHeldByTheFirstRecordUntilTheOrderIsBuiltAgain) {
    // Records 1 to 5 hold b, a, b, c, a. A change: {record (0 appends), new value}.
    struct Case {
        const char* what;
        // Record 0 appends a blank record and then puts the value, so the appended records become
        // 6, 7 and so on.
        std::vector<std::pair<std::int64_t, const char*>> changes;
        bool descending;
        const char* forExpression;
        Walk kept;     // the order after the changes (and after reopening)
        Walk rebuilt;  // after the order is built again
    } cases[] = {
        {"built", {}, false, "", {{"a", 2}, {"b", 1}, {"c", 4}}, {{"a", 2}, {"b", 1}, {"c", 4}}},
        {"descending", {}, true, "", {{"c", 4}, {"b", 1}, {"a", 2}}, {{"c", 4}, {"b", 1}, {"a", 2}}},
        {"appended value already held", {{0, "a"}, {0, "d"}}, false, "",
         {{"a", 2}, {"b", 1}, {"c", 4}, {"d", 7}}, {{"a", 2}, {"b", 1}, {"c", 4}, {"d", 7}}},
        {"holder changes away: the value loses its key", {{1, "e"}}, false, "",
         {{"a", 2}, {"c", 4}, {"e", 1}}, {{"a", 2}, {"b", 3}, {"c", 4}, {"e", 1}}},
        {"record without a key takes a new value", {{3, "f"}}, false, "",
         {{"a", 2}, {"b", 1}, {"c", 4}, {"f", 3}}, {{"a", 2}, {"b", 1}, {"c", 4}, {"f", 3}}},
        {"a later record takes a held value", {{4, "a"}}, false, "", {{"a", 2}, {"b", 1}}, {{"a", 2}, {"b", 1}}},
        {"value freed, then taken by a change", {{2, "g"}, {5, "h"}, {3, "a"}}, false, "",
         {{"a", 3}, {"b", 1}, {"c", 4}, {"g", 2}, {"h", 5}}, {{"a", 3}, {"b", 1}, {"c", 4}, {"g", 2}, {"h", 5}}},
        {"with a FOR condition", {{1, "c"}}, false, "NAME <> 'a'", {{"c", 4}}, {{"b", 3}, {"c", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const auto path = dir / "t";
        ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', 10, 0}}));
        {
            DbServer db(path);
            for (const char* v : {"b", "a", "b", "c", "a"}) {
                ASSERT_TRUE(db.append());
                db.fieldPut(Value("NAME"), Value(v));
            }
            // The condition is set before createOrder, which picks it up; the last member set to
            // true asks for a unique order, as orderUnique(1) confirms.
            db.setOrderCondition({c.forExpression, c.descending, true});
            ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
            EXPECT_TRUE(db.orderUnique(1));
            // The changes come after the order exists, so its keys are kept up to date by the
            // updates themselves, not by a build.
            for (const auto& [record, value] : c.changes) {
                if (record == 0) ASSERT_TRUE(db.append());
                else ASSERT_TRUE(db.goTo(record));
                // A nil answer from fieldPut marks a failed put.
                ASSERT_FALSE(db.fieldPut(Value("NAME"), Value(value)).isNil());
            }
            EXPECT_EQ(walk(db), c.kept);
            ASSERT_TRUE(db.close());
        }
        {
            File f;
            // The index file is read directly, apart from DbServer, to check the stored tag header
            // rather than the server's own view.
            ASSERT_TRUE(f.open(dir / "t.cdx", File::Mode::kRead));
            CdxReader reader(f);
            ASSERT_TRUE(reader.open().ok());
            ASSERT_EQ(reader.tags().size(), 1u);
            EXPECT_EQ(reader.tags()[0].options & kCdxUnique, kCdxUnique);
        }
        // The reopened table must walk in the same sequence, so the keys stored on disk, not a
        // rebuild, give c.kept.
        DbServer db(path);
        ASSERT_TRUE(db.orderUnique(1));
        EXPECT_EQ(walk(db), c.kept);
        // Every key is found again, on the record that holds it.
        for (const auto& [key, record] : c.kept) {
            // Seeking each kept key must land on the record that holds it, not on another record
            // with the same value.
            EXPECT_TRUE(db.seek(Value(key)));
            EXPECT_EQ(db.recNo(), record);
        }
        // Records without a key add nothing to the count.
        EXPECT_EQ(db.orderKeyCount(), static_cast<std::int64_t>(c.kept.size()));
        db.setOrderCondition({c.forExpression, c.descending, true});
        // The rebuild gives each value to its first record in record order, the first record that
        // passes the condition.
        ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
        EXPECT_EQ(walk(db), c.rebuilt);
    }
}

TEST(Unique, AnOrderWithoutTheFlagKeepsEveryKeyAndWritesNoFlag) {
    testing::TempDir dir;
    const auto path = dir / "t";
    ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', 10, 0}}));
    DbServer db(path);
    for (const char* v : {"b", "a", "b"}) {
        ASSERT_TRUE(db.append());
        db.fieldPut(Value("NAME"), Value(v));
    }
    ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
    EXPECT_FALSE(db.orderUnique(1));
    // Without the unique flag both b records keep a key, and equal keys follow record order: 1
    // before 3.
    EXPECT_EQ(walk(db), (Walk{{"a", 2}, {"b", 1}, {"b", 3}}));
    ASSERT_TRUE(db.close());
    File f;
    ASSERT_TRUE(f.open(dir / "t.cdx", File::Mode::kRead));
    CdxReader reader(f);
    ASSERT_TRUE(reader.open().ok());
    EXPECT_EQ(reader.tags()[0].options & kCdxUnique, 0);
}

}  // namespace
}  // namespace zaro::dbf
