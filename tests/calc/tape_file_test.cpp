#include "calc/tape_file.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <unistd.h>

#include <fstream>

#include "calcu_fixture.h"
#include "support/temp_folder.h"

namespace zaro::calc::testing {
namespace {

const std::string kDot = "\xB7";
const std::string kCrLf = "\r\n";

// A file of the default head (free decimals, no memory, no formulas) and the given tape lines.
std::string fileWithRows(const std::vector<std::string>& lines) {
    std::string text = "-1\r\n0\r\n\r\n\r\n\r\n\r\n";
    for (const std::string& line : lines) text += kCrLf + line;
    return text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(kCrLf, start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

class TapeFile : public CalcuTest {
protected:
    // Fills the tape so that it holds `total` rows in all, row r reading r.
    void fillTape(std::int64_t total) {
        table::JTabla& t = calcu_->cinta();
        while (t.recCount() < total) {
            t.append();
            t.fieldPut("IMPORTE", std::to_string(t.recNo()));
        }
        t.commit();
    }
};

TEST_F(TapeFile, SavedBytesAfterTwelvePlusThreeEquals) {
    open();
    type("12+3=");
    type("s");
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(tapeFile(), "-1\r\n0\r\n\r\n\r\n\r\n\r\n\r\n+\xB7" "12\xB7" "12\r\n=\xB7" "3\xB7" "15\r\n\xB7" "15\xB7");
}

TEST_F(TapeFile, ReadBackByteForByte) {
    const std::string file = "2\r\n-2,5\r\nTOTAL*1,16\r\n\r\nMAX(TOTAL;12,5)\r\n\r\nF2+1\r\n" + kDot + kDot +
                             "\r\n+" + kDot + "12,00" + kDot + "12,00\r\nzz" + kDot + "x y" + kDot + "\xE9\xF1";
    writeTapeFile(file);
    open();
    EXPECT_EQ(calcu_->numDecimales(), 2);
    EXPECT_DOUBLE_EQ(calcu_->valorMemoria(), -2.5);
    EXPECT_EQ(calcu_->formula(2), "TOTAL*1,16");
    EXPECT_EQ(calcu_->formula(6), "F2+1");
    EXPECT_EQ(text(id::kDecimales), "D:2");
    EXPECT_EQ(text(id::kMemoria), "-2,50 ");
    EXPECT_EQ(calcu_->operacionPendiente(), "zz");
    EXPECT_EQ(calcu_->textoTotal(), "0,00") << "the held texts follow the decimals setting";
    std::filesystem::remove(folder_ / "Calcu.dat");
    type("s");
    EXPECT_EQ(tapeFile(), file);
}

TEST_F(TapeFile, MemoryReadsBackUnchanged) {
    for (double memory : {0.1 + 0.2, -0.000123456789, 123456789.123456789, 1e22, 1.7976931348623157e308}) {
        open();
        type("a");  // keep the window busy with nothing
        calcu_->memoria(util::Symbol("MC"));
        calcu_->setNumDecimales(-1);
        entry().setText(memoryText(memory));
        calcu_->memoria(util::Symbol("MMAS"));
        ASSERT_EQ(calcu_->valorMemoria(), memory);
        type("s");
        open();
        EXPECT_EQ(calcu_->valorMemoria(), memory) << linesOf(tapeFile())[1];
    }
}

TEST_F(TapeFile, RowLimits) {
    struct Case {
        std::int64_t rows;
        std::int64_t firstWritten;
    };
    for (const Case c : {Case{1100, 77}, Case{1033, 10}, Case{1034, 11}}) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        open();
        fillTape(c.rows);
        ASSERT_TRUE(calcu_->grabaDb());
        const auto lines = linesOf(tapeFile());
        ASSERT_EQ(lines.size(), 7u + 1024u) << c.rows;
        EXPECT_EQ(lines[7], kDot + std::to_string(c.firstWritten) + kDot) << c.rows;
        EXPECT_EQ(lines.back(), kDot + std::to_string(c.rows) + kDot) << c.rows;
    }
}

TEST_F(TapeFile, OnlyTheLeadRowsGiveSevenLines) {
    open();
    ASSERT_TRUE(calcu_->grabaDb());
    EXPECT_EQ(tapeFile(), "-1\r\n0\r\n\r\n\r\n\r\n\r\n");
    open();
    EXPECT_EQ(calcu_->cinta().recCount(), 9);
}

TEST_F(TapeFile, ClearedTapeSavesOneBlankRow) {
    open();
    type("12+3=h");
    type("s");
    const auto lines = linesOf(tapeFile());
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[7], kDot + kDot);
    open();
    EXPECT_EQ(calcu_->cinta().recCount(), 10);
    EXPECT_TRUE(calcu_->operacionPendiente().empty());
    EXPECT_TRUE(calcu_->textoImporte().empty());
}

TEST_F(TapeFile, PendingLastLineGoesOn) {
    writeTapeFile(fileWithRows({"+" + kDot + "12" + kDot + "12"}));
    open();
    EXPECT_EQ(calcu_->operacionPendiente(), "+");
    type("3=");
    EXPECT_EQ(tapeRows(), (std::vector<std::string>{"12|+|12", "3|=|15", "15||"}));
}

TEST_F(TapeFile, FormulasOnLinesThreeAndFiveOnly) {
    writeTapeFile("-1\r\n0\r\n1+1\r\n\r\n2+2\r\n\r\n");
    open();
    EXPECT_TRUE(dialog().control(id::kF2)->isEnabled());
    EXPECT_FALSE(dialog().control(id::kF3)->isEnabled());
    EXPECT_TRUE(dialog().control(id::kF4)->isEnabled());
    EXPECT_FALSE(dialog().control(id::kF5)->isEnabled());
    EXPECT_FALSE(dialog().control(id::kF6)->isEnabled());
}

TEST_F(TapeFile, ShortEmptyOrMissingFilesGiveDefaults) {
    for (const std::string& file : {std::string(), std::string(" \r\n\t "), std::string("3\r\n7\r\n1\r\n2\r\n3\r\n4"),
                                    std::string("<missing>")}) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        if (file != "<missing>") writeTapeFile(file);
        open();
        EXPECT_EQ(calcu_->numDecimales(), -1);
        EXPECT_EQ(calcu_->valorMemoria(), 0.0);
        EXPECT_EQ(calcu_->formula(2), "");
        EXPECT_EQ(calcu_->cinta().recCount(), 9);
        EXPECT_EQ(text(id::kDecimales), "D:?");
        EXPECT_EQ(text(id::kMemoria), " ");
        EXPECT_EQ(text(id::kPesetas), "Pesetas");
    }
}

TEST_F(TapeFile, AnyContentLoads) {
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
    const std::string tenMegabyteLine(10 * 1024 * 1024, '7');
    std::string manyLines = fileWithRows({});
    for (int i = 0; i < 100000; ++i) manyLines += kCrLf + "+" + kDot + std::to_string(i) + kDot + "x";

    writeTapeFile(binary);
    open();
    EXPECT_GE(calcu_->cinta().recCount(), 9);

    writeTapeFile(fileWithRows({tenMegabyteLine, "abc", "9" + kDot + "nada" + kDot + "1e5"}));
    open();
    EXPECT_EQ(calcu_->cinta().recCount(), 12);
    EXPECT_EQ(calcu_->valorImporte(), 0.0L) << "a number that does not read is 0";
    EXPECT_EQ(calcu_->valorTotal(), 1.0L) << "reading stops at the first other character";
    EXPECT_EQ(tapeRows()[1], "|abc|");

    writeTapeFile(manyLines);
    open();
    EXPECT_EQ(calcu_->cinta().recCount(), table::JTabla::kMaxRows);
    calcu_->cinta().goBottom();
    EXPECT_EQ(calcu_->cinta().fieldGet("IMPORTE"), util::Value("99999")) << "the newest rows are kept";
    EXPECT_EQ(calcu_->textoImporte(), "99999");
    type("s");
    EXPECT_EQ(linesOf(tapeFile()).size(), 7u + 1024u);

    writeTapeFile("99999999999999999999\r\n1e400\r\n\r\n\r\n\r\n\r\n\r\n");
    open();
    // A decimals setting no key gives would hide every number: free decimals.
    EXPECT_EQ(calcu_->numDecimales(), -1);
    EXPECT_EQ(text(id::kDecimales), "D:?");
    EXPECT_EQ(calcu_->val2Str(1.0), "1");
    type("d");
    EXPECT_EQ(text(id::kDecimales), "D:0");
}

TEST_F(TapeFile, FailedRenameKeepsWhatIsThereAndStillCloses) {
    open();
    type("5+");
    // The file's name is taken by a folder: the rename over it fails.
    std::filesystem::create_directories(folder_ / "Calcu.dat" / "inside");
    EXPECT_FALSE(calcu_->grabaDb());
    type("s");
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "Calcu.dat" / "inside"));
    std::size_t others = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) others += e.path().filename() != "Calcu.dat";
    EXPECT_EQ(others, 0u) << "no temporary file is left behind";
}

