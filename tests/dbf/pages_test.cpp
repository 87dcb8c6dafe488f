// Orders read page by page: a tag over a small page cache answers as the
// whole key list does, and damaged pages met while walking or seeking are
// engine errors naming the index file.
#include "test_support.h"

#include <algorithm>
#include <functional>
#include <random>

#include "cdx_walker.h"
#include "dbf/byte_order.h"
#include "dbf/cdx_tag.h"
#include "dbf/db_server.h"

namespace zaro::dbf {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using util::Value;
using Keys = std::vector<std::pair<std::string, std::uint32_t>>;

// NAME C `width`: names like K123-abcabc, with duplicates and shared prefixes, one order on NAME.
void makeNames(const fs::path& path, int count, int width) {
    // Tests the paged CDX reading and writing beneath DbServer's orders. The first group reads a
    // CdxTag through a CdxPages cache of a few pages, and walks a server given no page room,
    // comparing both with walkCdx's key list. It then damages leaf and interior pages found
    // through layoutOf and the put helpers, and expects corruption errors naming t.cdx with both
    // files left unchanged. The PageWrites group makes random, moved, batched and appended key
    // changes over a small cache. walkCdx then checks that each tag holds exactly keysOf's list,
    // that emptied pages are reused and that pages stay about as full as in a bulk build.
    ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', width, 0}}));
    DbServer db(path);
    // Seeded so every run makes the same names; numbers below 1500 and six letters from a, b and c
    // give shared prefixes and duplicates, at most 11 characters.
    std::mt19937 rng(11);
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(db.append());
        std::string name = "K" + std::to_string(rng() % 1500) + "-";
        for (int k = 0; k < 6; ++k) name.push_back(static_cast<char>('a' + rng() % 3));
        db.fieldPut(Value("NAME"), Value(name));
    }
    // The order is built after the rows, so the file holds a bulk-built tag.
    ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
    ASSERT_TRUE(db.close());
}

// Restores the page cache setting when the test ends.
struct CacheSetting {
    // Saves the global cache size before changing it; the destructor restores it even when an
    // assertion returns early.
    explicit CacheSetting(std::size_t bytes) : saved(indexPageCacheBytes()) { setIndexPageCacheBytes(bytes); }
    ~CacheSetting() { setIndexPageCacheBytes(saved); }
    std::size_t saved;
};

