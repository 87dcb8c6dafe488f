#include "layout/datos_video.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "dbf/file.h"

#include "layout/layout_fixture.h"

namespace zaro::layout {
namespace {

using util::Value;

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DatosVideoTest : public LayoutFixture {
protected:
    std::filesystem::path videoFile() const { return folder_ / "video"; }
    std::filesystem::path videoDbf() const { return folder_ / "video.dbf"; }

    // Records of the table on disk, as the store reads them.
    std::vector<LayoutRecord> onDisk() const { return DatosVideo(videoFile()).registros(); }
};

TEST_F(DatosVideoTest, MissingTableIsCreatedWithItsFieldsAndMemoAndTheStoreStartsEmpty) {
    DatosVideo store(videoFile());
    EXPECT_EQ(store.fileName(), videoDbf());
    ASSERT_TRUE(std::filesystem::exists(videoDbf()));
    EXPECT_TRUE(store.registros().empty());
    EXPECT_EQ(store.numRegs(10), 10);
    EXPECT_TRUE(store.listaCampos().empty());
    EXPECT_FALSE(store.siModificado());
    EXPECT_EQ(store.lastError().genCode, dbf::GenCode::kNone);

    dbf::DbServer table(videoDbf());
    ASSERT_TRUE(table.isOpen()) << table.lastError().description;
    const dbf::Structure expected{{"SECUENCIA", 'C', 60, 0}, {"X", 'N', 4, 0}, {"Y", 'N', 4, 0},
                                  {"NUMREGS", 'N', 4, 0}, {"CAMPOS", 'M', 10, 0}};
    EXPECT_EQ(table.dbStruct(), expected);
    EXPECT_EQ(table.recCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "video.fpt"));
}

TEST_F(DatosVideoTest, TrailingBlanksOfTheNameAreDropped) {
    DatosVideo store(folder_ / "video   ");
    EXPECT_EQ(store.fileName(), videoDbf());
    EXPECT_TRUE(std::filesystem::exists(videoDbf()));
}

TEST_F(DatosVideoTest, ScreenMetricsComeFromTheToolkit) {
    const ScreenMetrics m = DatosVideo(videoFile()).metrics();
    EXPECT_EQ(m.maxX, 1024);
    EXPECT_EQ(m.maxY, 768);
    EXPECT_EQ(m.bordeX, 3);
    EXPECT_EQ(m.bordeY, 4);
    EXPECT_EQ(m.maxClX, 1024);
    EXPECT_EQ(m.maxClY, 738);
    EXPECT_EQ(m.vScrollX, 17);
    EXPECT_EQ(m.vScrollY, 18);
    EXPECT_EQ(m.cabeceraY, 22);
    EXPECT_EQ(m.cabeceraX, 21);
}

TEST_F(DatosVideoTest, SequencePartsArePaddedToThreeAndPoppedWhole) {
    DatosVideo store(videoFile());
    store.pushSecuencia("1");
    store.pushSecuencia("12");
    EXPECT_EQ(store.secuencia(), "001012");
    store.popSecuencia();
    EXPECT_EQ(store.secuencia(), "001");
    store.popSecuencia().popSecuencia();
    EXPECT_EQ(store.secuencia(), "");
    store.pushSecuencia("12345");  // a longer part keeps its last three
    store.pushSecuencia("");
    EXPECT_EQ(store.secuencia(), "345000");
}

TEST_F(DatosVideoTest, AgregaVentanaUpdatesTheSequencesRecordOrAddsOne) {
    DatosVideo store(videoFile());
    store.pushSecuencia("1");
    store.agregaVentana(window_);
    place(window_, {120, 80, 400, 300});
    store.agregaVentana(window_);
    ASSERT_EQ(store.registros().size(), 1u);
    EXPECT_EQ(store.registros()[0], (LayoutRecord{"001", 120, 80, 0, ""}));
    EXPECT_EQ(store.buscaSecuencia(), 1);
    EXPECT_TRUE(store.siModificado());

    store.pushSecuencia("2");
    EXPECT_EQ(store.buscaSecuencia(), 0);
    store.agregaVentana(window_);
    ASSERT_EQ(store.registros().size(), 2u);
    EXPECT_EQ(store.registros()[1].secuencia, "001002");
    EXPECT_EQ(store.buscaSecuencia(), 2);
}

TEST_F(DatosVideoTest, GrabarWithoutRecordingWritesNothing) {
    DatosVideo store(videoFile());
    std::filesystem::remove(videoDbf());
    EXPECT_TRUE(store.grabar());
    EXPECT_FALSE(std::filesystem::exists(videoDbf()));
}

TEST_F(DatosVideoTest, GrabarRewritesTheTableWithTheRecordsInOrder) {
    {
        DatosVideo first(videoFile());
        first.pushSecuencia("9");
        first.agregaVentana(window_);
        ASSERT_TRUE(first.grabar());
    }
    DatosVideo store(videoFile());
    ASSERT_EQ(store.registros().size(), 1u);
    {
        dbf::DbServer other(videoDbf());  // another program adds a record meanwhile
        ASSERT_TRUE(other.append());
        other.fieldPut(Value("SECUENCIA"), Value("OTRO"));
    }
    store.pushSecuencia("1");
    GridLayout grid{{{"NOMBRE", 100}, {"IMPORTE", 70}}, 12, 70};
    store.agregaGrid(window_, grid);
    store.popSecuencia();
    store.pushSecuencia("2");
    place(window_, {-32000, 9, 400, 300});  // beyond what the table's X holds
    store.agregaVentana(window_);
    ASSERT_TRUE(store.grabar()) << store.lastError().description;
    EXPECT_TRUE(store.siModificado());

    const std::vector<LayoutRecord> expected{
        {"009", 100, 50, 0, ""},
        {"001", 100, 50, 12, "NOMBRE\xB7" "14.20\r\nIMPORTE\xB7" "10.0\r\n"}, {"002", -999, 9, 0, ""}};
    EXPECT_EQ(onDisk(), expected);
}

TEST_F(DatosVideoTest, ColumnListTextIsWholeAndRemainderOfTenthsOverTenCharacters) {
    EXPECT_EQ(columnListText(GridLayout{{{"A", 100}}, 3, 70}), "A\xB7" "14.20\r\n");
    EXPECT_EQ(columnListText(GridLayout{{{"A", 7}, {"B", 140}}, 3, 70}), "A\xB7" "1.0\r\nB\xB7" "20.0\r\n");
    EXPECT_EQ(columnListText(GridLayout{{{"A", 100}}, 3, 0}), "A\xB7" "0.0\r\n");  // no width known
    EXPECT_EQ(columnListText(GridLayout{}), "");
}

TEST_F(DatosVideoTest, ListaCamposSkipsLinesWithoutNameWidthOrSeparator) {
    DatosVideo store(videoFile());
    EXPECT_TRUE(store.listaCampos().empty());
    store.pushSecuencia("5");
    store.agrega(window_, 8,
                 "NOMBRE   \xB7" "14.20\r\n\xB7" "3.0\r\nCERO\xB7" "0.0\r\nSINPUNTO 12\r\n\r\nTRES\xB7" "1\xB7" "2\r\n"
                 "TOTAL\xB7" "9.5");
    const std::vector<std::pair<std::string, std::string>> expected{{"NOMBRE", "14.20"}, {"TOTAL", "9.5"}};
    EXPECT_EQ(store.listaCampos(), expected);
    EXPECT_EQ(store.numRegs(3), 8);
}

TEST_F(DatosVideoTest, ColocaWindowCentresInTheClientAreaWithoutRecord) {
    DatosVideo store(videoFile());
    store.colocaWindow(window_, 400, 300);
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{312, 219, 400, 300}));
    store.colocaWindow(window_, 1025, 300);  // -0.5 rounds down to -1, then 0
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{0, 219, 1025, 300}));
}

