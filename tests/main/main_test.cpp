// The program as started: its command line reaches the command-line
// helpers; a command without its window program says so; the value "Grabar"
// copies outlives the program on a desktop without a clipboard manager (two
// processes on a private X server).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <sys/wait.h>

#include "../support/temp_folder.h"
#include "app/start.h"
#include "dbf/open_servers.h"
#include "errors/def_error.h"
#include "params/command_line.h"
#include "toolkit/error_boundary.h"
#include "toolkit/error_dialog.h"
#include "toolkit/qt/qt_program.h"
#include "window_program.h"

namespace zaro::program::testing {
namespace {

// What the started program saw once its window was up.
struct Seen {
    bool windowShown = false;
    int numComandos = -1;
    std::string primero, segundo;
};
Seen seen;

void lookAndClose() {
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Calculadora ZARO")) seen.windowShown = true;
        }
        seen.numComandos = params::numComandos();
        seen.primero = params::leeComando(1);
        seen.segundo = params::leeComando(2);
        QCoreApplication::quit();
    });
}

class WorkingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_.path().empty());
        previous_ = std::filesystem::current_path();
        std::filesystem::create_directories(root_ / "Bin");
        std::filesystem::current_path(root_ / "Bin");
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    testsupport::TempFolder root_;
    std::filesystem::path previous_;
};

TEST_F(WorkingFolder, TheStartedProgramReadsItsCommandLine) {
    qAddPreRoutine(lookAndClose);
    char program[] = "calculadora", first[] = "uno", second[] = "dos tres";
    char* argv[] = {program, first, second, nullptr};
    EXPECT_EQ(calculadoraVentana(3, argv), 0);
    EXPECT_TRUE(seen.windowShown);
    EXPECT_EQ(seen.numComandos, 2);
    EXPECT_EQ(seen.primero, "uno");
    EXPECT_EQ(seen.segundo, "\"dos tres\"");
}

// What the started program had installed once its window was up.
struct Installed {
    bool handler = false, boundary = false, openFailures = false, dialog = false, signalLog = false;
};
Installed started;

void lookAtErrorHandlingAndClose() {
    QTimer::singleShot(0, [] {
        started.handler = errors::hasErrorHandler();
        started.boundary = tk::hasUnexpectedHandler();
        started.openFailures = dbf::hasOpenFailureHandler();
        started.dialog = tk::errorDialog() != nullptr;
        struct sigaction action {};
        started.signalLog = sigaction(SIGSEGV, nullptr, &action) == 0 && action.sa_handler != SIG_DFL;
        QCoreApplication::quit();
    });
}

// Starting the program installs the error handler, connects the toolkit's
// handler boundaries and the table engine's failed openings to it, and
// logs fatal signals; a damaged "Pargen" or "video" leaves an entry in the
// error log and the start goes on.
TEST_F(WorkingFolder, TheStartInstallsTheErrorHandlingAndLogsDamagedTables) {
    std::filesystem::create_directories(root_ / "Comun");
    for (const char* table : {"Pargen.dbf", "video.dbf"})
        std::ofstream(root_ / "Comun" / table, std::ios::binary) << "not a table, but long enough to be read as one";
    qAddPreRoutine(lookAtErrorHandlingAndClose);
    char program[] = "calculadora";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(calculadoraVentana(1, argv), 0);
    EXPECT_TRUE(started.handler);
    EXPECT_TRUE(started.boundary);
    EXPECT_TRUE(started.openFailures);
    EXPECT_TRUE(started.dialog);
    EXPECT_TRUE(started.signalLog);
    std::ifstream in(root_ / "Bin" / "QXERROR.LOG", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Pargen.dbf"), std::string::npos) << log;
    EXPECT_NE(log.find("video.dbf"), std::string::npos) << log;
}

// An error that escapes the start has nothing left to go on with: its
// dialog offers a retry when the error allows one, and the end, but never
// "Continuar".
TEST_F(WorkingFolder, AnErrorOfTheStartOffersNoGoingOn) {
    app::prepareErrorHandling();
    static QStringList buttons;
    qAddPreRoutine([] {
        QTimer::singleShot(0, [] {
            QTimer* look = new QTimer(QCoreApplication::instance());
            QObject::connect(look, &QTimer::timeout, [look] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                look->stop();
                for (QAbstractButton* b : box->buttons()) buttons << b->text();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == "Reintentar") b->click();
            });
            look->start(5);
        });
    });
    int starts = 0;
    tk::qt::ProgramStart program;
    program.name = QStringLiteral("prueba");
    program.start = [&starts] {
        if (++starts == 1) {
            errors::Error e;
            e.genCode = 21;
            e.canDefault = true;
            e.canRetry = true;
            throw errors::ErrorException(e);
        }
        return 7;
    };
    char name[] = "prueba";
    char* argv[] = {name, nullptr};
    int argc = 1;
    EXPECT_EQ(tk::qt::runQtProgram(argc, argv, program), 7);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(buttons, (QStringList{"Reintentar", "Terminar"}));
}

