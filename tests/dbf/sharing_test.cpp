// Shared openings: locks between openings and processes, what a reader sees
// of another's changes, and files changed by a program that takes no lock.
#include "test_support.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "cdx_walker.h"
#include "dbf/cdx_format.h"
#include "dbf/db_server.h"
#include "dbf/file.h"

namespace zaro::dbf {
namespace {

using util::Value;

// Restores the lock wait a test changed.
struct LockWait {
    // Saves the current wait before setting the new one, so the destructor puts it back even when
    // a failed ASSERT leaves the test early.
    explicit LockWait(int ms) : saved(lockWaitMilliseconds()) { setLockWaitMilliseconds(ms); }
    ~LockWait() { setLockWaitMilliseconds(saved); }
    int saved;
};

// Spreads names so that append order differs from name order. i=1 gives "name 7919", i=2 gives
// "name 15838", and i=13 gives 102947 % 100000, which is "name 2947". As strings these sort as
// 15838, 2947, 7919. Since 7919 shares no factor with 100000, any i below 100000 gets its own
// name.
std::string nameOf(int i) { return "name " + std::to_string((i * 7919) % 100000); }

// N N 8, NAME C 20, NOTE M, with orders N and NAME and `records` records.
std::filesystem::path makeTable(const testing::TempDir& dir, int records) {
    const auto path = dir / "t";
    // Each field spec is name, type, length and decimals. The memo field NOTE is what makes the
    // engine keep a t.fpt beside t.dbf and t.cdx.
    EXPECT_TRUE(DbServer::createTable(path, {{"N", 'N', 8, 0}, {"NAME", 'C', 20, 0}, {"NOTE", 'M', 10, 0}}));
    // Opened exclusively because building orders is refused in shared mode, as a later test checks
    // with GenCode::kShared.
    DbServer db(path, ShareMode::kExclusive);
    for (int i = 1; i <= records; ++i) {
        EXPECT_TRUE(db.append());
        db.fieldPut(Value("N"), Value(i));
        db.fieldPut(Value("NAME"), Value(nameOf(i)));
    }
    // The orders are built after the records are appended, so they already hold a key for each of
    // them.
    EXPECT_TRUE(db.createOrder("NAME", {}, "NAME"));
    EXPECT_TRUE(db.createOrder("N", {}, "N"));
    // Closing ends the exclusive opening, so that the tests' shared openings of the same path can
    // succeed.
    EXPECT_TRUE(db.close());
    return path;
}

// A refused step must report an open-class error with the OS lock-violation code. It must also
// name one of the table's files, which all contain "t.", so t.dbf, t.cdx or t.fpt all match.
void expectLockViolation(const DbServer& db) {
    EXPECT_EQ(db.lastError().genCode, GenCode::kOpen) << db.lastError().description;
    EXPECT_EQ(db.lastError().osCode, kOsLockViolation);
    EXPECT_NE(db.lastError().fileName.find("t."), std::string::npos) << db.lastError().fileName;
}

TEST(Sharing, LocksOfOneOpeningStopTheChangesOfAnotherThatNeedThem) {
    testing::TempDir dir;
    const auto path = makeTable(dir, 3);
    // Every refused step must wait at least these 40 ms before giving up; the timing check in the
    // loop relies on this.
    LockWait wait(40);
    using Step = std::function<bool(DbServer&)>;
    const Step lock1 = [](DbServer& d) { return d.rLock(1); };
    const Step lockFile = [](DbServer& d) { return d.fLock(); };
    // A fieldPut with no rLock before it. The "pending change" case expects the record to stay
    // held by the holder until unlock.
    const Step pending1 = [](DbServer& d) { return d.goTo(1) && !d.fieldPut(Value("N"), Value(50)).isNil(); };
    const Step change1 = [](DbServer& d) { return d.goTo(1) && !d.fieldPut(Value("NAME"), Value("b")).isNil(); };
    // Touches record 2, so it only conflicts with a lock that covers the whole file.
    const Step change2 = [](DbServer& d) { return d.goTo(2) && !d.fieldPut(Value("NAME"), Value("b")).isNil(); };
    const Step delete1 = [](DbServer& d) { return d.goTo(1) && d.deleteRecord(); };
    const Step append = [](DbServer& d) { return d.append(); };
    struct Case {
        const char* what;
        Step holder, other;
        bool allowed;
    } cases[] = {
        {"record lock / same record", lock1, lock1, false},
        {"record lock / change of it", lock1, change1, false},
        {"record lock / deletion of it", lock1, delete1, false},
        {"record lock / another record", lock1, change2, true},
        {"record lock / file lock", lock1, lockFile, false},
        {"record lock / append", lock1, append, true},
        {"pending change / record lock", pending1, lock1, false},
        {"file lock / change", lockFile, change2, false},
        {"file lock / append", lockFile, append, false},
        {"file lock / file lock", lockFile, lockFile, false},
    };
    // Each case gets two fresh shared openings, so locks or pending changes from one case cannot
    // carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbServer holder(path, ShareMode::kShared), other(path, ShareMode::kShared);
        ASSERT_TRUE(holder.isOpen() && other.isOpen());
        // The holder's step has to succeed on its own, or the other opening's result would prove
        // nothing.
        ASSERT_TRUE(c.holder(holder));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.other(other), c.allowed);
        if (!c.allowed) {
            expectLockViolation(other);
            // The refusal has to come after the full lock wait, not at once.
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
            // Released, the same step goes through.
            ASSERT_TRUE(holder.unlock());
            // After the holder unlocks, the very same step must pass. This shows the refusal came
            // from the holder's lock and not from some other error.
            EXPECT_TRUE(c.other(other)) << other.lastError().description;
        }
        EXPECT_TRUE(other.close());
        EXPECT_TRUE(holder.close());
    }
}