TEST(Pages, ATagOverASmallPageCacheAnswersAsItsWholeKeyList) {
    TempDir dir;
    makeNames(dir / "t", 5000, 12);
    std::vector<testing::WalkedTag> walked;
    ASSERT_EQ(testing::walkCdx(dir / "t.cdx", ' ', walked), "");
    ASSERT_EQ(walked.size(), 1u);
    const Keys& expected = walked[0].keys;
    ASSERT_EQ(expected.size(), 5000u);

    // The file is opened read-only and the CDX classes are used directly, without a DbServer.
    File file;
    ASSERT_TRUE(file.open(dir / "t.cdx", File::Mode::kRead));
    CdxReader reader(file);
    ASSERT_TRUE(reader.open().ok());
    ASSERT_EQ(reader.tags().size(), 1u);
    constexpr std::size_t kBudget = 8 * 1024;
    // An 8 KiB budget for the page cache; reset must succeed before the tag reads through it.
    CdxPages pages(file, kBudget);
    ASSERT_TRUE(pages.reset());
    const PageCache& cache = pages.cache();
    // The header offset and root come from the reader; 12 is the NAME width and the key length,
    // and blanks pad short keys.
    CdxTag tag(pages, reader.tags()[0].headerOffset, reader.tags()[0].root, 12, ' ');
    std::size_t mostUsed = 0;
    // Each read records the cache's peak use, so the budget check at the end covers every walk and
    // search.
    auto entry = [&](CdxTag::Pos p) {
        mostUsed = std::max(mostUsed, cache.bytesUsed());
        return std::make_pair(std::string(tag.key(p)), tag.record(p));
    };

    Keys forward, backward;
    // Stopping one past the expected count ends a walk that loops.
    for (CdxTag::Pos p = tag.begin(); !tag.isEnd(p) && forward.size() <= expected.size(); p = tag.next(p))
        forward.push_back(entry(p));
    EXPECT_EQ(forward, expected);
    // prev of end is the last key; the loop breaks at begin after collecting it, and the list is
    // reversed before comparing.
    for (CdxTag::Pos p = tag.prev(tag.end()); !tag.isEnd(p) && backward.size() <= expected.size(); p = tag.prev(p)) {
        backward.push_back(entry(p));
        if (p == tag.begin()) break;
    }
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected);

    ASSERT_EQ(tag.size(), expected.size());
    // At every 97th position, at, rank and lowerBound on (key, record) must agree with the
    // expected list.
    for (std::size_t i = 0; i < expected.size(); i += 97) {
        SCOPED_TRACE(i);
        CdxTag::Pos p = tag.at(i);
        EXPECT_EQ(entry(p), expected[i]);
        EXPECT_EQ(tag.rank(p), i);
        EXPECT_EQ(tag.lowerBound(expected[i].first, expected[i].second), p);
        // A short key is a prefix: past every key that begins with it.
        const std::string prefix = expected[i].first.substr(0, 3);
        auto past = std::find_if(expected.begin(), expected.end(),
                                 [&](const auto& e) { return e.first.compare(0, prefix.size(), prefix) > 0; });
        EXPECT_EQ(tag.rank(tag.upperBound(prefix)), static_cast<std::size_t>(past - expected.begin()));
        auto first = std::find_if(expected.begin(), expected.end(),
                                  [&](const auto& e) { return e.first.compare(0, prefix.size(), prefix) >= 0; });
        EXPECT_EQ(tag.rank(tag.lowerBound(prefix)), static_cast<std::size_t>(first - expected.begin()));
    }
    // Every key starts with K, so "ZZZ" is past the end, as is position size().
    EXPECT_TRUE(tag.isEnd(tag.lowerBound("ZZZ")));
    EXPECT_TRUE(tag.isEnd(tag.at(expected.size())));
    // No damage was recorded during any read.
    EXPECT_TRUE(tag.takeDamage().ok());
    EXPECT_GT(mostUsed, 0u);
    EXPECT_LE(mostUsed, kBudget);
}

TEST(Pages, AServerWithoutRoomForPagesStillWalksSeeksAndCounts) {
    TempDir dir;
    makeNames(dir / "t", 3000, 20);
    CacheSetting tiny(0);  // one page at a time
    DbServer db(dir / "t");
    ASSERT_TRUE(db.isOpen()) << db.lastError().description;
    std::vector<std::pair<std::string, std::int64_t>> walked;
    // Capped at one past 3000 steps so a cycle cannot hang the test.
    for (ZARO_OK(db.goTop()); !db.eof() && walked.size() <= 3000; ZARO_OK(db.skip()))
        walked.emplace_back(db.fieldGet(Value("NAME")).text(), db.recNo());
    ASSERT_EQ(walked.size(), 3000u);
    // (name, record) pairs must be sorted, so duplicates run in record order.
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
    EXPECT_EQ(db.orderKeyCount(), 3000);
    // At every 131st key: seek by name, go to its 1-based key number, and read that number back.
    for (std::size_t i = 0; i < walked.size(); i += 131) {
        ASSERT_TRUE(db.seek(Value(walked[i].first)));
        EXPECT_EQ(db.fieldGet(Value("NAME")).text(), walked[i].first);
        ASSERT_TRUE(db.orderKeyGoto(static_cast<std::int64_t>(i) + 1));
        EXPECT_EQ(db.recNo(), walked[i].second);
        EXPECT_EQ(db.orderKeyNo(), static_cast<std::int64_t>(i) + 1);
    }
    ZARO_OK(db.goBottom());
    EXPECT_EQ(db.recNo(), walked.back().second);
    // None of the reads left an error.
    EXPECT_EQ(db.lastError().genCode, GenCode::kNone);
}

