// The tape's right-button menu: copy, save as text or CSV, print, and the
// correction of a past amount.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "calcu_fixture.h"
#include "toolkit/headless/scripted_shell.h"

namespace zaro::calc::testing {
namespace {

constexpr std::size_t kCopiar = 0, kGuardar = 1, kImprimir = 2, kCorregir = 3;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string expected(const char* name) { return readFile(std::filesystem::path(CALC_EXPECTED_DIR) / name); }

class TapeMenu : public CalcuTest {
protected:
    void SetUp() override {
        CalcuTest::SetUp();
        tk::setShell(&shell_);
    }
    void TearDown() override {
        tk::setShell(nullptr);
        CalcuTest::TearDown();
    }
    // Three calculations: closed, cleared by AC, closed, closed, and one open.
    void typeSampleTape() {
        type("12+3+4=");
        type("a");
        type("10-2x3=");
        type("1000000/3=");
        type("5,5+");
    }
    // The right button on tape row `row` (1-based, lead rows counted).
    void rightClick(std::int64_t row, std::optional<std::size_t> choice) {
        shell_.menuAnswers.push_back(choice);
        calcu_->cinta().goTo(row);
        calcu_->gridBotonDerecho(util::Symbol("HISTORICO"));
    }
    std::int64_t firstRow() const { return Calcu::kLeadRows + 1; }