TEST(Sharing, AChangeStartsFromTheRecordAsAnotherOpeningStoredIt) {
    testing::TempDir dir;
    const auto path = makeTable(dir, 3);
    DbServer a(path, ShareMode::kShared), b(path, ShareMode::kShared);
    ASSERT_TRUE(a.goTo(2));
    ASSERT_TRUE(b.goTo(2));
    // b changes record 2 without calling rLock first.
    ASSERT_FALSE(b.fieldPut(Value("N"), Value(77)).isNil());
    // Moving to another record writes b's change and drops the record's hold, so b's lock list is
    // empty.
    ASSERT_TRUE(b.goTo(1));  // stored, its lock released
    EXPECT_TRUE(b.lockList().empty());
    // a read record 2 before b changed it; its own change keeps b's.
    ASSERT_FALSE(a.fieldPut(Value("NAME"), Value("changed by a")).isNil());
    EXPECT_EQ(a.fieldGet(Value("N")).number(), 77);
    ASSERT_TRUE(a.rLock(3));
    // lockList returns the locked record numbers. After rLock(3) it holds just 3, and unlock
    // empties it.
    EXPECT_EQ(a.lockList(), std::vector<std::int64_t>{3});
    ASSERT_TRUE(a.unlock());
    EXPECT_TRUE(a.lockList().empty());
    ASSERT_TRUE(b.setOrder("N"));
    ASSERT_TRUE(b.seek(Value(77)));
    EXPECT_EQ(b.recNo(), 2);
    // NAME is a 20-character field, so the 12 characters "changed by a" come back padded with 8
    // spaces.
    EXPECT_EQ(b.fieldGet(Value("NAME")), Value("changed by a        "));
    ASSERT_TRUE(b.setOrder("NAME"));
    EXPECT_TRUE(b.seek(Value("changed by a")));
    // a's change must also have replaced record 2's old NAME key ("name 15838") in the order, not
    // only added the new one.
    EXPECT_FALSE(b.seek(Value(nameOf(2))));
}