// Page offsets of the NAME tag's leaf level, left to right, and its root.
struct Layout {
    // Offset of the root page, read from the tag header.
    std::uint32_t root = 0;
    // Leaf page offsets from the leftmost leaf along right-sibling links.
    std::vector<std::uint32_t> leaves;
};
Layout layoutOf(const std::vector<char>& b) {
    auto at = [&](std::size_t i) { return reinterpret_cast<const std::uint8_t*>(b.data()) + i; };
    Layout l;
    l.root = le32(at(1024));  // the only tag's header follows the file header
    std::uint32_t page = l.root;
    while (!(le16(at(page)) & 0x02)) page = be32(at(page + 12 + 20 + 4));  // first child
    // Follows little-endian right-sibling links at byte 8 until 0xFFFFFFFF; the guard stops a
    // cycle after 10000 pages.
    for (int guard = 0; guard < 10000 && page != 0xFFFFFFFFu; ++guard, page = le32(at(page + 8))) l.leaves.push_back(page);
    return l;
}
// Little-endian writers for 16 and 32 bits; putBe32 below writes the big-endian child pointers of
// interior entries.
void put16(std::vector<char>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::vector<char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}
void putBe32(std::vector<char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}

TEST(Pages, DamagedPagesMetWhileWalkingOrSeekingAreEngineErrorsNamingTheIndex) {
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&, const Layout&)> change;
    };
    const std::size_t child = 12 + 20 + 4;  // the child pointer of an interior entry of a 20-byte key
    // Each case damages one spot: a leaf's sibling link at byte 8, a key count at byte 2, or the
    // child pointer of the root's third entry, 2 * 28 bytes in, where each entry is 20 + 4 + 4
    // bytes.
    const std::vector<Case> cases = {
        {"a leaf's right sibling back to an earlier leaf",
         [](auto& b, const Layout& l) { put32(b, l.leaves[40] + 8, l.leaves[3]); }},
        {"a leaf's right sibling to itself", [](auto& b, const Layout& l) { put32(b, l.leaves[60] + 8, l.leaves[60]); }},
        {"a leaf's right sibling outside the file", [](auto& b, const Layout& l) { put32(b, l.leaves[50] + 8, 0x7FFFFE00); }},
        {"a leaf key count larger than the page", [](auto& b, const Layout& l) { put16(b, l.leaves[45] + 2, 600); }},
        {"an interior child pointer outside the file",
         [&](auto& b, const Layout& l) { putBe32(b, l.root + 2 * 28 + child, 0x7FFFFE00); }},
        {"an interior child pointer back to the root",
         [&](auto& b, const Layout& l) { putBe32(b, l.root + 2 * 28 + child, l.root); }},
        {"an interior key count larger than the page", [](auto& b, const Layout& l) { put16(b, l.root + 2, 400); }},
    };
    TempDir source;
    // The source pair is built once, and each case copies it so damage never accumulates.
    makeNames(source / "t", 4000, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::copy_file(source / "t.dbf", dir / "t.dbf");
        std::vector<char> bytes = testing::readBytes(source / "t.cdx");
        Layout layout = layoutOf(bytes);
        // The cases use leaves up to index 60 and the root's third child, so the tree must be at
        // least that large.
        ASSERT_GT(layout.leaves.size(), 60u);
        ASSERT_GE(le16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + layout.root + 2), 4u) << "a root of many children";
        c.change(bytes, layout);
        testing::writeBytes(dir / "t.cdx", bytes);
        const std::vector<char> table = testing::readBytes(dir / "t.dbf");
        {
            // Opening may already fail on the damage; either way the last error must be corruption
            // naming t.cdx.
            DbServer db(dir / "t");
            if (db.isOpen()) {
                // Every way through the order, each bounded; results do not matter, only the error.
                int steps = 0;
                for (bool moved = db.goTop(); moved && !db.eof() && steps < 4000; moved = db.skip()) ++steps;
                steps = 0;
                for (bool moved = db.goBottom(); moved && !db.bof() && steps < 4000; moved = db.skip(-1)) ++steps;
                // Seeks on K0, K7, ... K1498 go down many branches of the root.
                for (int i = 0; i < 1500; i += 7) db.seek(Value("K" + std::to_string(i)));
                db.orderKeyCount();
                // A key count and a jump to key 1500 cover the remaining read paths.
                static_cast<void>(db.orderKeyGoto(1500));
            }
            EXPECT_EQ(db.lastError().genCode, GenCode::kCorruption) << db.lastError().description;
            EXPECT_EQ(fs::path(db.lastError().fileName).filename(), "t.cdx");
            EXPECT_FALSE(db.lastError().description.empty());
        }
        // Finding damage must not write: both files stay byte for byte as they were.
        EXPECT_EQ(testing::readBytes(dir / "t.cdx"), bytes);
        EXPECT_EQ(testing::readBytes(dir / "t.dbf"), table);
    }
}

}  // namespace
}  // namespace zaro::dbf

