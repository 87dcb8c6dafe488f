// Real tables written by other programs (tests/fixtures/xbase): every
// field and memo of every record, every tag walked and searched again.
#include "test_support.h"

#include <set>

#include "dbf/db_server.h"
#include "util/text.h"

namespace zaro::dbf {
namespace {

namespace fs = std::filesystem;
using util::Value;

// Opens every .dbf found under the xbase fixtures folder, shared and read-only, and checks it
// against the engine. One test reads every field of every record in record order. Another walks
// each index tag, checks key order and count, and seeks every key again. A third checks that the
// employees sample, whose tags the engine cannot keep up to date, refuses every change and leaves
// its files as they were. fixtureTables supplies the paths in sorted order, and outsideTheFormats
// names the two tables that must fail to open with kUnsupported.
fs::path fixturesDir() { return fs::path(ZARO_FIXTURES_DIR) / "xbase"; }

// Walks the folder recursively and keeps files whose extension, upper-cased, is .DBF. A directory
// error ends the walk quietly, and sorting keeps the order the same across runs.
std::vector<fs::path> fixtureTables() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(fixturesDir(), ec), end; !ec && it != end; it.increment(ec))
        if (util::upper(it->path().extension().string()) == ".DBF") out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

// Formats the fixtures' README marks as outside what the engine reads.
bool outsideTheFormats(const fs::path& p) {
    std::string name = p.filename().string();
    return name == "dbase_02.dbf" || name == "dbase_8c.dbf";
}

TEST(Fixtures, EveryTableOpensAndEveryFieldAndMemoReads) {
    ASSERT_TRUE(fs::is_directory(fixturesDir())) << "fixtures folder absent: " << fixturesDir();
    int tables = 0, memos = 0;
    for (const fs::path& path : fixtureTables()) {
        SCOPED_TRACE(path.string());
        DbServer db(path, ShareMode::kShared, true);
        // The two excluded tables must fail with kUnsupported and report the full path they were
        // opened with.
        if (outsideTheFormats(path)) {
            EXPECT_FALSE(db.isOpen());
            EXPECT_EQ(db.lastError().genCode, GenCode::kUnsupported);
            EXPECT_EQ(db.lastError().fileName, path.string());
            EXPECT_FALSE(db.lastError().description.empty());
            continue;
        }
        ASSERT_TRUE(db.isOpen()) << db.lastError().description;
        ++tables;
        // For this table alone, a memo read may come back nil with kOpen and a name containing
        // .DBT. A nil value from any other field fails the test.
        const bool memoMissing = path.filename() == "dbase_83_missing_memo.dbf";
        // Order 0 means record order, so the walk visits records by number.
        db.setOrder(0);
        std::int64_t records = 0;
        for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip())) {
            ++records;
            Structure s = db.dbStruct();
            for (int i = 1; i <= db.fCount(); ++i) {
                Value v = db.fieldGet(Value(i));
                char type = s[static_cast<std::size_t>(i - 1)].type;
                if (type == 'M' && memoMissing && v.isNil()) {
                    EXPECT_EQ(db.lastError().genCode, GenCode::kOpen);
                    EXPECT_NE(util::upper(db.lastError().fileName).find(".DBT"), std::string::npos);
                    continue;
                }
                ASSERT_FALSE(v.isNil()) << "record " << db.recNo() << " field " << i << ": "
                                        << db.lastError().description;
                if (type == 'M' && !v.text().empty()) ++memos;
                if (type == 'C') {
                    // Character fields come back padded to their full declared length.
                    EXPECT_EQ(v.text().size(), static_cast<std::size_t>(s[static_cast<std::size_t>(i - 1)].length));
                }
            }
        }
        // The number of records walked must match recCount.
        EXPECT_EQ(records, db.recCount());
    }
    // The lower bounds show that the fixtures were found and read, not skipped.
    EXPECT_GE(tables, 20);
    EXPECT_GT(memos, 50);
}