TEST(Sharing, AReaderSeesTheRecordsKeysAndMemosAnotherOpeningAppended) {
    testing::TempDir dir;
    const auto path = makeTable(dir, 10);
    DbServer reader(path, ShareMode::kShared), writer(path, ShareMode::kShared);
    ASSERT_TRUE(reader.setOrder("NAME"));
    // The reader fills its cache here, before the writer changes anything, so the checks below
    // show that cached pages are not trusted after another opening writes.
    ASSERT_TRUE(reader.goTop());  // the reader's pages are cached now
    EXPECT_EQ(reader.orderKeyCount(), 10);
    // Enough keys in no order for the pages to split and the root to move.
    for (int i = 11; i <= 700; ++i) {
        ASSERT_TRUE(writer.append());
        ASSERT_FALSE(writer.fieldPut(Value("N"), Value(i)).isNil());
        ASSERT_FALSE(writer.fieldPut(Value("NAME"), Value(nameOf(i))).isNil());
        ASSERT_FALSE(writer.fieldPut(Value("NOTE"), Value("note " + std::to_string(i))).isNil());
    }
    // Moving off the last appended record writes it, so nothing stays held, as the empty lock list
    // shows.
    ASSERT_TRUE(writer.goTop());
    EXPECT_TRUE(writer.lockList().empty());
    // The reader sees both counts grow from 10 to 700 without reopening.
    EXPECT_EQ(reader.orderKeyCount(), 700);
    EXPECT_EQ(reader.recCount(), 700);
    // The samples are the first original record, the first appended one, one in the middle and the
    // last two.
    for (int i : {1, 11, 350, 699, 700}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader.seek(Value(nameOf(i))));
        EXPECT_EQ(reader.recNo(), i);
        // Records 1 to 10 from makeTable never got a memo, so NOTE reads back as an empty string.
        EXPECT_EQ(reader.fieldGet(Value("NOTE")), Value(i > 10 ? "note " + std::to_string(i) : std::string()));
    }
    ASSERT_TRUE(reader.setOrder("N"));
    ASSERT_TRUE(reader.goBottom());
    // 700 has the highest N, so it must sit at the bottom of the reader's N order.
    EXPECT_EQ(reader.recNo(), 700);
    EXPECT_TRUE(writer.close());
    EXPECT_TRUE(reader.close());
}

TEST(Sharing, OperationsThatRewriteTheWholeTableNeedItExclusively) {
    testing::TempDir dir;
    const auto path = makeTable(dir, 3);
    DbServer db(path, ShareMode::kShared);
    // zap and createOrder both fail with kShared in shared mode.
    EXPECT_FALSE(db.zap());
    EXPECT_EQ(db.lastError().genCode, GenCode::kShared);
    EXPECT_FALSE(db.createOrder("NOTE2", {}, "NAME"));
    EXPECT_EQ(db.lastError().genCode, GenCode::kShared);
    // Neither refused call changed anything: there are still 3 records and 2 orders.
    EXPECT_EQ(db.recCount(), 3);
    EXPECT_EQ(db.orderCount(), 2);
}

TEST(Sharing, AnIndexLeftHalfChangedIsRebuiltOnlyByAnOpeningThatHasTheTableAlone) {
    testing::TempDir dir;
    const auto path = makeTable(dir, 30);
    std::uint32_t counter = 0;
    {
        File f;
        ASSERT_TRUE(f.open(dir / "t.cdx", File::Mode::kReadWrite));
        CdxReader reader(f);
        ASSERT_TRUE(reader.open().ok());
        // Stores an odd value one above the counter, written big-endian. For example, a counter of
        // 4 becomes 5. The final check expects an even counter once the index has been rebuilt.
        counter = reader.updateCounter() + 1;
        const std::uint8_t odd[4] = {static_cast<std::uint8_t>(counter >> 24), static_cast<std::uint8_t>(counter >> 16),
                                     static_cast<std::uint8_t>(counter >> 8), static_cast<std::uint8_t>(counter)};
        ASSERT_TRUE(f.writeAt(kCdxCounterOffset, odd, sizeof odd));  // as a writer that ended mid-change leaves it
    }
    {
        // While this second opening holds the table, the opening below must fail with kShared
        // rather than rebuild the index.
        DbServer other(path, ShareMode::kShared, true);
        ASSERT_TRUE(other.isOpen());
        DbServer db(path, ShareMode::kShared);
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(db.lastError().genCode, GenCode::kShared);
    }
    // With no other opening left, this one opens successfully. The index it leaves must give
    // correct seeks and counts to a second shared opening, and an even counter.
    DbServer db(path, ShareMode::kShared);
    ASSERT_TRUE(db.isOpen()) << db.lastError().description;
    DbServer other(path, ShareMode::kShared);
    ASSERT_TRUE(other.isOpen()) << other.lastError().description;
    ASSERT_TRUE(other.setOrder("N"));
    EXPECT_TRUE(other.seek(Value(17)));
    EXPECT_EQ(other.recNo(), 17);
    EXPECT_EQ(other.orderKeyCount(), 30);
    File f;
    ASSERT_TRUE(f.open(dir / "t.cdx", File::Mode::kRead));
    CdxReader reader(f);
    ASSERT_TRUE(reader.open().ok());
    EXPECT_EQ(reader.updateCounter() % 2, 0u);
}