namespace zaro::dbf {
namespace {

// Builds a name such as "K123-abcd": the given letter, a number below 800, a dash and four letters
// from a to d. At most 9 characters, it always fits the 16-byte field.
std::string randomName(std::mt19937& rng, char first) {
    std::string name(1, first);
    name += std::to_string(rng() % 800) + "-";
    for (int k = 0; k < 4; ++k) name.push_back(static_cast<char>('a' + rng() % 4));
    return name;
}

// The keys a tag must hold: (key, record) ascending.
Keys keysOf(const std::vector<std::string>& names, const std::vector<int>& numbers, int which) {
    // which picks the tag: 0 is NAME padded with blanks to 16 bytes, 1 is N in encodeDouble's
    // form, and 2 is BIG, the NAME key for records with N above 500. Each key is paired with its
    // 1-based record number.
    Keys out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto record = static_cast<std::uint32_t>(i + 1);
        if (which == 0) out.emplace_back(names[i] + std::string(16 - names[i].size(), ' '), record);
        if (which == 1) out.emplace_back(encodeDouble(numbers[i]), record);
        if (which == 2 && numbers[i] > 500) out.emplace_back(names[i] + std::string(16 - names[i].size(), ' '), record);
    }
    // Sorted pairs give key order with duplicates by record, as walkCdx reports them.
    std::sort(out.begin(), out.end());
    return out;
}

const testing::WalkedTag* tagNamed(const std::vector<testing::WalkedTag>& tags, const std::string& name) {
    // Returns null when no tag has that name.
    for (const auto& t : tags)
        if (t.name == name) return &t;
    return nullptr;
}

TEST(PageWrites, RandomKeyChangesOverATinyCacheLeaveEveryTagSoundAndComplete) {
    TempDir dir;
    const auto path = dir / "t";
    // A 4 KiB cache holds only a few pages, so the changes below keep evicting and rereading
    // pages.
    CacheSetting small(4096);
    ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', 16, 0}, {"N", 'N', 8, 0}}));
    std::mt19937 rng(5);
    std::vector<std::string> names;
    std::vector<int> numbers;
    {
        DbServer db(path);
        ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
        ASSERT_TRUE(db.createOrder("N", {}, "N"));
        // BIG gets a FOR, so changes to N also move records in and out of it.
        db.setOrderCondition(OrderCondition{"N > 500", false});
        ASSERT_TRUE(db.createOrder("BIG", {}, "NAME"));
        // All three orders exist before the rows, so every key enters through updates.
        for (int i = 0; i < 3000; ++i) {
            names.push_back(randomName(rng, 'K'));
            numbers.push_back(static_cast<int>(rng() % 1000));
            ASSERT_TRUE(db.append());
            ASSERT_FALSE(db.fieldPut(Value("NAME"), Value(names.back())).isNil());
            ASSERT_FALSE(db.fieldPut(Value("N"), Value(numbers.back())).isNil());
        }
        // Each change either renames a random record to a name starting with A, K or Z, moving its
        // key to the start, middle or end of NAME and BIG, or gives it a new N, changing its N key
        // and maybe its BIG membership.
        for (int i = 0; i < 4000; ++i) {
            const std::size_t r = rng() % names.size();
            ASSERT_TRUE(db.goTo(static_cast<std::int64_t>(r) + 1));
            if (rng() % 2) {
                names[r] = randomName(rng, "AKZ"[rng() % 3]);
                ASSERT_FALSE(db.fieldPut(Value("NAME"), Value(names[r])).isNil()) << db.lastError().description;
            } else {
                numbers[r] = static_cast<int>(rng() % 1000);
                ASSERT_FALSE(db.fieldPut(Value("N"), Value(numbers[r])).isNil()) << db.lastError().description;
            }
            // A flush partway through writes what is pending, so later changes start from pages
            // already written.
            if (i == 2000) {
                ASSERT_TRUE(db.flush());
            }
        }
        ASSERT_TRUE(db.close()) << db.lastError().description;
    }
    std::vector<testing::WalkedTag> tags;
    // The pad lambda gives the N tag a zero pad byte and the name tags a blank.
    ASSERT_EQ(testing::walkCdx(dir / "t.cdx", [](const std::string& tag) { return tag == "N" ? '\0' : ' '; }, tags), "");
    ASSERT_TRUE(tagNamed(tags, "NAME") && tagNamed(tags, "N") && tagNamed(tags, "BIG"));
    EXPECT_EQ(tagNamed(tags, "NAME")->keys, keysOf(names, numbers, 0));
    EXPECT_EQ(tagNamed(tags, "N")->keys, keysOf(names, numbers, 1));
    EXPECT_EQ(tagNamed(tags, "BIG")->keys, keysOf(names, numbers, 2));
    EXPECT_GE(tagNamed(tags, "NAME")->levels, 2);

    DbServer db(path);
    ASSERT_TRUE(db.setOrder("BIG"));
    // BIG's count must equal the number of records whose final N is above 500.
    EXPECT_EQ(db.orderKeyCount(), static_cast<std::int64_t>(keysOf(names, numbers, 2).size()));
    ASSERT_TRUE(db.setOrder("NAME"));
    for (std::size_t r = 0; r < names.size(); r += 101) {
        ASSERT_TRUE(db.seek(Value(names[r])));
        EXPECT_EQ(db.fieldGet(Value("NAME")).text().substr(0, names[r].size()), names[r]);
    }
}

TEST(PageWrites, EmptiedPagesAreReusedThroughTheFreeList) {
    TempDir dir;
    const auto path = dir / "t";
    ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', 16, 0}}));
    {
        DbServer db(path);
        // Names A100000 to A103999 arrive in key order, and the order is built after them.
        for (int i = 0; i < 4000; ++i) {
            ASSERT_TRUE(db.append());
            db.fieldPut(Value("NAME"), Value("A" + std::to_string(100000 + i)));
        }
        ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
    }
    // Size of the bulk-built file, the yardstick for the growth check.
    const auto bulk = fs::file_size(dir / "t.cdx");
    {
        // Every key leaves the start of the order for its end, one by one, twice.
        DbServer db(path);
        // Renaming to M and then to Z sends each key, in record order, from the front of the order
        // to its end, twice, emptying the front pages one after another.
        for (char first : {'M', 'Z'})
            for (int i = 1; i <= 4000; ++i) {
                ASSERT_TRUE(db.goTo(i));
                ASSERT_FALSE(db.fieldPut(Value("NAME"), Value(first + std::to_string(100000 + i))).isNil());
            }
    }
    std::vector<testing::WalkedTag> tags;
    ASSERT_EQ(testing::walkCdx(dir / "t.cdx", ' ', tags), "");
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].keys.size(), 4000u);
    // The limit is a quarter more plus 4096 bytes: a 200000-byte file may grow to 254096 bytes at
    // most.
    EXPECT_LE(fs::file_size(dir / "t.cdx"), bulk + bulk / 4 + 4096) << "pages emptied at the start hold the new keys";
}