// A write that fails half way (the disk is full) leaves the old file whole.
// The file-size limit stands in for a full disk.
TEST_F(TapeFile, FailedWriteKeepsTheOldFileWholeAndStillCloses) {
    writeTapeFile(fileWithRows({"+" + kDot + "1" + kDot + "1"}));
    const std::string before = tapeFile();
    open();
    for (int i = 0; i < 200; ++i) type("12345+");
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 512;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = calcu_->grabaDb();
    type("s");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(tapeFile(), before);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_)) ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

TEST_F(TapeFile, ReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "cannot run as root: root writes into read-only folders";
    writeTapeFile(fileWithRows({"+" + kDot + "1" + kDot + "1"}));
    const std::string before = tapeFile();
    open();
    type("5+");
    ::chmod(folder_.c_str(), 0555);
    const bool saved = calcu_->grabaDb();
    ::chmod(folder_.c_str(), 0755);
    EXPECT_FALSE(saved);
    EXPECT_EQ(tapeFile(), before);
}

TEST_F(TapeFile, SaveCreatesTheSharedFolderAndReplacesTheFileWhole) {
    open();
    EXPECT_FALSE(std::filesystem::exists(folder_));
    type("7+");
    ASSERT_TRUE(calcu_->grabaDb());
    type("8+");
    ASSERT_TRUE(calcu_->grabaDb());
    EXPECT_EQ(linesOf(tapeFile()).back(), "+" + kDot + "8" + kDot + "15");
}