// Each writing process appends its records, fills them (a memo too), changes some
// of its earlier ones without locking and adds one to a shared counter under
// a record lock; what it wrote it reports back.
struct Written {
    // The record number the append produced.
    std::int32_t record;
    // The last N this process stored in the record, including the +50000 of a later change.
    std::int32_t n;
    // NAME as the field stores it: padded with spaces to 20 bytes and without a terminator. The
    // struct goes through the pipe as raw bytes.
    char name[20];
};

// Returns the child's exit code: 0 on success, 11 for any engine failure (after printing it), and
// 12 if the pipe write is short.
int runWriter(const std::filesystem::path& path, int process, int appends, int writeFd) {
    // A long lock wait makes writers that meet each other's locks wait for them rather than fail.
    setLockWaitMilliseconds(30000);
    DbServer db(path, ShareMode::kShared);
    std::vector<Written> mine;
    auto report = [&](const char* what) {
        std::fprintf(stderr, "process %d: %s: %s (%s)\n", process, what, db.lastError().description.c_str(),
                     db.lastError().fileName.c_str());
        return 11;
    };
    if (!db.isOpen()) return report("open");
    for (int i = 0; i < appends; ++i) {
        // Keeps each process's N values apart. For example, process 1 with i=5 gives 101005. Since
        // i stays below 100000, two processes never share a value.
        const int n = 1000 + process * 100000 + i;
        std::string name = "p" + std::to_string(process) + " " + nameOf(i);
        if (!db.append()) return report("append");
        if (db.fieldPut(Value("N"), Value(n)).isNil() || db.fieldPut(Value("NAME"), Value(name)).isNil() ||
            db.fieldPut(Value("NOTE"), Value("note of " + std::to_string(n))).isNil())
            return report("fieldPut");
        Written w{static_cast<std::int32_t>(db.recNo()), n, {}};
        name.resize(sizeof w.name, ' ');
        std::memcpy(w.name, name.data(), sizeof w.name);
        mine.push_back(w);
        // For i=3, 7, 11 and so on, the change goes to mine[i/2], which is mine[1], mine[3],
        // mine[5] and so on. Each is an earlier record, and none is changed twice, so a record's N
        // goes up by 50000 at most once.
        if (i % 4 == 3) {
            // An earlier record of this process gets a new key, with no lock asked for.
            Written& earlier = mine[static_cast<std::size_t>(i / 2)];
            earlier.n += 50000;
            if (!db.goTo(earlier.record) || db.fieldPut(Value("N"), Value(earlier.n)).isNil()) return report("change");
        }
        // Runs for i=0, 3, 6 and so on, up to 117: 40 times for 120 appends, which equals
        // (120+2)/3.
        if (i % 3 == 0) {
            // The read-add-write of the counter happens under record 1's lock, so increments from
            // different processes cannot overwrite each other.
            if (!db.goTo(1) || !db.rLock()) return report("rLock");
            const auto count = db.fieldGet(Value("N")).integer();
            if (db.fieldPut(Value("N"), Value(count + 1)).isNil() || !db.unlock()) return report("counter");
        }
    }
    // Closing first writes every record, so the parent's check starts only from stored data.
    if (!db.close()) return report("close");
    const auto bytes = static_cast<ssize_t>(mine.size() * sizeof(Written));
    // Sends all the structs in one write. At 28 bytes each, 120 of them make 3360 bytes.
    return write(writeFd, mine.data(), mine.size() * sizeof(Written)) == bytes ? 0 : 12;
}