TEST(PageWrites, AFreeListIntoALivePageIsAnEngineErrorThePageStaysWholeAndTheOrdersAreRebuilt) {
    TempDir dir;
    const auto path = dir / "t";
    makeNames(path, 4000, 20);
    std::vector<char> bytes = testing::readBytes(dir / "t.cdx");
    const Layout layout = layoutOf(bytes);
    // The file header's free-list head at byte 4 now names the fourth leaf, which still holds
    // keys.
    put32(bytes, 4, layout.leaves[3]);  // the free list starts at a leaf in use
    testing::writeBytes(dir / "t.cdx", bytes);
    // Copy of that leaf's 512 bytes, to check it is never overwritten.
    const std::vector<char> leaf(bytes.begin() + layout.leaves[3], bytes.begin() + layout.leaves[3] + 512);
    {
        DbServer db(path);
        ASSERT_TRUE(db.isOpen()) << db.lastError().description;
        // 3000 blank keys sort before every K name, so they all head for the first leaves.
        for (int i = 0; i < 3000; ++i) ASSERT_TRUE(db.append());
        // The keys wait in a batch: pages fill and split when it enters them.
        ASSERT_FALSE(db.flush());
        EXPECT_EQ(db.lastError().genCode, GenCode::kCorruption) << db.lastError().description;
        EXPECT_EQ(fs::path(db.lastError().fileName).filename(), "t.cdx");
        EXPECT_NE(db.lastError().description.find("free page list"), std::string::npos) << db.lastError().description;
        const std::vector<char> after = testing::readBytes(dir / "t.cdx");
        // The live leaf the free list pointed at is unchanged.
        EXPECT_EQ(std::vector<char>(after.begin() + layout.leaves[3], after.begin() + layout.leaves[3] + 512), leaf);
        // The orders no longer match the table: written again whole from it.
        EXPECT_TRUE(db.close()) << db.lastError().description;
    }
    std::vector<testing::WalkedTag> tags;
    ASSERT_EQ(testing::walkCdx(dir / "t.cdx", ' ', tags), "");
    DbServer db(path);
    ASSERT_TRUE(db.isOpen()) << db.lastError().description;
    // After reopening, every record, old and new, has a key.
    EXPECT_EQ(db.orderKeyCount(), db.recCount());
}