TEST_F(TapeFile, ClipboardGetsTheCurrentValue) {
    open();
    type("12,5g");
    EXPECT_EQ(toolkit_.clipboard().text(), "12,5");
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_NE(tapeFile(), "<missing>");

    open();
    type("12+3=");
    click(id::kGrabar);
    EXPECT_EQ(toolkit_.clipboard().text(), "15");

    toolkit_.clipboard().setText("antes");
    std::filesystem::remove(folder_ / "Calcu.dat");
    open();
    type("h");  // nothing held
    type("g");
    EXPECT_EQ(toolkit_.clipboard().text(), "antes");
}

TEST_F(TapeFile, TargetControlTakesTheValueInsteadOfTheClipboard) {
    open();
    tk::Control* target = dialog().control(id::kEF2);
    target->setText("42");
    calcu_->setup(target);
    calcu_->expose();
    EXPECT_EQ(entry().text(), "42");
    type("+8=g");
    EXPECT_EQ(target->text(), "50");
    EXPECT_EQ(toolkit_.clipboard().text(), "");
}

TEST_F(TapeFile, WindowOpensBesideItsTargetOnATallScreen) {
    struct Case {
        int screenHeight;
        tk::RECT target;
        tk::RECT expected;  // the window's rectangle after the first paint
    };
    toolkit_.metrics[tk::SM_CXSCREEN] = 1024;
    open();
    const tk::RECT start = dialog().windowRect();
    const int w = start.width(), h = start.height();
    const Case cases[] = {
        {768, {100, 700, 200, 720}, {100, 700 - h, 100 + w, 700}},              // above a target near the bottom
        {768, {100, 50, 200, 70}, {100, 70, 100 + w, 70 + h}},                  // below one near the top
        {768, {1000, 700, 1020, 720}, {1024 - w, 700 - h, 1024, 700}},          // kept on the screen
        {600, {100, 500, 200, 520}, start},                                     // small screen: where it was
    };
    for (const Case& c : cases) {
        toolkit_.metrics[tk::SM_CYSCREEN] = c.screenHeight;
        open();
        tk::Control* target = dialog().control(id::formulaEdit(3));
        target->setText("8");
        calcu_->setup(target, c.target);
        calcu_->expose();
        EXPECT_EQ(dialog().windowRect(), c.expected) << c.screenHeight << " " << c.target.top;
        EXPECT_EQ(entry().text(), "8");
        calcu_->expose();  // the first paint only
        EXPECT_EQ(dialog().windowRect(), c.expected);
    }
}