// Reads while the writers write, until every record is there: each
// navigation answers without an error, and the table and its order only
// grow. Answers how many rounds saw the table grow.
int runReader(const std::filesystem::path& path, std::int64_t finalCount, int writeFd) {
    // Allows up to 30 s for the writers' locks.
    setLockWaitMilliseconds(30000);
    DbServer db(path, ShareMode::kShared, true);
    if (!db.isOpen() || !db.setOrder("N")) return 20;
    // If the writers never reach finalCount, the deadline ends the loop with code 21 instead of a
    // hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::int64_t records = 0, keys = 0;
    std::int32_t grew = 0;
    for (int i = 0; records < finalCount; ++i) {
        // Both navigations must succeed on every round, while the order keeps changing underneath.
        const bool moved = db.goBottom() && db.skip(-3);
        // Only keys 1000 to 1119 are ever appended, so many seeks miss. A miss is allowed, but any
        // error it leaves is caught by the check below.
        static_cast<void>(db.seek(Value(1000 + i % 200)));
        const std::int64_t nowKeys = db.orderKeyCount();
        // Fails on an error, on a record count or key count lower than the round before, or on
        // running past the deadline.
        if (!moved || db.lastError().genCode != GenCode::kNone || db.recCount() < records || nowKeys < keys ||
            std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "reader: round %d: %s (%s)\n", i, db.lastError().description.c_str(),
                         db.lastError().fileName.c_str());
            return 21;
        }
        // Counts the rounds in which the record count went up. The parent expects more than one,
        // which shows the reader ran while the writers wrote.
        grew += db.recCount() > records ? 1 : 0;
        records = db.recCount();
        keys = nowKeys;
    }
    if (!db.close()) return 22;
    return write(writeFd, &grew, sizeof grew) == static_cast<ssize_t>(sizeof grew) ? 0 : 23;
}

class Writers : public ::testing::TestWithParam<int> {};