TEST(PageWrites, KeysWaitingToEnterTheirPagesAreSeenByEveryRead) {
    TempDir dir;
    const auto path = dir / "t";
    CacheSetting small(4096);
    ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', 16, 0}, {"N", 'N', 8, 0}}));
    std::mt19937 rng(9);
    std::vector<std::string> names;
    std::vector<int> numbers;
    // Appends one record and notes its name and number; an ASSERT inside the lambda only returns
    // from the lambda.
    auto add = [&](DbServer& db, char first) {
        names.push_back(randomName(rng, first));
        numbers.push_back(static_cast<int>(rng() % 1000));
        ASSERT_TRUE(db.append());
        ASSERT_FALSE(db.fieldPut(Value("NAME"), Value(names.back())).isNil());
        ASSERT_FALSE(db.fieldPut(Value("N"), Value(numbers.back())).isNil());
    };
    {
        DbServer db(path);
        ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
        ASSERT_TRUE(db.createOrder("N", {}, "N"));
        for (int i = 0; i < 500; ++i) add(db, 'K');
        // The first 500 keys reach their pages here, and the next 2500 are never flushed before
        // the reads.
        ASSERT_TRUE(db.flush());
        // Keys before, among and after those on the pages, not flushed.
        for (int i = 0; i < 2500; ++i) add(db, "AKZ"[rng() % 3]);
        ASSERT_TRUE(db.setOrder("NAME"));
        // The count includes the waiting keys: 500 + 2500.
        EXPECT_EQ(db.orderKeyCount(), 3000);
        Keys walked;
        for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip()))
            walked.emplace_back(db.fieldGet(Value("NAME")).text(), static_cast<std::uint32_t>(db.recNo()));
        // The walk merges keys on pages and keys waiting into one (name, record) order equal to
        // keysOf.
        EXPECT_EQ(walked, keysOf(names, numbers, 0));
        for (std::size_t r = 0; r < names.size(); r += 97) {
            ASSERT_TRUE(db.seek(Value(names[r]))) << names[r];
            EXPECT_EQ(db.fieldGet(Value("NAME")).text().substr(0, names[r].size()), names[r]);
        }
        // A record whose keys are still waiting changes its key: the order follows.
        ASSERT_TRUE(db.goTo(2900));
        names[2899] = "A";  // before every other name
        ASSERT_FALSE(db.fieldPut(Value("NAME"), Value(names[2899])).isNil());
        // The padded "A" sorts before every longer A name, so record 2900 comes first.
        ASSERT_TRUE(db.goTop());
        EXPECT_EQ(db.recNo(), 2900);
        ASSERT_TRUE(db.setOrder("N"));
        // The bottom of the N order is the largest number, whether on a page or waiting.
        ASSERT_TRUE(db.goBottom());
        EXPECT_EQ(db.fieldGet(Value("N")).number(), *std::max_element(numbers.begin(), numbers.end()));
        ASSERT_TRUE(db.close()) << db.lastError().description;
    }
    std::vector<testing::WalkedTag> tags;
    // After close, the file alone holds every key, including record 2900's new one.
    ASSERT_EQ(testing::walkCdx(dir / "t.cdx", [](const std::string& tag) { return tag == "N" ? '\0' : ' '; }, tags), "");
    ASSERT_TRUE(tagNamed(tags, "NAME") && tagNamed(tags, "N"));
    EXPECT_EQ(tagNamed(tags, "NAME")->keys, keysOf(names, numbers, 0));
    EXPECT_EQ(tagNamed(tags, "N")->keys, keysOf(names, numbers, 1));
}