TEST_F(DatosVideoTest, ColocaWindowAndSituaOrigenUseTheRecordedPlace) {
    DatosVideo store(videoFile());
    store.pushSecuencia("3");
    place(window_, {40, 30, 100, 100});
    store.agregaVentana(window_);

    place(window_, {500, 400, 250, 200});
    store.situaOrigen(window_);
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{40, 30, 250, 200}));
    store.colocaWindow(window_, 300, 350);
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{40, 30, 300, 350}));

    store.pushSecuencia("4");  // no record: nothing moves
    store.situaOrigen(window_);
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{40, 30, 300, 350}));
}

TEST_F(DatosVideoTest, APlaceRecordedOnALargerScreenIsKeptOnThisOne) {
    DatosVideo store(videoFile());
    store.pushSecuencia("1");
    place(window_, {1700, 1000, 400, 300});
    store.agregaVentana(window_);
    store.situaOrigen(window_);
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{624, 468, 400, 300}));
    store.colocaWindow(window_, 2000, 900);  // larger than the screen: top-left corner
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{0, 0, 2000, 900}));
}

TEST_F(DatosVideoTest, CentraWindowCentresOverTheOwnerInsideTheClientArea) {
    DatosVideo store(videoFile());
    tk::headless::HeadlessDialog owner{tk::DialogTemplate{}, handler_};
    place(owner, {100, 100, 600, 400});
    store.centraWindow(window_, &owner, 200, 100);
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{300, 250, 200, 100}));
    place(owner, {900, 600, 100, 100});
    store.centraWindow(window_, &owner, 300, 200);  // would leave the client area
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{0, 0, 300, 200}));
    store.centraWindow(window_, nullptr, 400, 300);
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{312, 219, 400, 300}));
}

