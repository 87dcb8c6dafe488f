// Writes that fail (an injected fault of the file layer standing in for a
// full disk or a failing sync) are reported with the system's error and lose
// nothing that was not reported; a table cut short by another program gives
// read errors, never a fault.
#include "test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

#include "dbf/db_server.h"
#include "dbf/file.h"
#include "util/text.h"

namespace zaro::dbf {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using util::Value;

// Sets the file layer's fault for as long as it lives.
class FaultGuard {
public:
    // The fault applies to the whole process, so the destructor clears it even when an ASSERT
    // leaves the test early; later tests then see no fault.
    explicit FaultGuard(FileFault fault) { setFileFault(std::move(fault)); }
    ~FaultGuard() { setFileFault({}); }
    // Not copyable, so only one object clears the fault.
    FaultGuard(const FaultGuard&) = delete;
    FaultGuard& operator=(const FaultGuard&) = delete;
};

// A fault that answers the given error for one kind of operation and 0 for all others, optionally
// limited to one extension, dot included. For example, failing(kSync, EIO, ".dbf") answers EIO for
// a sync of t.dbf, but 0 for a sync of t.fpt or a write of t.dbf; an empty extension matches every
// file.
FileFault failing(FileOp which, int error, std::string extension = {}) {
    // Captures by value, because the fault is called long after failing has returned.
    return [=](FileOp op, const fs::path& path) {
        return op == which && (extension.empty() || path.extension() == extension) ? error : 0;
    };
}

void expectSystemError(const DbServer& db, int error) {
    // The error must carry the system's code and its strerror text, not only the engine's general
    // code.
    EXPECT_EQ(db.lastError().genCode, GenCode::kWrite);
    EXPECT_EQ(db.lastError().osCode, static_cast<std::uint32_t>(error));
    EXPECT_EQ(db.lastError().description, std::strerror(error));
}

// NAME C 10, NOTE M: two records, "uno" and "dos".
void makeTable(const fs::path& path) {
    ASSERT_TRUE(DbServer::createTable(path, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}));
    DbServer db(path);
    for (const char* name : {"uno", "dos"}) {
        ASSERT_TRUE(db.append());
        ASSERT_FALSE(db.fieldPut(Value("NAME"), Value(name)).isNil());
    }
    ASSERT_TRUE(db.close());
}

// Opens a fresh server, so the name comes from what was stored, with the field's padding trimmed.
std::string nameOf(const fs::path& table, std::int64_t record) {
    DbServer db(table);
    EXPECT_TRUE(db.goTo(record));
    return std::string(util::trimRight(db.fieldGet(Value("NAME")).text()));
}

TEST(WriteFailure, RecordsThatCannotBeWrittenStayPendingReadableAndReported) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    ASSERT_TRUE(db.goTo(1));
    ASSERT_FALSE(db.fieldPut(Value("NAME"), Value("nuevo")).isNil());
    {
        FaultGuard full(failing(FileOp::kWrite, ENOSPC));
        // Changed and appended records wait in memory: moving needs no write.
        EXPECT_TRUE(db.skip());
        ASSERT_TRUE(db.append());
        ASSERT_FALSE(db.fieldPut(Value("NAME"), Value("tres")).isNil());
        EXPECT_FALSE(db.flush());
        expectSystemError(db, ENOSPC);
        // The failed write leaves the records pending, so a second flush tries again and fails
        // again.
        EXPECT_FALSE(db.flush()) << "still pending, still reported";
        ASSERT_TRUE(db.goTo(1));
        // The pending values stay readable from memory, padded to the field width of 10.
        EXPECT_EQ(db.fieldGet(Value("NAME")), Value("nuevo     "));
        ASSERT_TRUE(db.goTo(3));
        EXPECT_EQ(db.fieldGet(Value("NAME")), Value("tres      "));
        // The pending append already counts.
        EXPECT_EQ(db.recCount(), 3);
    }
    EXPECT_TRUE(db.flush()) << "stored once the disk takes it";
    // On the disk before the table is closed: the records and the count.
    const std::vector<char> bytes = testing::readBytes(dir / "t.dbf");
    ASSERT_GT(bytes.size(), 8u);
    // Offset 4 is the low byte of the DBF header's little-endian record count; 3 fits in that one
    // byte.
    EXPECT_EQ(bytes[4], 3);
    for (std::string_view name : {"nuevo", "tres"})
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), name.begin(), name.end()), bytes.end()) << name;
    EXPECT_TRUE(db.close());
    EXPECT_EQ(nameOf(dir / "t", 3), "tres");
}