TEST(PageWrites, PagesLeftAQuarterFullJoinTheirNeighbours) {
    TempDir dir;
    const auto path = dir / "t";
    constexpr int kCount = 4000;
    ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', 16, 0}}));
    {
        DbServer db(path);
        for (int i = 0; i < kCount; ++i) {
            ASSERT_TRUE(db.append());
            // Keys A100000 to A103999 in record order, bulk-built next.
            db.fieldPut(Value("NAME"), Value("A" + std::to_string(100000 + i)));
        }
        ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
    }
    // Reads the file's only tag, or an empty one if there is none, so the comparisons still run.
    auto walk = [&] {
        std::vector<testing::WalkedTag> tags;
        EXPECT_EQ(testing::walkCdx(dir / "t.cdx", ' ', tags), "");
        EXPECT_EQ(tags.size(), 1u);
        return tags.empty() ? testing::WalkedTag{} : tags[0];
    };
    {
        // Three keys in four leave the start of the order: each page there keeps a quarter.
        DbServer db(path);
        // Records whose number is a multiple of 4 keep their A name and the rest move to Z; of
        // records 1 to 4, only record 4 stays in the front pages.
        for (int i = 1; i <= kCount; ++i) {
            if (i % 4 == 0) continue;
            ASSERT_TRUE(db.goTo(i));
            ASSERT_FALSE(db.fieldPut(Value("NAME"), Value("Z" + std::to_string(100000 + i))).isNil());
        }
        ASSERT_TRUE(db.close());
    }
    const testing::WalkedTag changed = walk();
    EXPECT_EQ(changed.keys.size(), static_cast<std::size_t>(kCount));
    {
        DbServer db(path);
        // Rebuilding the same tag gives a bulk-built page count to compare with.
        ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
        ASSERT_TRUE(db.close());
    }
    const testing::WalkedTag built = walk();
    // The keys are the same either way; only the page count may differ.
    EXPECT_EQ(changed.keys, built.keys);
    // Pages left a quarter full would take over half again as many pages as a build.
    EXPECT_LE(changed.pages, built.pages + built.pages / 4 + 2)
        << "changed: " << changed.pages << " pages, built: " << built.pages;
}

TEST(PageWrites, KeysAppendedInKeyOrderFillTheirPagesAsABulkBuildDoes) {
    TempDir dir;
    constexpr int kCount = 20000;
    // Appends records 1 to kCount with N equal to the record number, so keys arrive in ascending
    // order; when flushing, each 5000 records go out as one batch.
    auto fill = [](DbServer& db, bool flushing) {
        for (int i = 1; i <= kCount; ++i) {
            ASSERT_TRUE(db.append());
            ASSERT_FALSE(db.fieldPut(Value("N"), Value(i)).isNil());
            if (flushing && i % 5000 == 0) {
                ASSERT_TRUE(db.flush());
            }
        }
    };
    // pages[0] is the order made first and filled in four batches; pages[1] is the order built
    // over the filled table.
    std::size_t pages[2] = {};
    for (int built = 0; built < 2; ++built) {
        const auto path = dir / ("t" + std::to_string(built));
        ASSERT_TRUE(DbServer::createTable(path, {{"N", 'N', 8, 0}}));
        {
            DbServer db(path);
            if (built == 1) fill(db, false);
            ASSERT_TRUE(db.createOrder("N", {}, "N"));
            if (built == 0) fill(db, true);  // four batches, each after the last key
            ASSERT_TRUE(db.close());
        }
        std::vector<testing::WalkedTag> tags;
        // A zero pad byte for the numeric key.
        ASSERT_EQ(testing::walkCdx(path.string() + ".cdx", '\0', tags), "");
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0].keys.size(), static_cast<std::size_t>(kCount));
        pages[built] = tags[0].pages;
    }
    // Batches appended after the last key may take at most four pages more than the bulk build.
    EXPECT_LE(pages[0], pages[1] + 4) << "appended: " << pages[0] << " pages, bulk: " << pages[1];
}

}  // namespace
}  // namespace zaro::dbf
