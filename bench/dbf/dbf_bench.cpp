// Table-file engine figures on a table of 1,000,000 records (CODIGO N 8,
// NOMBRE C 30, FECHA D, IMPORTE N 12 2, NOTAS M), with the peers measured in
// the same run. Usage: dbf_bench [records]. The data lives in a temporary
// folder that is deleted at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbf/db_server.h"

#ifdef ZARO_HAVE_SHAPELIB
#include <shapefil.h>
#endif
#ifdef ZARO_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace {

namespace fs = std::filesystem;
using zaro::dbf::DbError;
using zaro::dbf::DbServer;
using zaro::util::Value;
using Clock = std::chrono::steady_clock;

// Wall time from a steady clock, which is not moved by changes to the system clock.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of this process: a fairer figure than wall time on a busy machine.
double cpuSeconds() {
    // CLOCK_PROCESS_CPUTIME_ID counts the processor time of every thread of the process.
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // For example, tv_sec 2 and tv_nsec 500000000 give 2.5 s.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Takes the vector by value so the caller's samples keep their order; for an even count it returns
// the upper middle value ({1,2,3,4} gives 3), and 0 for none.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Builds keys such as "MARTINEZ 00012345 5" (at most 20 characters, within NOMBRE's 30); each call
// draws twice from rng, so the names and every later draw depend on calling it in index order.
std::string nameOf(std::uint32_t i, std::mt19937& rng) {
    static const char* first[] = {"GARCIA", "LOPEZ", "MARTINEZ", "SANCHEZ", "PEREZ", "GOMEZ", "RUIZ", "DIAZ"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %08u %u", first[rng() % 8], static_cast<unsigned>(rng() % 100000000u), i % 97);
    return buf;
}

// Volatile, so storing the loops' sums here cannot be removed, and neither can the reads that
// produce them.
volatile double gSink = 0;

// The page cache of the warm SEEK: enough for the NOMBRE order of a million records.
constexpr std::size_t kWarmCacheBytes = std::size_t{64} << 20;

// The process's resident memory (kB), from /proc/self/status.
long residentKb() {
    // Returns 0 when the file cannot be opened or has no VmRSS line, so a measured growth then
    // reads as 0.
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

// Prints fixed-width columns, and the limit in parentheses when one is given: report("X", 1.5,
// "s", "3 s") prints X, then 1.500, then "s", then "(limit 3 s)".
void report(const char* what, double value, const char* unit, const char* limit = nullptr) {
    std::printf("%-58s %12.3f %-3s%s%s%s\n", what, value, unit, limit ? "  (limit " : "", limit ? limit : "",
                limit ? ")" : "");
}

}  // namespace

// Exit status: 0 when every check passes, 1 for a setup or close failure, 2 for a figure over its
// limit, 3 for a wrong found or walked count; each later failing check overwrites the status.
int main(int argc, char** argv) {
    // The record count is parsed in base 10; without an argument it is 1,000,000.
    const std::uint32_t records = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
    std::string tmpl = (fs::temp_directory_path() / "zaro-dbf-bench-XXXXXX").string();
    // mkdtemp creates a unique folder and writes its name over the XXXXXX in the string's own
    // buffer.
    if (!mkdtemp(tmpl.data())) return 1;
    const fs::path dir = tmpl;
    const fs::path table = dir / "bench.dbf";
    std::printf("table-file engine, %u records, data in %s\n", records, dir.c_str());

    // A fixed seed, so the codes, the names and the probes are the same on every run.
    std::mt19937 rng(12345);
    std::vector<std::uint32_t> codes(records);
    for (std::uint32_t i = 0; i < records; ++i) codes[i] = i + 1;
    // Codes 1..records are shuffled, so the CODIGO order receives its keys in random order rather
    // than ascending.
    std::shuffle(codes.begin(), codes.end(), rng);
    std::vector<std::string> names(records);
    for (std::uint32_t i = 0; i < records; ++i) names[i] = nameOf(i, rng);

    int status = 0;
    {
        DbError error;
        // Each field is given as name, type, length and decimals.
        if (!DbServer::createTable(table, {{"CODIGO", 'N', 8, 0}, {"NOMBRE", 'C', 30, 0}, {"FECHA", 'D', 8, 0},
                                           {"IMPORTE", 'N', 12, 2}, {"NOTAS", 'M', 10, 0}}, {}, &error)) {
            std::fprintf(stderr, "setup failed: %s\n", error.description.c_str());
            return 1;
        }
        DbServer db(table);
        // The order exists before the appends, so every append also has to keep it up to date.
        if (!db.isOpen() || !db.createOrder("CODIGO", {}, "CODIGO")) {
            std::fprintf(stderr, "setup failed: %s\n", db.lastError().description.c_str());
            return 1;
        }
        auto start = Clock::now();
        double cpu = cpuSeconds();
        for (std::uint32_t i = 0; i < records; ++i) {
            if (!db.append()) {
                std::fprintf(stderr, "append failed: %s\n", db.lastError().description.c_str());
                return 1;
            }
            // Fields are numbered from 1 in creation order: 1 CODIGO, 2 NOMBRE, 3 FECHA, 4
            // IMPORTE, 5 NOTAS.
            db.fieldPut(Value(1), Value(static_cast<std::int64_t>(codes[i])));
            db.fieldPut(Value(2), Value(names[i]));
            // The date advances one day per record and repeats every 9,000 records.
            db.fieldPut(Value(3), Value(zaro::util::Date(static_cast<std::int32_t>(2451545 + i % 9000))));
            // The amount repeats every 100,000 records: record index 123456 stores 23456 / 100 =
            // 234.56.
            db.fieldPut(Value(4), Value(static_cast<double>(i % 100000) / 100.0, 2));
            db.fieldPut(Value(5), Value("nota del registro " + std::to_string(i + 1)));
        }
        double appendSeconds = secondsSince(start);
        double appendCpu = cpuSeconds() - cpu;
        // The close is timed on its own, apart from the appends.
        start = Clock::now();
        if (!db.close()) {
            std::fprintf(stderr, "close failed: %s\n", db.lastError().description.c_str());
            return 1;
        }
        report("APPEND + 5 FIELDPUT per record, order on CODIGO kept (s)", appendSeconds, "s");
        report("  processor time of the same (s)", appendCpu, "s");
        report("  closing: index file of the CODIGO order written (s)", secondsSince(start), "s");
    }

    // Sequential scan in record order reading every field.
    double engineScan = 0, engineScanCpu = 0;
    {
        DbServer db(table);
        // Order 0, so the scan follows record order, as the comment above says, and no index is
        // involved.
        db.setOrder(0);
        auto start = Clock::now();
        double cpu = cpuSeconds();
        double sum = 0;
        std::size_t bytes = 0;
        // The walk stops at the first failed move or at end of file.
        for (bool moved = db.goTop(); moved && !db.eof(); moved = db.skip()) {
            sum += db.fieldGet(Value(1)).number();
            bytes += db.fieldGet(Value(2)).text().size();
            sum += db.fieldGet(Value(3)).date().dayNumber();
            sum += db.fieldGet(Value(4)).number();
            bytes += db.fieldGet(Value(5)).text().size();
        }
        engineScan = secondsSince(start);
        engineScanCpu = cpuSeconds() - cpu;
        gSink = sum + static_cast<double>(bytes);
        report("sequential scan, every field and memo text (s)", engineScan, "s");
    }
#ifdef ZARO_HAVE_SHAPELIB
    {
        auto start = Clock::now();
        double cpu = cpuSeconds();
        // Shapelib numbers fields from 0, and it reads FECHA and NOTAS as their stored text.
        DBFHandle h = DBFOpen(table.c_str(), "rb");
        double sum = 0;
        std::size_t bytes = 0;
        const int n = DBFGetRecordCount(h);
        for (int i = 0; i < n; ++i) {
            sum += DBFReadIntegerAttribute(h, i, 0);
            bytes += std::string(DBFReadStringAttribute(h, i, 1)).size();
            bytes += std::string(DBFReadStringAttribute(h, i, 2)).size();
            sum += DBFReadDoubleAttribute(h, i, 3);
            bytes += std::string(DBFReadStringAttribute(h, i, 4)).size();  // the memo's block number only
        }
        DBFClose(h);
        double shp = secondsSince(start);
        double shpCpu = cpuSeconds() - cpu;
        gSink = sum + static_cast<double>(bytes);
        report("shapelib: same file, same fields (memo as its pointer) (s)", shp, "s");
        // A ratio above 1.0 means the engine was slower than shapelib, which sets status 2.
        report("  ratio engine / shapelib", engineScan / shp, "", "1.0");
        report("  ratio of processor times", engineScanCpu / shpCpu, "");
        if (engineScan / shp > 1.0) status = 2;
    }
#endif

    // This handle stays open for the SEEK, ORDERKEYNO and SKIP blocks below, which work on the
    // NOMBRE order made next.
    DbServer db(table);
    {
        auto start = Clock::now();
        double cpu = cpuSeconds();
        // A failure is printed, but the time is still reported.
        if (!db.createOrder("NOMBRE", {}, "NOMBRE")) std::fprintf(stderr, "%s\n", db.lastError().description.c_str());
        double s = secondsSince(start);
        report("CREATEORDER NOMBRE, index file written (s)", s, "s", "3 s");
        report("  processor time of the same (s)", cpuSeconds() - cpu, "s");
        if (s > 3.0) status = 2;
    }
    // 20,000 record indexes from 0 to records - 1, drawn with repeats possible; the first 2,000
    // are reused by the warm-ups and by the later tests.
    std::vector<std::uint32_t> probes(20000);
    for (auto& p : probes) p = static_cast<std::uint32_t>(rng() % records);
    double engineSeek = 0;
    {
        // Each of the first 2,000 keys is sought once, untimed, before the timed pass.
        for (std::size_t i = 0; i < 2000; ++i) db.seek(Value(names[probes[i]]));  // warm
        std::vector<double> us;
        std::size_t misses = 0;
        for (std::uint32_t p : probes) {
            auto start = Clock::now();
            bool found = db.seek(Value(names[p]));
            // Each seek is timed on its own, and the median is reported, so a few slow seeks do
            // not move the figure.
            us.push_back(secondsSince(start) * 1e6);
            misses += found ? 0 : 1;
        }
        engineSeek = median(us);
        report("SEEK of a random key, median (us)", engineSeek, "us", "10 us");
        // The comma operator prints the miss count and sets status 3 in one statement.
        if (misses) std::printf("  %zu keys not found!\n", misses), status = 3;
        if (engineSeek > 10.0) status = 2;
    }
#ifdef ZARO_HAVE_SQLITE
    {
        sqlite3* sql = nullptr;
        // Journalling and synchronous writes are off, and all inserts go into one transaction.
        sqlite3_open((dir / "bench.sqlite").c_str(), &sql);
        sqlite3_exec(sql, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                          "CREATE TABLE t(codigo INTEGER, nombre TEXT, fecha INTEGER, importe REAL, notas TEXT);"
                          "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(sql, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &ins, nullptr);
        for (std::uint32_t i = 0; i < records; ++i) {
            sqlite3_bind_int(ins, 1, static_cast<int>(codes[i]));
            sqlite3_bind_text(ins, 2, names[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(ins, 3, static_cast<int>(2451545 + i % 9000));
            sqlite3_bind_double(ins, 4, static_cast<double>(i % 100000) / 100.0);
            std::string note = "nota del registro " + std::to_string(i + 1);
            sqlite3_bind_text(ins, 5, note.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        // The index is built after the data, as the engine's NOMBRE order is.
        sqlite3_exec(sql, "COMMIT; CREATE INDEX t_nombre ON t(nombre);", nullptr, nullptr, nullptr);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(sql, "SELECT rowid, codigo FROM t WHERE nombre = ? LIMIT 1", -1, &q, nullptr);
        // Binds the key with its explicit length, steps once, and resets so the statement can be
        // used again.
        auto lookup = [&](const std::string& key) {
            sqlite3_bind_text(q, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
            bool found = sqlite3_step(q) == SQLITE_ROW;
            if (found) gSink = sqlite3_column_int(q, 1);
            sqlite3_reset(q);
            return found;
        };
        for (std::size_t i = 0; i < 2000; ++i) lookup(names[probes[i]]);  // warm
        std::vector<double> us;
        for (std::uint32_t p : probes) {
            auto start = Clock::now();
            lookup(names[p]);
            us.push_back(secondsSince(start) * 1e6);
        }
        sqlite3_finalize(q);
        sqlite3_close(sql);
        double s = median(us);
        report("SQLite indexed point lookup, same keys, median (us)", s, "us");
        // A ratio above 1 means the engine's SEEK took longer.
        report("  ratio engine SEEK / SQLite", engineSeek / s, "");
    }
#endif
    {
        // After each seek, ORDERKEYNO and ORDERKEYCOUNT are timed separately; either median above
        // 100 µs sets status 2.
        std::vector<double> keyNo, keyCount;
        for (std::size_t i = 0; i < 2000; ++i) {
            db.seek(Value(names[probes[i]]));
            auto start = Clock::now();
            gSink = static_cast<double>(db.orderKeyNo());
            keyNo.push_back(secondsSince(start) * 1e6);
            start = Clock::now();
            gSink = static_cast<double>(db.orderKeyCount());
            keyCount.push_back(secondsSince(start) * 1e6);
        }
        double a = median(keyNo), b = median(keyCount);
        // The worst cases are reported but not checked against a limit.
        double worstA = *std::max_element(keyNo.begin(), keyNo.end());
        double worstB = *std::max_element(keyCount.begin(), keyCount.end());
        report("ORDERKEYNO, median (us)", a, "us", "100 us");
        report("  worst of 2000 (us)", worstA, "us");
        report("ORDERKEYCOUNT, median (us)", b, "us", "100 us");
        report("  worst of 2000 (us)", worstB, "us");
        if (a > 100 || b > 100) status = 2;
    }
    {
        auto start = Clock::now();
        double cpu = cpuSeconds();
        std::uint32_t n = 0;
        // The count must equal the number of records; a shortfall sets status 3.
        for (bool moved = db.goTop(); moved && !db.eof(); moved = db.skip()) ++n;
        double s = secondsSince(start);
        report("SKIP through the whole NOMBRE order (s)", s, "s", "1 s");
        report("  processor time of the same (s)", cpuSeconds() - cpu, "s");
        if (n != records) std::printf("  walked %u records!\n", n), status = 3;
        if (s > 1.0) status = 2;
    }
    // A failed close of the first table sets status 1.
    if (!db.close()) status = 1;

    // A table of two fields with two orders kept page by page (CODIGO N 8, NOMBRE C 30).
    const fs::path two = dir / "two.dbf";
    {
        DbError error;
        // Both orders exist before the appends, so every append updates two indexes.
        if (!DbServer::createTable(two, {{"CODIGO", 'N', 8, 0}, {"NOMBRE", 'C', 30, 0}}, {}, &error)) return 1;
        DbServer t(two);
        if (!t.createOrder("CODIGO", {}, "CODIGO") || !t.createOrder("NOMBRE", {}, "NOMBRE")) return 1;
        auto start = Clock::now();
        double cpu = cpuSeconds();
        for (std::uint32_t i = 0; i < records; ++i) {
            if (!t.append()) {
                std::fprintf(stderr, "append failed: %s\n", t.lastError().description.c_str());
                return 1;
            }
            t.fieldPut(Value(1), Value(static_cast<std::int64_t>(codes[i])));
            t.fieldPut(Value(2), Value(names[i]));
        }
        // Here the close is inside the timed span.
        if (!t.close()) return 1;
        double s = secondsSince(start);
        report("two orders: APPEND + 2 FIELDPUT per record, closed (s)", s, "s", "3 s");
        report("  processor time of the same (s)", cpuSeconds() - cpu, "s");
        if (s > 3.0) status = 2;
#ifdef ZARO_HAVE_SQLITE
        sqlite3* sql = nullptr;
        sqlite3_open((dir / "two.sqlite").c_str(), &sql);
        start = Clock::now();
        // The SQLite counterpart also creates both indexes before inserting; its ratio limit is
        // printed only, and status is not affected.
        sqlite3_exec(sql, "CREATE TABLE t(codigo INTEGER, nombre TEXT); CREATE INDEX t_codigo ON t(codigo);"
                          "CREATE INDEX t_nombre ON t(nombre); BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(sql, "INSERT INTO t VALUES(?,?)", -1, &ins, nullptr);
        for (std::uint32_t i = 0; i < records; ++i) {
            sqlite3_bind_int(ins, 1, static_cast<int>(codes[i]));
            sqlite3_bind_text(ins, 2, names[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(sql, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(sql);
        double q = secondsSince(start);
        report("SQLite: the same rows, two indexes, one transaction (s)", q, "s");
        report("  ratio engine / SQLite", s / q, "", "0.3");
#endif
    }
    {
        // Open to the first SEEK answered, and what the process grows by.
        const long before = residentKb();
        auto start = Clock::now();
        // The timed span runs from construction to the first answer, so it includes opening the
        // table and its orders.
        DbServer t(two);
        t.setOrder("NOMBRE");
        bool found = t.seek(Value(names[probes[0]]));
        double ms = secondsSince(start) * 1e3;
        // The growth is in kB, so the limit of 8 MB is compared as 8 × 1024 kB.
        const long grown = residentKb() - before;
        report("open with two orders to the first SEEK answered (ms)", ms, "ms", "5 ms");
        report("  the process grew by (MB)", static_cast<double>(grown) / 1024.0, "MB", "8 MB");
        if (!found) std::printf("  key not found!\n"), status = 3;
        if (ms > 5.0 || grown > 8 * 1024) status = 2;

        start = Clock::now();
        double cpu = cpuSeconds();
        std::uint32_t n = 0;
        // The walk uses the NOMBRE order set above, through the same handle.
        for (bool moved = t.goTop(); moved && !t.eof(); moved = t.skip()) ++n;
        double s = secondsSince(start);
        report("SKIP through the whole NOMBRE order, paged (s)", s, "s", "0.3 s");
        report("  processor time of the same (s)", cpuSeconds() - cpu, "s");
        if (n != records) std::printf("  walked %u records!\n", n), status = 3;
        if (s > 0.3) status = 2;
    }
    {
        // Warm: the pages the seeks need are in the cache. The cache is sized
        // to hold the whole order, and the 2,000 keys are each sought once
        // before they are timed.
        const std::size_t defaultCache = zaro::dbf::indexPageCacheBytes();
        // The cache size is a process-wide setting: 64 << 20 = 67,108,864 bytes here, restored
        // afterwards so later blocks use the default.
        zaro::dbf::setIndexPageCacheBytes(kWarmCacheBytes);
        DbServer t(two);
        t.setOrder("NOMBRE");
        // The same 2,000 keys are sought once untimed and then timed, so the timed seeks find
        // their pages already read.
        for (std::size_t i = 0; i < 2000; ++i) t.seek(Value(names[probes[i]]));
        std::vector<double> warm;
        std::size_t misses = 0;
        for (std::size_t i = 0; i < 2000; ++i) {
            auto s0 = Clock::now();
            bool found = t.seek(Value(names[probes[i]]));
            warm.push_back(secondsSince(s0) * 1e6);
            misses += found ? 0 : 1;
        }
        zaro::dbf::setIndexPageCacheBytes(defaultCache);
        report("SEEK of a random key, warm page cache (64 MiB), median (us)", median(warm), "us", "3 us");
        if (misses) std::printf("  %zu keys not found!\n", misses), status = 3;
        if (median(warm) > 3.0) status = 2;
    }
    {
        // Each SEEK on a table just opened: every page from the file.
        std::vector<double> cold;
        // A new handle on each pass, closed at the end of the pass, so every seek runs on a table
        // just opened.
        for (std::size_t i = 0; i < 200; ++i) {
            DbServer t(two);
            t.setOrder("NOMBRE");
            auto s0 = Clock::now();
            t.seek(Value(names[probes[i]]));
            cold.push_back(secondsSince(s0) * 1e6);
        }
        report("SEEK of a random key, cold page cache, median (us)", median(cold), "us", "50 us");
        if (median(cold) > 50.0) status = 2;
    }
    {
        std::vector<double> ms;
        for (std::size_t i = 0; i < 20; ++i) {
            DbServer t(two);
            // Probes are 0-based and record numbers start at 1, hence the + 1.
            if (!t.goTo(static_cast<std::int64_t>(probes[i]) + 1)) return 1;
            auto s0 = Clock::now();
            // NOMBRE is a key of the NOMBRE order, so the timed close includes writing the changed
            // index entry.
            t.fieldPut(Value(2), Value("CAMBIADO " + std::to_string(i)));
            bool closed = t.close();
            ms.push_back(secondsSince(s0) * 1e3);
            if (!closed) std::printf("  close failed: %s\n", t.lastError().description.c_str()), status = 1;
        }
        report("change one key and close (ms, median of 20, fsyncs included)", median(ms), "ms", "5 ms");
        if (median(ms) > 5.0) status = 2;
    }
    std::error_code ec;
    // The error_code overload reports a failed removal in ec instead of throwing.
    fs::remove_all(dir, ec);
    // The test command (ZARO_BENCH_SMOKE) checks that the program runs and
    // finds what it looks for, not its figures.
    if (status == 2 && std::getenv("ZARO_BENCH_SMOKE")) status = 0;
    return status;
}
