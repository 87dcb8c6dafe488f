// tablas' start: a file it cannot open as a table, or a folder it cannot
// write, stops it with one message box that names the file and the reason,
// and leaves every byte of every file as it was; a table it opens keeps its
// window's place, rows and columns in the layout store under its alias.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "dbf/db_server.h"
#include "layout/datos_video.h"
#include "support/temp_folder.h"
#include "tablas/start.h"
#include "toolkit/headless/headless_custom_control.h"
#include "toolkit/headless/headless_dialog.h"
#include "grid/jgride_test_peer.h"

namespace zaro::tablas {
namespace {

namespace fs = std::filesystem;

// Dialogs whose custom controls exist, as on a real toolkit.
class StartToolkit : public tk::headless::HeadlessToolkit {
public:
    // Builds a headless dialog from the template. It adds a HeadlessCustomControl with a fixed
    // 600x300 rectangle only for controls of kind Custom. Code that looks up the grid's control by
    // id then finds one, as it would on a real toolkit.
    std::unique_ptr<tk::Dialog> createDialog(const tk::DialogTemplate& tmpl, tk::DialogHandler& handler) override {
        auto d = std::make_unique<tk::headless::HeadlessDialog>(tmpl, handler);
        for (const tk::ControlTemplate& c : tmpl.controls) {
            if (c.kind == tk::ControlKind::Custom)
                d->addControl(std::make_unique<tk::headless::HeadlessCustomControl>(*d, c.id, tk::RECT{0, 0, 600, 300}));
        }
        return d;
    }
};

// Every file under `folder` with its bytes.
std::map<fs::path, std::string> contents(const fs::path& folder) {
    // Keys are full paths, held in a map, so two snapshots compare equal only when the same
    // regular files exist with the same bytes, whatever order the directory walk took. Folders
    // themselves are skipped, so an empty new folder would not show.
    std::map<fs::path, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        // Reads in binary so the bytes are compared exactly as stored, with no line-end
        // translation.
        out[e.path()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    // The temporary ofstream truncates any existing file, then flushes and closes at the end of
    // the statement, so the bytes are on disk before the next line runs.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class StartTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk::setToolkit(&toolkit);
        // Drops any layout store left by an earlier test. The start calls below must then set up
        // their own from the shared folder they are given.
        layout::setVideo(nullptr);
        file = folder / "socios.dbf";
        const dbf::Structure s{{"NOMBRE", 'C', 10, 0}, {"CUOTA", 'N', 6, 2}};
        ASSERT_TRUE(dbf::DbServer::createTable(file, s));
        dbf::DbServer t(file, dbf::ShareMode::kExclusive);
        ASSERT_TRUE(t.append());
        t.fieldPut(util::Value("NOMBRE"), util::Value("Ana"));
        // The index sits next to the table. The damaged-index case overwrites this file, so a
        // refusal naming socios.cdx shows that start reads the index when it opens socios.dbf.
        ASSERT_TRUE(t.createOrder("NOMBRE", folder / "socios.cdx", "NOMBRE"));
        // Closing releases the exclusive hold; otherwise every start in these tests would find the
        // table held.
        ASSERT_TRUE(t.close());
        fs::create_directories(shared);
    }
    // Clears the layout store and the toolkit pointer so nothing outlives this fixture's toolkit
    // member.
    void TearDown() override {
        layout::setVideo(nullptr);
        tk::setToolkit(nullptr);
    }
    // The Options start expects for browsing one file; readOnly is off unless asked.
    Options browse(const fs::path& f, bool readOnly = false) {
        Options o;
        o.action = Options::Action::kBrowse;
        o.file = f.string();
        o.readOnly = readOnly;
        return o;
    }

    StartToolkit toolkit;
    testsupport::TempFolder folder;
    fs::path file;
    // This works only because folder is declared above and so is built first. Since shared lies
    // inside folder, every contents(folder) snapshot also covers the layout store's folder.
    fs::path shared = folder / "xdg/calculadora/Comun";
};

// One way to make start refuse. prepare gets the temp folder and the fixture's table, may write
// files, and returns the path passed to start. named and reason are substrings the single message
// box must contain.
struct RefusedCase {
    const char* what;
    std::function<fs::path(const fs::path& folder, const fs::path& table)> prepare;  // answers the file opened
    const char* named;   // the file the message names
    const char* reason;  // part of the reason
};

TEST_F(StartTest, RefusedStartsSayFileAndReasonOnceAndChangeNoByte) {
    const RefusedCase cases[] = {
        {"a text file", [](const fs::path& f, const fs::path&) {
             writeBytes(f / "notas.dbf", "hola, esto no es una tabla\n");
             return f / "notas.dbf";
         }, "notas.dbf", "no es una tabla dBASE"},
        {"a dBASE 7 table", [](const fs::path& f, const fs::path& table) {
             std::ifstream in(table, std::ios::binary);
             std::string bytes(std::istreambuf_iterator<char>(in), {});
             // Only the first byte of a valid copy changes, so the rest of the header and the
             // records are still socios.dbf's.
             bytes[0] = 0x04;
             writeBytes(f / "nueva.dbf", bytes);
             return f / "nueva.dbf";
         }, "nueva.dbf", "versi\xF3n"},
        {"a damaged index", [](const fs::path& f, const fs::path& table) {
             // Replaces the index with 1000 identical bytes and hands back the untouched table, so
             // any refusal must come from the index beside it.
             writeBytes(f / "socios.cdx", std::string(1000, '\x7F'));
             return table;
         }, "socios.cdx", "\xEDndice est\xE1 da\xF1" "ado"},
    };
    // All cases share one folder, so files from earlier cases remain. The snapshot is taken after
    // prepare, so only writes by start itself would show up as a difference.
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path opened = c.prepare(folder.path(), file);
        const auto before = contents(folder.path());
        // shown collects every message box; clearing it per case makes the count of one belong to
        // this start call.
        toolkit.shown.clear();
        auto browser = start(browse(opened), shared);
        EXPECT_EQ(browser, nullptr);
        // ASSERT keeps shown[0] from being read when no box appeared; inside the loop it also ends
        // the remaining cases.
        ASSERT_EQ(toolkit.shown.size(), 1u);
        EXPECT_NE(toolkit.shown[0].text.find(c.named), std::string::npos) << toolkit.shown[0].text;
        EXPECT_NE(toolkit.shown[0].text.find(c.reason), std::string::npos) << toolkit.shown[0].text;
        EXPECT_EQ(contents(folder.path()), before);
        EXPECT_FALSE(fs::exists(shared / "video.dbf")) << "the layout store waits for an open table";
    }
}

TEST_F(StartTest, TableHeldExclusivelyElsewhereIsRefused) {
    // The hold lasts for the whole test. It refuses a read-only start as well as a writable one,
    // so readOnly does not get past an exclusive hold.
    dbf::DbServer other(file, dbf::ShareMode::kExclusive);
    ASSERT_TRUE(other.isOpen());
    const auto before = contents(folder.path());
    for (bool readOnly : {false, true}) {
        toolkit.shown.clear();
        EXPECT_EQ(start(browse(file, readOnly), shared), nullptr);
        ASSERT_EQ(toolkit.shown.size(), 1u);
        EXPECT_NE(toolkit.shown[0].text.find("socios.dbf"), std::string::npos);
        EXPECT_NE(toolkit.shown[0].text.find("otro programa la tiene abierta en exclusiva"), std::string::npos);
    }
    EXPECT_EQ(contents(folder.path()), before);
}

TEST_F(StartTest, SharedFolderThatCannotBeMadeIsRefused) {
    // A regular file named xdg2 makes the folder path below impossible to create, since a folder
    // cannot be made under a file.
    writeBytes(folder / "xdg2", "a file where a folder should be");
    const auto before = contents(folder.path());
    // shown is not cleared here because SetUp shows no box, so the single expected box is this
    // call's.
    EXPECT_EQ(start(browse(file), folder / "xdg2/calculadora/Comun"), nullptr);
    ASSERT_EQ(toolkit.shown.size(), 1u);
    EXPECT_NE(toolkit.shown[0].text.find("xdg2/calculadora/Comun"), std::string::npos) << toolkit.shown[0].text;
    EXPECT_NE(toolkit.shown[0].text.find("carpeta"), std::string::npos);
    EXPECT_EQ(contents(folder.path()), before);
}

// The table's folder is read-only for the user who starts tablas: checked
// in a child process that gives up root's rights, which write anywhere.
TEST_F(StartTest, TableFolderThatCannotBeWrittenIsRefused) {
    const fs::path tables = folder / "solo_lectura";
    fs::create_directories(tables);
    fs::copy_file(file, tables / "socios.dbf");
    // Others get read and search rights on the temp folder so a user other than the creator can
    // reach the subfolder.
    fs::permissions(folder.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // The table folder ends up writable only by its owner; group and others may list it and read
    // it.
    fs::permissions(tables, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const fs::path userShared = folder / "nobody/Comun";
    fs::create_directories(userShared);
    // The child's layout folder and its parent go to the uid and gid the child switches to. It can
    // then write its layout store, and the only thing it cannot write is the table folder.
    ASSERT_EQ(::chown(userShared.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(userShared.parent_path().c_str(), 65534, 65534), 0);
    const auto before = contents(folder.path());

    // Changing user in the test process would last for the rest of the run, so the change happens
    // in a child whose exit code carries the verdict.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group is dropped before the user because, after setuid, the process no longer has
        // the right to call setgid. When not running as root, the child stays the current user.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        auto browser = start(browse(tables / "socios.dbf"), userShared);
        // The exit codes match the legend at the EXPECT below. _exit runs no destructors, so the
        // child's copy of the fixture does not remove the temp folder.
        int code = 0;
        if (browser) code = 11;
        else if (toolkit.shown.size() != 1) code = 12;
        else if (toolkit.shown[0].text.find("solo_lectura") == std::string::npos) code = 13;
        else if (toolkit.shown[0].text.find("no se puede escribir en la carpeta") == std::string::npos) code = 14;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS only means something after a normal exit; a crash or signal fails here instead.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no user change, 11 opened, 12 not one box, 13 folder not named, 14 reason";
    EXPECT_EQ(contents(folder.path()), before);
}

TEST_F(StartTest, WindowLayoutIsKeptUnderTheAliasAndBroughtBack) {
    int rows = 0;
    std::vector<std::pair<util::Symbol, int>> columns;
    {
        // The scope destroys the first browser before the second start, so any layout it keeps at
        // finish is written first.
        auto browser = start(browse(file), shared);
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(toolkit.shown.empty());
        // The caption comes from the alias, socios.dbf giving SOCIOS.
        EXPECT_EQ(browser->window().window().caption(), "SOCIOS - Tablas ZARO");
        grid::JGride& g = browser->window().grid();
        // The user narrows CUOTA and drops NOMBRE, then moves the window.
        g.ponerColumnas({{2, 40}});
        g.nuevaColumna(1);
        tk::RECT r = browser->window().window().windowRect();
        // Moves the window to left 70 and top 90 while keeping its width and height.
        browser->window().window().moveWindow(tk::RECT{70, 90, 70 + r.width(), 90 + r.height()});
        rows = g.rowCount();
        columns = g.aColumnas();
        EXPECT_EQ(browser->finish(), kExitOk);
    }
    ASSERT_TRUE(fs::exists(shared / "video.dbf"));
    // Forgets the in-memory store, so the second start must read the layout back from video.dbf.
    layout::setVideo(nullptr);
    {
        auto browser = start(browse(file), shared);
        ASSERT_NE(browser, nullptr);
        grid::JGride& g = browser->window().grid();
        EXPECT_EQ(g.aColumnas(), columns);
        EXPECT_EQ(g.rowCount(), rows);
        const tk::RECT r = browser->window().window().windowRect();
        EXPECT_EQ(r.left, 70);
        EXPECT_EQ(r.top, 90);
        ASSERT_NE(layout::video(), nullptr);
        // One record, keyed by the alias, holds everything the first run kept.
        EXPECT_EQ(layout::video()->registros().size(), 1u);
        EXPECT_EQ(layout::video()->registros()[0].secuencia, "SOCIOS");
        EXPECT_EQ(browser->finish(), kExitOk);
    }
}

// sequenceParts cuts the alias into three-letter pieces from the left, with a shorter last piece.
// CLIENTES has 8 letters and gives CLI, ENT, ES. An empty alias gives no pieces.
TEST(TablasSequence, AliasInPiecesOfThree) {
    EXPECT_EQ(sequenceParts("SOCIOS"), (std::vector<std::string>{"SOC", "IOS"}));
    EXPECT_EQ(sequenceParts("CLIENTES"), (std::vector<std::string>{"CLI", "ENT", "ES"}));
    EXPECT_TRUE(sequenceParts("").empty());
}

}  // namespace
}  // namespace zaro::tablas