// Runs `command` through the shell; its standard output, and its status.
std::pair<std::string, int> run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {"", -1};
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
    const int status = pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The command finds its window program beside it or in the installed
// library folder; with neither, or with one it may not run, it says so in
// one line that names it and fails.
TEST_F(WorkingFolder, TheCommandWithoutItsWindowProgramSaysSoAndFails) {
    const std::filesystem::path alone = root_ / "alone" / "calculadora";
    std::filesystem::create_directories(alone.parent_path());
    std::filesystem::copy_file(ZARO_CALCULADORA, alone);
    const std::filesystem::path installed = root_ / "lib" / "calculadora" / "calculadora-ventana";
    const auto [missing, status] = run(alone.string() + " 2>&1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(missing, "calculadora: cannot start the window program " + installed.string() +
                           ": No such file or directory");

    // Beside it, but not a program that can be run.
    const std::filesystem::path beside = alone.parent_path() / "calculadora-ventana";
    { std::ofstream(beside) << "not a program\n"; }
    std::filesystem::permissions(beside, std::filesystem::perms::owner_read);
    const auto [unreadable, again] = run(alone.string() + " 2>&1");
    EXPECT_EQ(again, 1);
    EXPECT_EQ(unreadable, "calculadora: cannot start the window program " + beside.string() + ": Permission denied");
}

// Alive and not a zombie that nobody has reaped yet.
bool running(pid_t pid) {
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!stat) return false;
    int id = 0;
    char name[256] = {}, state = 0;
    const int read = std::fscanf(stat, "%d %255s %c", &id, name, &state);
    std::fclose(stat);
    return read == 3 && state != 'Z';
}

// The keeper is a process of the calculator's program with the keeper option.
std::vector<pid_t> keepers() {
    std::vector<pid_t> pids;
    // The bracket keeps the shell that runs pgrep from matching itself.
    const auto [out, status] = run("pgrep -f -- '--guarda-portapapele[s]'");
    std::size_t at = 0;
    while (status == 0 && at < out.size()) {
        const std::size_t end = out.find('\n', at);
        pids.push_back(static_cast<pid_t>(std::stol(out.substr(at, end - at))));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return pids;
}

class PrivateXServer : public WorkingFolder {
protected:
    void SetUp() override {
        WorkingFolder::SetUp();
        display_ = ":" + std::to_string(90 + getpid() % 400);
        server_ = fork();
        ASSERT_GE(server_, 0);
        if (server_ == 0) {
            execlp("Xvfb", "Xvfb", display_.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start on " << display_;
    }
    void TearDown() override {
        for (pid_t pid : keepers()) kill(pid, SIGTERM);
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        WorkingFolder::TearDown();
    }
    std::string onDisplay(const std::string& command) const {
        // The programs run on a real X connection, whose libraries keep
        // process-long caches; leak reports there are not this test's subject.
        return "env DISPLAY=" + display_ + " QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 timeout 30 " + command +
               " 2>/dev/null";
    }

    std::string display_;
    pid_t server_ = -1;
};

TEST_F(PrivateXServer, GrabarLeavesTheValueForAProgramThatPastesAfterTheEnd) {
    const std::string probe = ZARO_CLIPBOARD_PROBE;
    const auto [said, status] = run(onDisplay(probe + " grabar " + ZARO_CALCULADORA));
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(said, "kept");
    const std::vector<pid_t> kept = keepers();
    ASSERT_EQ(kept.size(), 1u) << "one windowless keeper";

    // Another program pastes once the calculator has gone.
    EXPECT_EQ(run(onDisplay(probe + " leer")).first, "15");
    EXPECT_EQ(run(onDisplay(probe + " leer")).first, "15") << "and again";

    // Another program takes the clipboard: the keeper ends.
    run(onDisplay(probe + " tomar otro"));
    for (int i = 0; i < 100 && running(kept[0]); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(running(kept[0]));
}

}  // namespace
}  // namespace zaro::program::testing