    tk::headless::ScriptedShell shell_;
};

TEST_F(TapeMenu, OffersItsFourItemsAndCorrectsOnlyOperationRows) {
    open();
    type("12+3=");
    rightClick(firstRow(), std::nullopt);
    rightClick(firstRow() + 2, std::nullopt);  // the result row
    ASSERT_EQ(shell_.menus.size(), 2u);
    const std::vector<std::string> texts = {"Copiar cinta", "Guardar cinta\x85", "Imprimir cinta\x85",
                                            "Corregir importe\x85"};
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(shell_.menus[0][i].text, texts[i]);
    EXPECT_TRUE(shell_.menus[0][kCorregir].enabled);
    EXPECT_FALSE(shell_.menus[1][kCorregir].enabled);
    EXPECT_TRUE(entry().hasFocus()) << "the focus goes back to the entry line";
}

TEST_F(TapeMenu, CopyAndSaveGiveTheExpectedBytes) {
    open();
    typeSampleTape();
    rightClick(firstRow(), kCopiar);
    EXPECT_EQ(toolkit_.clipboard().text(), expected("cinta.txt"));

    const std::filesystem::path folder = folder_.parent_path();
    shell_.saveAnswer = tk::SaveChoice{folder / "cinta.txt", 0};
    rightClick(firstRow(), kGuardar);
    EXPECT_EQ(readFile(folder / "cinta.txt"), expected("cinta.txt"));
    ASSERT_EQ(shell_.offeredTypes.size(), 2u);
    EXPECT_EQ(shell_.offeredTypes[1].extension, "csv");

    shell_.saveAnswer = tk::SaveChoice{folder / "cinta.csv", 1};
    rightClick(firstRow(), kGuardar);
    EXPECT_EQ(readFile(folder / "cinta.csv"), expected("cinta.csv"));
    EXPECT_TRUE(toolkit_.shown.empty());
    EXPECT_EQ(tapeFile(), "<missing>") << "exports do not write Calcu.dat";
}

// Calcu.dat and the exports are the user's files: a new one has the mode
// the user's umask gives; one that is there keeps the mode it was given.
TEST_F(TapeMenu, FilesWrittenTakeTheModeTheUmaskGives) {
    const auto modeOf = [](const std::filesystem::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777u;
    };
    open();
    type("12+3=");
    const std::filesystem::path folder = folder_.parent_path();
    for (const mode_t mask : {mode_t{077}, mode_t{022}}) {
        SCOPED_TRACE(mask);
        std::filesystem::remove(folder_ / "Calcu.dat");
        std::filesystem::remove(folder / "cinta.txt");
        std::filesystem::remove(folder / "cinta.csv");
        const mode_t previous = ::umask(mask);
        const bool saved = calcu_->grabaDb();
        shell_.saveAnswer = tk::SaveChoice{folder / "cinta.txt", 0};
        rightClick(firstRow(), kGuardar);
        shell_.saveAnswer = tk::SaveChoice{folder / "cinta.csv", 1};
        rightClick(firstRow(), kGuardar);
        ::umask(previous);
        ASSERT_TRUE(saved);
        EXPECT_EQ(modeOf(folder_ / "Calcu.dat"), 0666 & ~mask);
        EXPECT_EQ(modeOf(folder / "cinta.txt"), 0666 & ~mask);
        EXPECT_EQ(modeOf(folder / "cinta.csv"), 0666 & ~mask);
    }
    std::filesystem::permissions(folder_ / "Calcu.dat", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write |
                                                            std::filesystem::perms::group_read);
    ASSERT_TRUE(calcu_->grabaDb());
    EXPECT_EQ(modeOf(folder_ / "Calcu.dat"), 0640u);
}

TEST_F(TapeMenu, SavingOntoAFolderSaysSoAndWritesNothing) {
    open();
    type("12+3=");
    const std::filesystem::path target = folder_.parent_path() / "carpeta.csv";
    std::filesystem::create_directories(target);
    shell_.saveAnswer = tk::SaveChoice{target, 1};
    rightClick(firstRow(), kGuardar);
    ASSERT_EQ(toolkit_.shown.size(), 1u);
    EXPECT_NE(toolkit_.shown[0].text.find("No se pudo guardar la cinta"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    std::size_t leftovers = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_.parent_path())) ++leftovers;
    EXPECT_EQ(leftovers, 1u) << "no temporary file is left behind";
}

TEST_F(TapeMenu, PrintSendsTheTapeWithResultRowsShaded) {
    open();
    type("12+3=");
    rightClick(firstRow(), kImprimir);
    ASSERT_EQ(shell_.printed.size(), 1u);
    const tk::PrintDocument& doc = shell_.printed[0];
    EXPECT_EQ(doc.title.rfind("Calculadora ZARO", 0), 0u);
    ASSERT_EQ(doc.lines.size(), 3u);
    EXPECT_EQ(doc.lines[1].text, " 3 = 15");
    EXPECT_FALSE(doc.lines[1].shaded);
    EXPECT_EQ(doc.lines[2].text, "15 *");
    EXPECT_TRUE(doc.lines[2].shaded);

    shell_.printAnswer = tk::PrintOutcome::NoPrinter;
    rightClick(firstRow(), kImprimir);
    ASSERT_EQ(toolkit_.shown.size(), 1u);
    EXPECT_EQ(toolkit_.shown[0].text, "No hay ninguna impresora instalada.");
}

TEST_F(TapeMenu, CorrectionInTheMiddleChangesOnlyItsOwnCalculation) {
    open();
    typeSampleTape();
    const std::vector<std::string> before = tapeRows();
    // "2" of 10 - 2 x 3 = becomes 4: (10 - 4) x 3 = 18.
    ASSERT_EQ(calcu_->corrigeImporte(firstRow() + 6, "4"), Calcu::Correccion::Hecha);
    std::vector<std::string> after = before;
    after[6] = "4|x|6";
    after[7] = "3|=|18";
    after[8] = "18||";
    EXPECT_EQ(tapeRows(), after);
    EXPECT_EQ(calcu_->operacionPendiente(), "+") << "the open calculation goes on";
    EXPECT_EQ(calcu_->textoTotal(), "5,5");
    EXPECT_EQ(result(), "5,5");
    type("1=");
    EXPECT_EQ(tapeRows().back(), "6,5||");
}

TEST_F(TapeMenu, CorrectionOfTheOpenCalculationRewritesTheRunningTotal) {
    open();
    type("12+3=");
    type("7+8x");
    ASSERT_EQ(calcu_->corrigeImporte(firstRow() + 3, "1,5"), Calcu::Correccion::Hecha);
    EXPECT_EQ(tapeRows(), (std::vector<std::string>{"12|+|12", "3|=|15", "15||", "1,5|+|1,5", "8|x|9,5"}));
    EXPECT_EQ(calcu_->operacionPendiente(), "x");
    EXPECT_EQ(result(), "9,5");
    type("2=");
    EXPECT_EQ(result(), "19");
}

TEST_F(TapeMenu, CorrectionKeepsOperatorChangesAndPercentRows) {
    struct Case {
        const char* keys;
        std::int64_t row;  // after the lead rows, from 0
        const char* amount;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"5+=", 0, "7", {"7|=|7", "7||"}},
        {"10+-4=", 0, "20", {"20|-|20", "4|=|16", "16||"}},
        {"100+5%", 1, "10", {"100|+|100", "10|%|10", "110||"}},
        {"200x250i", 0, "100", {"100|x|100", "250|I|1,5", "1,5||"}},
        {"5+%3=", 0, "8", {"8|%|8", "3|=|8", "8||"}},
        {"8/2=", 1, "3", {"8|/|8", "3|=|2,666666666667", "2,666666666667||"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        open();
        type(c.keys);
        ASSERT_EQ(calcu_->corrigeImporte(firstRow() + c.row, c.amount), Calcu::Correccion::Hecha);
        EXPECT_EQ(tapeRows(), c.rows);
    }
}

TEST_F(TapeMenu, RefusedCorrectionsChangeNothing) {
    open();
    type("8/2=");
    type("5+");
    const std::vector<std::string> before = tapeRows();
    using C = Calcu::Correccion;
    const std::pair<std::pair<std::int64_t, const char*>, C> cases[] = {
        {{1, "abc"}, C::Ilegible},
        {{1, ""}, C::Ilegible},
        {{1, "1,2,3"}, C::Ilegible},
        {{1, "0"}, C::Cero},  // a division by zero
        {{1, "-0,000000001"}, C::Cero},
        {{1, "12345678901234567890"}, C::NoCabe},
        {{2, "5"}, C::NoEsOperacion},  // the result row
        {{-3, "5"}, C::NoEsOperacion},  // a lead row
        {{9, "5"}, C::NoEsOperacion},  // past the end
    };
    for (const auto& [input, outcome] : cases) {
        SCOPED_TRACE(input.second);
        EXPECT_EQ(calcu_->corrigeImporte(firstRow() + input.first, input.second), outcome);
        EXPECT_FALSE(Calcu::mensajeCorreccion(outcome).empty());
        EXPECT_EQ(tapeRows(), before);
        EXPECT_EQ(calcu_->operacionPendiente(), "+");
        EXPECT_EQ(result(), "5");
    }
}

TEST_F(TapeMenu, SavedTapeAfterACorrectionReadsBackTheSame) {
    open();
    type("12+3=");
    type("2x4=");
    ASSERT_EQ(calcu_->corrigeImporte(firstRow() + 1, "5"), Calcu::Correccion::Hecha);
    ASSERT_TRUE(calcu_->grabaDb());
    const std::vector<std::string> rows = tapeRows();
    EXPECT_EQ(rows[1], "5|=|17");
    open();
    EXPECT_EQ(tapeRows(), rows) << "no mark is kept that Calcu.dat would carry";
}

}  // namespace
}  // namespace zaro::calc::testing