TEST(TapeFileFormat, AFileOverTheLimitGivesItsSettingsAndItsNewestWholeRows) {
    testsupport::TempFolder folder;
    const std::filesystem::path path = folder / "Calcu.dat";
    std::string text = "2\r\n5\r\nTOTAL*2\r\n\r\n\r\n\r\n";
    for (int r = 1; r <= 200; ++r) text += kCrLf + "+" + kDot + std::to_string(r) + kDot + std::to_string(r);
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    ASSERT_EQ(readTapeFileText(path, text.size()), text);  // at the limit: read whole

    const std::optional<std::string> capped = readTapeFileText(path, 300);
    ASSERT_TRUE(capped.has_value());
    EXPECT_LE(capped->size(), 300u);
    const std::optional<TapeFileContent> content = parseTapeFile(*capped, 1024);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->numDecimales, 2);
    EXPECT_EQ(content->valorMemoria, 5.0);
    EXPECT_EQ(content->formulas[0], "TOTAL*2");
    ASSERT_GT(content->rows.size(), 5u);
    EXPECT_LT(content->rows.size(), 200u);
    EXPECT_EQ(content->rows.back(), (TapeRow{"+", "200", "200"}));
    for (const TapeRow& row : content->rows) EXPECT_EQ(row.importe, row.total) << "a row cut in two";
    const int first = std::stoi(content->rows.front().importe);
    EXPECT_EQ(content->rows.size(), static_cast<std::size_t>(200 - first + 1)) << "rows missing in between";
}

TEST(TapeFileFormat, LinePiecesAndMissingSeparators) {
    EXPECT_EQ(parseTapeLine(""), (TapeRow{"", "", ""}));
    EXPECT_EQ(parseTapeLine("\xB7\xB7"), (TapeRow{"", "", ""}));
    EXPECT_EQ(parseTapeLine("+"), (TapeRow{"+", "", ""}));
    EXPECT_EQ(parseTapeLine("+\xB7" "12"), (TapeRow{"+", "12", ""}));
    EXPECT_EQ(parseTapeLine("a\xB7" "b\xB7" "c\xB7" "d"), (TapeRow{"a", "b", "c"}));
    EXPECT_EQ(memoryText(0.0), "0");
    EXPECT_EQ(memoryText(-0.0), "0");
    EXPECT_EQ(memoryText(2.5), "2,5");
    EXPECT_EQ(memoryText(1e20), "100000000000000000000");
    EXPECT_EQ(memoryText(INFINITY), "0");
}

}  // namespace
}  // namespace zaro::calc::testing