TEST(Fixtures, EveryTagWalksInOrderAndEveryKeyIsFoundAgain) {
    ASSERT_TRUE(fs::is_directory(fixturesDir())) << "fixtures folder absent: " << fixturesDir();
    int tags = 0;
    for (const fs::path& path : fixtureTables()) {
        if (outsideTheFormats(path)) continue;
        DbServer db(path, ShareMode::kShared, true);
        ASSERT_TRUE(db.isOpen()) << path << ": " << db.lastError().description;
        // Tags are numbered from 1 up to orderCount.
        for (int order = 1; order <= db.orderCount(); ++order) {
            SCOPED_TRACE(path.string() + " tag " + db.orderName(order));
            ASSERT_TRUE(db.setOrder(order));
            ++tags;
            std::vector<std::pair<std::string, std::int64_t>> walked;
            std::set<std::int64_t> records;
            for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip())) {
                walked.emplace_back(db.orderKeyBytes(), db.recNo());
                records.insert(db.recNo());
                // A walk longer than the table means the tag repeats itself, so the test stops
                // there instead of looping.
                ASSERT_LE(walked.size(), static_cast<std::size_t>(db.recCount()));
            }
            EXPECT_EQ(static_cast<std::int64_t>(walked.size()), db.orderKeyCount());
            // A set as large as the walk shows that no record appeared twice.
            EXPECT_EQ(records.size(), walked.size());
            for (std::size_t i = 1; i < walked.size(); ++i)
                EXPECT_LE(walked[i - 1].first, walked[i].first) << "keys out of order at " << i;
            // Each walked key is sought again, and the seek must land on a record with the same
            // key bytes.
            for (std::size_t i = 0; i < walked.size(); ++i) {
                const auto& [key, rec] = walked[i];
                ASSERT_FALSE(key.empty());
                ASSERT_TRUE(db.seekKeyBytes(key)) << "key " << i;
                EXPECT_EQ(db.orderKeyBytes(), key);
                // The first record with this key is the one walked first.
                std::size_t first = i;
                while (first > 0 && walked[first - 1].first == key) --first;
                EXPECT_EQ(db.recNo(), walked[first].second);
            }
        }
    }
    EXPECT_GE(tags, 25);
}

TEST(Fixtures, TagsThatCannotBeKeptUpToDateRefuseChangesAndLeaveTheFilesWhole) {
    ASSERT_TRUE(fs::is_directory(fixturesDir())) << "fixtures folder absent: " << fixturesDir();
    testing::TempDir dir;
    for (const char* ext : {".dbf", ".cdx", ".fpt"}) {
        fs::copy_file(fixturesDir() / "foxpro-sample" / (std::string("employees") + ext), dir / (std::string("employees") + ext));
        // copy_file carries over the source's permissions, so owner write is added to let the
        // copies be opened for writing.
        fs::permissions(dir / (std::string("employees") + ext), fs::perms::owner_write, fs::perm_options::add);
    }
    // Snapshots taken before opening are compared with the files after the server closes at the
    // end of its scope.
    const auto dbf = testing::readBytes(dir / "employees.dbf");
    const auto cdx = testing::readBytes(dir / "employees.cdx");
    {
        // Its tags hold keys of nullable fields (a leading null marker byte).
        DbServer db(dir / "employees");
        ASSERT_TRUE(db.isOpen()) << db.lastError().description;
        EXPECT_TRUE(db.goTop());
        // append, fieldPut and deleteRecord are all refused, the first with kUnsupported and a
        // description saying the tags cannot be kept up to date, and the record count stays at 5.
        EXPECT_FALSE(db.append());
        EXPECT_EQ(db.lastError().genCode, GenCode::kUnsupported);
        EXPECT_NE(db.lastError().description.find("cannot be kept up to date"), std::string::npos);
        EXPECT_TRUE(db.fieldPut(Value("LASTNAME"), Value("X")).isNil());
        EXPECT_FALSE(db.deleteRecord());
        EXPECT_EQ(db.recCount(), 5);
    }
    EXPECT_EQ(testing::readBytes(dir / "employees.dbf"), dbf);
    EXPECT_EQ(testing::readBytes(dir / "employees.cdx"), cdx);
}

}  // namespace
}  // namespace zaro::dbf