TEST_F(DatosVideoTest, CentraCursorMeasuresFromTheCentreOfTheClientArea) {
    DatosVideo store(videoFile());
    EXPECT_TRUE(centraCursor(store, 10, -20));
    EXPECT_EQ(toolkit_.cursorPos(), (tk::POINT{522, 349}));

    EXPECT_FALSE(centraCursor(0, 0));  // no process store yet
    setVideo(std::make_unique<DatosVideo>(videoFile()));
    ASSERT_NE(layout::video(), nullptr);
    EXPECT_TRUE(centraCursor(0, 0));
    EXPECT_EQ(toolkit_.cursorPos(), (tk::POINT{512, 369}));
    setVideo(nullptr);
}

TEST_F(DatosVideoTest, ZapEmptiesStoreAndTable) {
    {
        DatosVideo store(videoFile());
        store.pushSecuencia("1");
        store.agregaVentana(window_);
        ASSERT_TRUE(store.grabar());
    }
    DatosVideo store(videoFile());
    ASSERT_EQ(store.registros().size(), 1u);
    store.zap();
    EXPECT_TRUE(store.registros().empty());
    EXPECT_FALSE(store.siModificado());
    EXPECT_TRUE(onDisk().empty());
}

TEST_F(DatosVideoTest, AnUpperCaseTableOfTheSuiteIsUsed) {
    {
        DatosVideo store(videoFile());
        store.pushSecuencia("7");
        store.agregaVentana(window_);
        ASSERT_TRUE(store.grabar());
    }
    std::filesystem::rename(videoDbf(), folder_ / "VIDEO.DBF");
    std::filesystem::rename(folder_ / "video.fpt", folder_ / "VIDEO.FPT");
    DatosVideo store(videoFile());
    EXPECT_EQ(store.fileName(), folder_ / "VIDEO.DBF");
    ASSERT_EQ(store.registros().size(), 1u) << store.lastError().description;
    EXPECT_EQ(store.registros()[0].secuencia, "007");
    EXPECT_FALSE(std::filesystem::exists(videoDbf()));
}

TEST_F(DatosVideoTest, ADamagedTableLeavesTheStoreEmptyWithTheEnginesErrorAndIsNotReplaced) {
    const std::string garbage("\x03\x7A\x01\x01\xFF\xFF\xFF\x7F\x05\x00garbage", 17);
    std::ofstream(videoDbf(), std::ios::binary) << garbage;
    DatosVideo store(videoFile());
    EXPECT_TRUE(store.registros().empty());
    EXPECT_NE(store.lastError().genCode, dbf::GenCode::kNone);
    EXPECT_EQ(store.numRegs(4), 4);

    store.pushSecuencia("1");
    store.agregaVentana(window_);
    EXPECT_FALSE(store.grabar());
    EXPECT_EQ(readBytes(videoDbf()), garbage);
}