TEST_P(Writers, AppendingAndWritingAtOnceLoseNothing) {
    // GetParam gives the number of writer processes, 2 or 4.
    const int processes = GetParam();
    constexpr int kAppends = 120;
    testing::TempDir dir;
    const auto path = makeTable(dir, 1);
    {
        DbServer db(path);
        ASSERT_TRUE(db.goTo(1));
        // Record 1's N is set to 0, and each writer adds to it under a lock.
        ASSERT_FALSE(db.fieldPut(Value("N"), Value(0)).isNil());  // the shared counter
        ASSERT_TRUE(db.close());
    }
    std::vector<pid_t> children;
    std::vector<int> pipes;
    for (int p = 0; p < processes; ++p) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // The child closes its read end and exits with runWriter's code through _exit, so it
            // skips the parent's exit handlers and test teardown.
            _exit(runWriter(path, p, kAppends, fds[1]));
        }
        // The parent keeps only the read end. Once the child closes its copy, read returns end of
        // file.
        close(fds[1]);
        children.push_back(child);
        pipes.push_back(fds[0]);
    }
    int readerPipe[2];
    ASSERT_EQ(pipe(readerPipe), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        close(readerPipe[0]);
        // The reader runs until every record exists, for example 1 + 2 × 120 = 241 with two
        // writers.
        _exit(runReader(path, 1 + processes * kAppends, readerPipe[1]));
    }
    close(readerPipe[1]);
    std::vector<Written> written;
    for (int p = 0; p < processes; ++p) {
        Written w{};
        while (read(pipes[static_cast<std::size_t>(p)], &w, sizeof w) == static_cast<ssize_t>(sizeof w)) written.push_back(w);
        close(pipes[static_cast<std::size_t>(p)]);
        int status = 0;
        waitpid(children[static_cast<std::size_t>(p)], &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "process " << p;
        ASSERT_EQ(WEXITSTATUS(status), 0) << "process " << p;
    }
    std::int32_t grew = 0;
    EXPECT_EQ(read(readerPipe[0], &grew, sizeof grew), static_cast<ssize_t>(sizeof grew));
    close(readerPipe[0]);
    int readerStatus = 0;
    waitpid(reader, &readerStatus, 0);
    ASSERT_TRUE(WIFEXITED(readerStatus));
    EXPECT_EQ(WEXITSTATUS(readerStatus), 0) << "reader";
    EXPECT_GT(grew, 1) << "the reader saw the table grow while it read";
    ASSERT_EQ(written.size(), static_cast<std::size_t>(processes * kAppends));

    DbServer db(path, ShareMode::kExclusive);
    ASSERT_TRUE(db.isOpen()) << db.lastError().description;
    EXPECT_EQ(db.recCount(), 1 + processes * kAppends);
    ASSERT_TRUE(db.goTo(1));
    // Each process added 40 to the counter, so the total is 80 with two writers and 160 with four.
    EXPECT_EQ(db.fieldGet(Value("N")).integer(), processes * ((kAppends + 2) / 3));
    std::map<std::int32_t, int> recordsSeen;
    for (const Written& w : written) {
        SCOPED_TRACE(w.record);
        // Each record number appears in only one report, so no two appends got the same record.
        EXPECT_EQ(++recordsSeen[w.record], 1);  // no record went to two appends
        ASSERT_TRUE(db.goTo(w.record));
        EXPECT_EQ(db.fieldGet(Value("N")).integer(), w.n);
        EXPECT_EQ(db.fieldGet(Value("NAME")), Value(std::string(w.name, sizeof w.name)));
        // Undoes a change's +50000 to recover the N that named the memo. For example, 151005 %
        // 100000 is 51005, so the appended N was 101005. Process 0's values stay below 50000 and
        // are left as they are.
        const int appended = w.n % 100000 >= 50000 ? w.n - 50000 : w.n;
        EXPECT_EQ(db.fieldGet(Value("NOTE")), Value("note of " + std::to_string(appended)));
    }
    // Every order holds each record once, in order, and finds each key again.
    for (const char* order : {"N", "NAME"}) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(db.setOrder(order));
        std::vector<std::pair<std::string, std::int64_t>> walked;
        // Walks the order from top to bottom and pairs each key's bytes with its record number.
        for (ZARO_OK(db.goTop()); !db.eof(); ZARO_OK(db.skip())) walked.emplace_back(db.orderKeyBytes(), db.recNo());
        ASSERT_EQ(walked.size(), static_cast<std::size_t>(db.recCount()));
        // Pairs compare key first and record number second, so equal keys must also come in record
        // order.
        EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
        std::map<std::int64_t, int> once;
        for (const auto& [key, record] : walked) {
            EXPECT_EQ(++once[record], 1);
            // Each key must be found again by seekKeyBytes, which lands on a record with the same
            // key bytes.
            ASSERT_TRUE(db.seekKeyBytes(key));
            EXPECT_EQ(db.orderKeyBytes(), key);
        }
    }
    // The memo file's next free block lies past every memo written.
    const std::vector<char> fpt = testing::readBytes(dir / "t.fpt");
    ASSERT_GE(fpt.size(), 8u);
    auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(fpt[i])}; };
    // Bytes 0–3 of the memo file hold the next free block big-endian, and bytes 6–7 hold the block
    // size.
    const std::uint64_t nextFree = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3), blockSize = byte(6) << 8 | byte(7);
    // No memo may lie past the free pointer, or a later memo could be written over it.
    EXPECT_GE(nextFree * blockSize, fpt.size());
    std::vector<testing::WalkedTag> tags;
    // walkCdx returns an empty string when its walk of every tag finds nothing to report. The
    // callback gives '\0' for tag N and ' ' for the others.
    EXPECT_EQ(testing::walkCdx(dir / "t.cdx", [](const std::string& tag) { return tag == "N" ? '\0' : ' '; }, tags), "");
}

// The writer test runs once with 2 processes and once with 4.
INSTANTIATE_TEST_SUITE_P(Processes, Writers, ::testing::Values(2, 4));

