// tablas on a table of 100,000 records: from the process's start to its
// first page painted, on an X display (Xvfb, started here when there is no
// DISPLAY). The program reports its first paint on the descriptor named by
// TABLAS_PAINTED_FD; each run is then killed, so nothing is written.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "dbf/db_server.h"
#include "util/value.h"

namespace fs = std::filesystem;
using namespace zaro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRecords = 100000;
constexpr int kSmokeRecords = 1000;
constexpr int kTimeoutMs = 20000;

bool smoke() { return std::getenv("ZARO_BENCH_SMOKE") != nullptr; }

// ZARO_TABLAS_RECORDS sets another size, to compare with the program's start on a small table.
int records() {
    if (const char* n = std::getenv("ZARO_TABLAS_RECORDS"); n && std::atoi(n) > 0) return std::atoi(n);
    return smoke() ? kSmokeRecords : kRecords;
}

void makeTable(const fs::path& file, int records) {
    const dbf::Structure s{{"CODIGO", 'N', 8, 0}, {"NOMBRE", 'C', 30, 0}, {"ALTA", 'D', 8, 0}, {"IMPORTE", 'N', 12, 2}};
    if (!dbf::DbServer::createTable(file, s)) std::abort();
    dbf::DbServer t(file, dbf::ShareMode::kExclusive);
    for (int i = 1; i <= records; ++i) {
        if (!t.append()) std::abort();
        t.fieldPut(util::Value("CODIGO"), util::Value(i));
        t.fieldPut(util::Value("NOMBRE"), util::Value("Cliente " + std::to_string(i)));
        t.fieldPut(util::Value("IMPORTE"), util::Value(i * 1.25, 2));
    }
    if (!t.close()) std::abort();
}

// An Xvfb of our own when there is no display; killed at the end.
struct OwnDisplay {
    pid_t pid = -1;
    OwnDisplay() {
        if (std::getenv("DISPLAY") || std::getenv("QT_QPA_PLATFORM")) return;
        const std::string display = ":" + std::to_string(90 + ::getpid() % 9);
        pid = ::fork();
        if (pid == 0) {
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
        for (int i = 0; i < 500 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::setenv("DISPLAY", display.c_str(), 1);
    }
    ~OwnDisplay() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Milliseconds from the fork to the program's "painted" line; -1 when it
// did not come.
double startToFirstPaint(const fs::path& table, const fs::path& data) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::setenv("TABLAS_PAINTED_FD", std::to_string(fds[1]).c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        ::execl(TABLAS_PROGRAM, "tablas", table.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    double ms = -1;
    char buffer[16];
    if (::poll(&p, 1, kTimeoutMs) == 1 && ::read(fds[0], buffer, sizeof buffer) > 0)
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = fs::temp_directory_path() / ("tablas-start-" + std::to_string(::getpid()));
    fs::create_directories(folder / "xdg");
    const fs::path table = folder / "clientes.dbf";
    makeTable(table, records());
    OwnDisplay display;
    (void)startToFirstPaint(table, folder / "xdg");  // the file cache warm, the layout store made

    benchmark::RegisterBenchmark("BM_TablasStartToFirstPagePainted", [&](benchmark::State& state) {
        for (auto _ : state) {
            const double ms = startToFirstPaint(table, folder / "xdg");
            if (ms < 0) {
                state.SkipWithError("tablas did not paint its first page");
                break;
            }
            state.SetIterationTime(ms / 1000.0);
        }
        state.counters["records"] = records();
    })->UseManualTime()->Iterations(1)->Repetitions(smoke() ? 1 : 11)->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