TEST_F(DatosVideoTest, ATableHeldByAnotherProgramIsNotOverwrittenLater) {
    {
        DatosVideo other(videoFile());
        other.pushSecuencia("8");
        other.agregaVentana(window_);
        ASSERT_TRUE(other.grabar());
    }
    auto holder = std::make_unique<dbf::DbServer>(videoDbf());  // exclusive
    ASSERT_TRUE(holder->isOpen());
    DatosVideo store(videoFile());
    EXPECT_EQ(store.lastError().genCode, dbf::GenCode::kOpen);
    EXPECT_TRUE(store.registros().empty());
    holder.reset();

    store.pushSecuencia("1");
    store.agregaVentana(window_);
    EXPECT_FALSE(store.grabar());
    ASSERT_EQ(onDisk().size(), 1u);
    EXPECT_EQ(onDisk()[0].secuencia, "008");
}

// Copies the files of `from` into `to`, emptied first.
void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(entry.path(), to / entry.path().filename());
}

TEST_F(DatosVideoTest, ASaveEndedAtAnyWriteLeavesTheOldLayoutsOrTheNew) {
    {
        DatosVideo first(videoFile());
        first.pushSecuencia("1");
        first.agregaGrid(window_, GridLayout{{{"NOMBRE", 100}}, 5, 70});
        ASSERT_TRUE(first.grabar());
    }
    const std::vector<LayoutRecord> before = onDisk();
    ASSERT_EQ(before.size(), 1u);
    testsupport::TempFolder saved;
    copyFolder(folder_.path(), saved.path());

    // A save that changes the first layout and adds a second, ended at its
    // n-th change of a file (write, truncation, sync or rename) for every n.
    std::vector<std::vector<LayoutRecord>> afterEnd;
    std::vector<LayoutRecord> after;
    for (int stop = 1; stop < 1000; ++stop) {
        copyFolder(saved.path(), folder_.path());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DatosVideo store(videoFile());
            store.pushSecuencia("1");
            store.agregaGrid(window_, GridLayout{{{"NOMBRE", 140}, {"IMPORTE", 70}}, 9, 70});
            store.popSecuencia().pushSecuencia("2");
            store.agregaVentana(window_);
            int changes = 0;
            dbf::setFileFault([&](dbf::FileOp, const std::filesystem::path&) {
                if (++changes == stop) std::raise(SIGKILL);
                return 0;
            });
            std::_Exit(store.grabar() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the save without an end fails";
            after = onDisk();
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status));
        afterEnd.push_back(onDisk());
    }
    ASSERT_EQ(after.size(), 2u);
    ASSERT_NE(after[0], before[0]);
    ASSERT_GT(afterEnd.size(), 10u);
    int oldSeen = 0, newSeen = 0;
    for (std::size_t n = 0; n < afterEnd.size(); ++n) {
        const bool isOld = afterEnd[n] == before, isNew = afterEnd[n] == after;
        EXPECT_TRUE(isOld || isNew) << "ended at change " << n + 1 << ": " << afterEnd[n].size() << " layouts";
        oldSeen += isOld;
        newSeen += isNew;
    }
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0) << "a save ended once ready is finished by the next opening";
    const std::vector<std::string> left = {"video~.dbf", "video~.fpt", "video~ok.dbf"};
    for (const std::string& name : left) EXPECT_FALSE(std::filesystem::exists(folder_ / name)) << name;
}

TEST_F(DatosVideoTest, ASaveTheDiskRefusesIsReportedAndTheOldLayoutsStay) {
    {
        DatosVideo first(videoFile());
        first.pushSecuencia("1");
        first.agregaVentana(window_);
        ASSERT_TRUE(first.grabar());
    }
    DatosVideo store(videoFile());
    store.pushSecuencia("2");
    store.agregaVentana(window_);
    dbf::setFileFault([](dbf::FileOp op, const std::filesystem::path&) { return op == dbf::FileOp::kWrite ? ENOSPC : 0; });
    const bool saved = store.grabar();
    dbf::setFileFault({});
    EXPECT_FALSE(saved);
    EXPECT_EQ(store.lastError().osCode, static_cast<std::uint32_t>(ENOSPC));
    ASSERT_EQ(onDisk().size(), 1u);
    EXPECT_EQ(onDisk()[0].secuencia, "001");
}

}  // namespace
}  // namespace zaro::layout