// A program that writes the files with no lock: each change gives either a
// correct reading or an engine error naming the file, never a fault or a hang.
TEST(Sharing, FilesChangedWithoutLocksGiveAReadingAgainOrAnError) {
    // Writes through a plain OS descriptor with pwrite, so none of the engine's locks or counters
    // are involved.
    auto rawWrite = [](const std::filesystem::path& file, std::uint64_t offset, std::string bytes) {
        const int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    };
    // be32 gives the big-endian form the index counter uses; le32 gives the little-endian form of
    // the table's record count.
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    struct Index {
        // Holds order N's root page offset, its tag header offset and the counter, all read before
        // any change.
        std::uint32_t counter = 0, root = 0, tagHeader = 0;
    };
    using Change = std::function<void(const std::filesystem::path& dir, const Index& index)>;
    struct Case {
        const char* what;
        Change change;
        const char* file;  // the file the error names; null: the change is read as it is
    } cases[] = {
        {"count past the end", [&](auto& d, auto&) { rawWrite(d / "t.dbf", 4, le32(1000000)); }, "t.dbf"},
        {"count cut, keys left past it", [&](auto& d, auto&) { rawWrite(d / "t.dbf", 4, le32(20)); }, "t.cdx"},
        {"record appended with no key",
         [&](auto& d, auto&) {
             // The table header gives the header length at byte 8 and the record length at byte
             // 10, both little-endian.
             std::vector<char> dbf = testing::readBytes(d / "t.dbf");
             auto le16 = [&](std::size_t at) {
                 return std::size_t{static_cast<unsigned char>(dbf[at])} | std::size_t{static_cast<unsigned char>(dbf[at + 1])} << 8;
             };
             const std::size_t headerLength = le16(8), recordLength = le16(10);
             const std::string last(dbf.data() + headerLength + 59 * recordLength, recordLength);
             // Copies record 60 into slot 61 with an end-of-file byte after it, then sets the
             // count to 61. Record 61 therefore has N=60 but no key in either order.
             rawWrite(d / "t.dbf", headerLength + 60 * recordLength, last + "\x1A");
             rawWrite(d / "t.dbf", 4, le32(61));
         },
         nullptr},
        {"odd counter", [&](auto& d, auto& x) { rawWrite(d / "t.cdx", kCdxCounterOffset, be32(x.counter + 1)); }, "t.cdx"},
        {"root page garbled",
         [&](auto& d, auto& x) {
             rawWrite(d / "t.cdx", x.root, std::string(kCdxPageSize, '\x5A'));
             // Adding 2 keeps the counter even, so the index looks finished while its root page
             // holds one repeated byte.
             rawWrite(d / "t.cdx", kCdxCounterOffset, be32(x.counter + 2));
         },
         "t.cdx"},
        {"root past the end of the file",
         [&](auto& d, auto& x) {
             // Replaces the tag's root pointer with an offset past the end of the index file.
             rawWrite(d / "t.cdx", x.tagHeader, le32(0x7FFFFE00));
             rawWrite(d / "t.cdx", kCdxCounterOffset, be32(x.counter + 2));
         },
         "t.cdx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new directory and table, so one case's damage never reaches the next.
        testing::TempDir dir;
        const auto path = makeTable(dir, 60);
        Index index;
        {
            File f;
            ASSERT_TRUE(f.open(dir / "t.cdx", File::Mode::kRead));
            CdxReader reader(f);
            ASSERT_TRUE(reader.open().ok());
            index.counter = reader.updateCounter();
            for (const CdxTagInfo& tag : reader.tags())
                if (tag.name == "N") index.root = tag.root, index.tagHeader = tag.headerOffset;
        }
        // The server opens and reads its first page before the change, so it has to notice the
        // change on its next call.
        DbServer db(path, ShareMode::kShared);
        ASSERT_TRUE(db.setOrder("N"));
        ASSERT_TRUE(db.goTop());
        c.change(dir.path(), index);
        // Seeks key 15, then goes to the last record by number, then to the bottom of the N order.
        const bool reached = db.seek(Value(15)) && db.goTo(db.recCount()) && db.goBottom();
        if (!c.file) {
            EXPECT_TRUE(reached) << db.lastError().description;
            EXPECT_EQ(db.recCount(), 61);
            // Record 61 has no key, so the bottom of the N order is still record 60 even though
            // recCount is 61.
            EXPECT_EQ(db.recNo(), 60);
            ASSERT_TRUE(db.goTo(61));
            EXPECT_EQ(db.fieldGet(Value("N")).integer(), 60);
        } else {
            EXPECT_FALSE(reached);
            EXPECT_NE(db.lastError().genCode, GenCode::kNone);
            EXPECT_NE(db.lastError().fileName.find(c.file), std::string::npos)
                << db.lastError().fileName << ": " << db.lastError().description;
        }
        // The server stays usable: further calls answer without a fault.
        static_cast<void>(db.skip(5));
        static_cast<void>(db.goTo(3));
        static_cast<void>(db.close());
    }
}

}  // namespace
}  // namespace zaro::dbf