TEST(WriteFailure, FlushAndCloseReportAFailedSyncAndTheNextFlushSyncsAgain) {
    TempDir dir;
    makeTable(dir / "t");
    // Each pass fails the sync of only one file, .dbf or .fpt; a memo change touches both files.
    for (const char* file : {".dbf", ".fpt"}) {
        SCOPED_TRACE(file);
        DbServer db(dir / "t");
        ASSERT_TRUE(db.goTo(2));
        ASSERT_FALSE(db.fieldPut(Value("NOTE"), Value("texto")).isNil());
        {
            FaultGuard failingSync(failing(FileOp::kSync, EIO, file));
            EXPECT_FALSE(db.flush());
            expectSystemError(db, EIO);
        }
        // With the fault gone the next flush syncs again and succeeds, so a failed sync is not
        // taken as done.
        EXPECT_TRUE(db.flush());
        {
            FaultGuard failingSync(failing(FileOp::kSync, EIO, file));
            ASSERT_TRUE(db.goTo(1));
            ASSERT_FALSE(db.fieldPut(Value("NOTE"), Value(file)).isNil());
            EXPECT_FALSE(db.close()) << "a close whose files did not reach the disk is no success";
            expectSystemError(db, EIO);
        }
    }
}

TEST(WriteFailure, AMemoHeaderNotStoredIsStoredByTheNextFlush) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    ASSERT_TRUE(db.goTo(1));
    // 300 characters is long enough that the memo file must grow.
    ASSERT_FALSE(db.fieldPut(Value("NOTE"), Value(std::string(300, 'x'))).isNil());
    {
        FaultGuard full(failing(FileOp::kWrite, ENOSPC, ".fpt"));
        EXPECT_FALSE(db.flush());
        EXPECT_EQ(db.lastError().osCode, static_cast<std::uint32_t>(ENOSPC));
        EXPECT_EQ(db.lastError().description, std::strerror(ENOSPC));
        // Under the full disk a new memo is refused: fieldPut answers nil and reports the system's
        // error again.
        EXPECT_TRUE(db.fieldPut(Value("NOTE"), Value("otra")).isNil()) << "a memo the disk refuses is not stored";
        EXPECT_EQ(db.lastError().description, std::strerror(ENOSPC));
    }
    ASSERT_TRUE(db.flush());
    std::vector<char> fpt = testing::readBytes(dir / "t.fpt");
    std::uint32_t nextFree = 0;
    // The first four bytes of the .fpt header are read big-endian as the next free block.
    for (int i = 0; i < 4; ++i) nextFree = (nextFree << 8) | static_cast<unsigned char>(fpt[static_cast<std::size_t>(i)]);
    // The test takes blocks as 64 bytes, so a next free block of 10 would mean a file of 640
    // bytes; the flush after the fault must have stored the header to match the memo data.
    EXPECT_EQ(std::uint64_t{nextFree} * 64, fpt.size()) << "the header's next free block is the file's end";
    EXPECT_TRUE(db.close());
}

TEST(WriteFailure, CreateTableReportsAFullDiskAndAFailedSync) {
    TempDir dir;
    // Both a failed write and a failed sync during creation must give kCreate and the system's
    // code.
    for (FileOp op : {FileOp::kWrite, FileOp::kSync}) {
        FaultGuard full(failing(op, ENOSPC));
        DbError error;
        EXPECT_FALSE(DbServer::createTable(dir / "t", {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}, {}, &error));
        EXPECT_EQ(error.genCode, GenCode::kCreate);
        EXPECT_EQ(error.osCode, static_cast<std::uint32_t>(ENOSPC));
    }
}

