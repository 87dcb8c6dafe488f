// Tables exchanged with other programs: Debian's python3-dbfread reads what
// this engine writes, and this engine reads what python3-dbf writes.
#include "test_support.h"

#include <cstdio>

#include "dbf/db_server.h"
#include "util/text.h"

namespace zaro::dbf {
namespace {

using util::Value;

// Checks that tables pass between this engine and Python dbf libraries, running a helper script
// through /usr/bin/python3. WrittenHere writes two records with each driver and compares the JSON
// lines that dbfread prints through the helper. WrittenThere has the helper write a table with
// python3-dbf in one of three kinds and reads it with the engine. pythonHas decides whether a test
// is skipped, and runHelper collects the script's output lines.
const char* kPython = "/usr/bin/python3";

// The module counts as importable when the interpreter exits with 0; its error output is
// discarded.
bool pythonHas(const char* module) {
    std::string cmd = std::string(kPython) + " -c 'import " + module + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// Runs the helper script and returns its output lines.
std::vector<std::string> runHelper(const std::string& args) {
    // The script path and the paths in the arguments are wrapped in single quotes for the shell.
    std::string cmd = std::string(kPython) + " '" + ZARO_DBF_INTEROP_SCRIPT + "' " + args;
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string line;
    // Output is split at newline characters, and text after the last newline is not returned.
    for (int c; (c = std::fgetc(p)) != EOF;) {
        if (c == '\n') lines.push_back(std::move(line)), line.clear();
        else line.push_back(static_cast<char>(c));
    }
    // A nonzero exit fails the test, but the lines read so far are still returned.
    EXPECT_EQ(pclose(p), 0) << cmd;
    return lines;
}

class WrittenHere : public ::testing::TestWithParam<const char*> {};

TEST_P(WrittenHere, DbfreadReadsFieldsAndMemos) {
    if (!pythonHas("dbfread")) GTEST_SKIP() << "python3-dbfread not installed";
    testing::TempDir dir;
    const auto path = dir / "t.dbf";
    ASSERT_TRUE(DbServer::createTable(path, testing::sampleStructure(), GetParam()));
    {
        DbServer db(path, ShareMode::kDefault, false, GetParam());
        EXPECT_TRUE(db.append());
        db.fieldPut(Value("CODIGO"), Value(42));
        // The literal is split so that the \xF1 escape does not take the following a as another
        // hex digit.
        db.fieldPut(Value("NOMBRE"), Value("Pe\xF1" "a"));  // Windows-1252 text
        db.fieldPut(Value("FECHA"), Value(*util::Date::fromYmd(2024, 2, 29)));
        db.fieldPut(Value("ACTIVO"), Value(true));
        db.fieldPut(Value("IMPORTE"), Value(-1234.56, 2));
        db.fieldPut(Value("NOTAS"), Value(std::string(700, 'm') + "\xB7"));
        EXPECT_TRUE(db.append());
        db.fieldPut(Value("NOTAS"), Value("segunda"));
        // The second write replaces the memo, and only the new text must be read back.
        db.fieldPut(Value("NOTAS"), Value("segunda bis"));
    }
    std::vector<std::string> lines = runHelper("read '" + path.string() + "'");
    ASSERT_EQ(lines.size(), 2u);
    // The helper prints the keys sorted, as JSON. The Windows-1252 bytes F1 and B7 arrive as their
    // UTF-8 forms C3 B1 and C2 B7.
    EXPECT_EQ(lines[0], "{\"ACTIVO\": true, \"CODIGO\": 42, \"FECHA\": \"2024-02-29\", \"IMPORTE\": -1234.56, "
                        "\"NOMBRE\": \"Pe\xC3\xB1" "a\", \"NOTAS\": \"" + std::string(700, 'm') + "\xC2\xB7\"}");
    // Record 2 set only NOTAS, so its blank numeric, date and logical fields read as null and its
    // character field as empty text.
    EXPECT_EQ(lines[1], "{\"ACTIVO\": null, \"CODIGO\": null, \"FECHA\": null, \"IMPORTE\": null, "
                        "\"NOMBRE\": \"\", \"NOTAS\": \"segunda bis\"}");
}

INSTANTIATE_TEST_SUITE_P(Drivers, WrittenHere, ::testing::Values("DBFCDX", "DBFNTX", "DBFMDX"));

class WrittenThere : public ::testing::TestWithParam<const char*> {};

TEST_P(WrittenThere, EngineReadsFieldsAndMemosOfPythonDbf) {
    if (!pythonHas("dbf")) GTEST_SKIP() << "python3-dbf not installed";
    testing::TempDir dir;
    const auto path = dir / "p.dbf";
    // The helper's output is not used; the table it wrote is then opened read-only.
    runHelper("write '" + path.string() + "' " + GetParam());
    DbServer db(path, ShareMode::kDefault, true);
    ASSERT_TRUE(db.isOpen()) << db.lastError().description;
    ASSERT_EQ(db.recCount(), 3);
    EXPECT_TRUE(db.goTop());
    EXPECT_EQ(util::trim(db.fieldGet(Value("NAME")).text()), "uno");
    EXPECT_EQ(db.fieldGet(Value("AMOUNT")).number(), 1.5);
    EXPECT_EQ(db.fieldGet(Value("DAY")), Value(*util::Date::fromYmd(2024, 2, 29)));
    EXPECT_EQ(db.fieldGet(Value("FLAG")), Value(true));
    EXPECT_EQ(db.fieldGet(Value("NOTES")), Value("primera nota"));
    EXPECT_TRUE(db.skip());
    EXPECT_EQ(db.fieldGet(Value("AMOUNT")).number(), -20.25);
    // A blank date reads back as the empty Date.
    EXPECT_EQ(db.fieldGet(Value("DAY")), Value(util::Date()));
    EXPECT_EQ(db.fieldGet(Value("NOTES")), Value(std::string(1000, 'x')));
    EXPECT_TRUE(db.skip());
    EXPECT_EQ(db.fieldGet(Value("NOTES")), Value(""));
    EXPECT_EQ(db.fieldGet(Value("FLAG")), Value(false));
}

// One instance for each table kind the helper can write.
INSTANTIATE_TEST_SUITE_P(Kinds, WrittenThere, ::testing::Values("vfp", "fp", "db3"));

}  // namespace
}  // namespace zaro::dbf
