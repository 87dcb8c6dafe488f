// A process killed in the middle of appends leaves every append it flushed.
#include "test_support.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "cdx_walker.h"
#include "dbf/db_server.h"
#include "dbf/file.h"

namespace zaro::dbf {
namespace {

using util::Value;

TEST(Crash, KilledWhileAppendingKeepsEveryFlushedAppend) {
    testing::TempDir dir;
    const auto path = dir / "t";
    ASSERT_TRUE(DbServer::createTable(path, {{"N", 'N', 8, 0}, {"NOTE", 'M', 10, 0}}));
    { DbServer db(path); ASSERT_TRUE(db.createOrder("N", {}, "N")); }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        DbServer db(path);
        for (std::uint32_t i = 1;; ++i) {
            if (!db.append()) _exit(2);
            db.fieldPut(Value("N"), Value(static_cast<int>(i)));
            db.fieldPut(Value("NOTE"), Value("note " + std::to_string(i)));
            // Records wait in memory until a flush: only flushed ones are promised.
            if (i % 100 != 0) continue;
            if (!db.flush()) _exit(4);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
    }
    close(fds[1]);
    std::uint32_t reported = 0, value = 0;
    while (reported < 3000 && read(fds[0], &value, sizeof value) == sizeof value) reported = value;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(reported, 3000u);

    DbServer db(path);
    ASSERT_TRUE(db.isOpen()) << db.lastError().description;
    ASSERT_GE(db.recCount(), static_cast<std::int64_t>(reported));
    // Fields written before the flush are on disk too.
    for (std::uint32_t i = 1; i <= reported; i += 37) {
        ASSERT_TRUE(db.goTo(i));
        EXPECT_EQ(db.fieldGet(Value("N")).number(), i);
        EXPECT_EQ(db.fieldGet(Value("NOTE")), Value("note " + std::to_string(i)));
    }
    // The index left behind is rebuilt from the table.
    EXPECT_EQ(db.orderKeyCount(), db.recCount());
    EXPECT_TRUE(db.seek(Value(static_cast<int>(reported))));
    EXPECT_EQ(db.recNo(), reported);
}

TEST(Crash, KilledWhileChangingKeysLeavesOrdersThatMatchTheTable) {
    testing::TempDir dir;
    const auto path = dir / "t";
    ASSERT_TRUE(DbServer::createTable(path, {{"N", 'N', 8, 0}}));
    {
        DbServer db(path);
        for (int i = 1; i <= 500; ++i) {
            EXPECT_TRUE(db.append());
            db.fieldPut(Value("N"), Value(i));
        }
        ASSERT_TRUE(db.createOrder("N", {}, "N"));
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        DbServer db(path);
        for (std::uint32_t i = 1;; ++i) {
            EXPECT_TRUE(db.goTo(1 + (i * 7) % 500));
            db.fieldPut(Value("N"), Value(static_cast<int>(100000 - i)));
            EXPECT_TRUE(db.skip(0));  // stored, its keys in the orders
            if (i % 50 != 0) continue;
            EXPECT_TRUE(db.flush());
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
    }
    close(fds[1]);
    std::uint32_t reported = 0, value = 0;
    while (reported < 2000 && read(fds[0], &value, sizeof value) == sizeof value) reported = value;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fds[0]);

    DbServer db(path);
    ASSERT_TRUE(db.isOpen()) << db.lastError().description;
    double previous = -1;
    std::int64_t n = 0;
    for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip()), ++n) {
        double v = db.fieldGet(Value("N")).number();
        ASSERT_LT(previous, v);
        previous = v;
    }
    EXPECT_EQ(n, 500);
    EXPECT_TRUE(db.goTo(1 + (1 * 7) % 500));
    double changed = db.fieldGet(Value("N")).number();
    EXPECT_GT(changed, 90000);
    EXPECT_TRUE(db.seek(Value(changed, 0)));
    EXPECT_EQ(db.recNo(), 1 + (1 * 7) % 500);
}

TEST(Crash, KilledInTheMiddleOfPageSplitsLeavesOrdersRebuiltFromTheTable) {
    int leftMidChange = 0;
    // Long keys that share little: a page holds a few, and splits come often.
    auto nameOf = [](std::uint32_t i) {
        std::string name;
        for (std::uint32_t k = 0, x = i * 2654435761u; k < 60; ++k, x = x * 1103515245u + 12345u)
            name.push_back(static_cast<char>('a' + (x >> 16) % 26));
        return name;
    };
    // Kills at each of thirty writes in a row: some fall between the pages of one split.
    for (int killAt = 310; killAt < 340; ++killAt) {
        SCOPED_TRACE(killAt);
        testing::TempDir dir;
        const auto path = dir / "t";
        ASSERT_TRUE(DbServer::createTable(path, {{"N", 'N', 8, 0}, {"NAME", 'C', 60, 0}}));
        {
            DbServer db(path);
            ASSERT_TRUE(db.createOrder("N", {}, "N"));
            ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // No room for pages: each changed page is written as soon as another
            // changes, so a split reaches the file one page at a time.
            setIndexPageCacheBytes(0);
            int writes = 0;
            setFileFault([&](FileOp op, const std::filesystem::path& file) {
                if (op == FileOp::kWrite && file.extension() == ".cdx" && ++writes == killAt) kill(getpid(), SIGKILL);
                return 0;
            });
            DbServer db(path);
            for (std::uint32_t i = 1; i < 100000; ++i) {
                if (!db.append()) _exit(2);
                db.fieldPut(Value("N"), Value(static_cast<int>(i)));
                db.fieldPut(Value("NAME"), Value(nameOf(i)));
                if (i % 10 != 0) continue;
                if (!db.flush()) _exit(5);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
            _exit(4);
        }
        close(fds[1]);
        std::uint32_t reported = 0, value = 0;
        while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer reached its kill point";
        std::vector<testing::WalkedTag> tags;
        if (!testing::walkCdx(dir / "t.cdx", [](const std::string& tag) { return tag == "N" ? '\0' : ' '; }, tags).empty())
            ++leftMidChange;

        DbServer db(path);
        ASSERT_TRUE(db.isOpen()) << db.lastError().description;
        ASSERT_GE(db.recCount(), static_cast<std::int64_t>(reported));
        for (int order = 1; order <= 2; ++order) {
            ASSERT_TRUE(db.setOrder(order));
            EXPECT_EQ(db.orderKeyCount(), db.recCount());
            std::int64_t n = 0;
            std::string previous;
            for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip()), ++n) {
                std::string key = db.orderKeyBytes();
                ASSERT_LE(previous, key);
                previous = key;
            }
            EXPECT_EQ(n, db.recCount());
        }
        ASSERT_TRUE(db.setOrder("N"));
        for (std::uint32_t i = 1; i <= reported; i += 13) {
            EXPECT_TRUE(db.seek(Value(static_cast<int>(i))));
            EXPECT_EQ(db.recNo(), i);
        }
    }
    EXPECT_GT(leftMidChange, 0) << "no kill fell between the pages of a change";
}

}  // namespace
}  // namespace zaro::dbf