TEST(Durability, TheIndexFileIsWrittenAsideSyncedRenamedAndItsFolderSynced) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    std::vector<std::pair<FileOp, std::string>> ops;
    {
        // Records operations on files whose name contains "cdx", and on folders; it answers 0, so
        // nothing fails.
        FaultGuard record([&](FileOp op, const fs::path& path) {
            if (path.filename().string().find("cdx") != std::string::npos || fs::is_directory(path))
                ops.emplace_back(op, fs::is_directory(path) ? "folder" : path.filename().string());
            return 0;
        });
        ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
    }
    // Gives the position of the first matching operation, or ops.size() when there is none, which
    // is why the folder's position is checked against end.
    auto at = [&](FileOp op, const std::string& name) {
        return std::find(ops.begin(), ops.end(), std::make_pair(op, name)) - ops.begin();
    };
    const auto written = at(FileOp::kWrite, "t.cdx.tmp"), synced = at(FileOp::kSync, "t.cdx.tmp"),
               renamed = at(FileOp::kRename, "t.cdx"), folder = at(FileOp::kSync, "folder");
    const auto end = static_cast<std::ptrdiff_t>(ops.size());
    ASSERT_LT(folder, end) << "the folder is synced";
    EXPECT_LT(written, synced);
    EXPECT_LT(synced, renamed);
    EXPECT_LT(renamed, folder);
    // After the rename no temporary file is left behind.
    EXPECT_FALSE(fs::exists(dir / "t.cdx.tmp"));
    EXPECT_TRUE(db.close());
}

TEST(Durability, AnIndexThatCannotBeRenamedLeavesTheOldOneWhole) {
    TempDir dir;
    makeTable(dir / "t");
    DbServer db(dir / "t");
    ASSERT_TRUE(db.createOrder("NAME", {}, "NAME"));
    const std::vector<char> before = testing::readBytes(dir / "t.cdx");
    {
        FaultGuard noRename(failing(FileOp::kRename, EIO));
        // A second order makes a new index file, and the rename that would replace the old one
        // fails.
        EXPECT_FALSE(db.createOrder("UPPER", {}, "UPPER(NAME)"));
        expectSystemError(db, EIO);
    }
    // The old index file is byte for byte what it was, and the temporary file has been removed.
    EXPECT_EQ(testing::readBytes(dir / "t.cdx"), before);
    EXPECT_FALSE(fs::exists(dir / "t.cdx.tmp"));
}

TEST(Durability, ATableCutShortByAnotherProgramGivesReadErrorsNotABusError) {
    TempDir dir;
    const fs::path table = dir / "t.dbf";
    // 3000 records of 100 bytes give a table far larger than the 200 bytes it is later cut to.
    ASSERT_TRUE(DbServer::createTable(table, {{"NAME", 'C', 100, 0}}));
    {
        DbServer db(table);
        for (int i = 0; i < 3000; ++i) ASSERT_TRUE(db.append());
        ASSERT_TRUE(db.close());
    }
    // In a child: a bus error there fails the test instead of ending the run.
    EXPECT_EXIT(
        {
            DbServer db(table);  // exclusive: this opening reads ahead
            if (!db.isOpen() || !db.goTo(2500) || !db.skip()) std::_Exit(1);
            // Another program, ignoring the lock, cuts the table short.
            if (::truncate(table.c_str(), 200) != 0) std::_Exit(2);
            int step = 10;
            for (std::int64_t n : {2000, 2999, 1500, 3}) {
                // Each move past the cut must fail with kRead; the codes 10 to 13 name which of
                // the four records did not.
                if (db.goTo(n) || db.lastError().genCode != GenCode::kRead) std::_Exit(step);
                ++step;
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zaro::dbf
