#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "dbf/file.h"
#include "toolkit/headless/headless_dialog.h"
#include "params/fpargen.h"
#include "params/rpargen.h"
#include "support/settings_guard.h"
#include "support/temp_folder.h"
#include "util/currency.h"

namespace zaro::params {
namespace {

using util::Value;

const dbf::Structure& pargenStructure() {
    static const dbf::Structure s{{"PASS", 'C', 10, 0},      {"SIGLO", 'L', 1, 0},     {"DESTINOCS", 'C', 40, 0},
                                  {"FONDORED", 'N', 3, 0},   {"FONDOGREEN", 'N', 3, 0}, {"FONDOBLUE", 'N', 3, 0},
                                  {"IMPEXPOR", 'C', 40, 0},  {"OTROS", 'M', 10, 0}};
    return s;
}

class PargenTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        tk::setToolkit(&toolkit_);
        util::monedas("", "", 0);
    }
    void TearDown() override { tk::setToolkit(nullptr); }
    testsupport::SettingsGuard settings_;

    // Pargen with one record whose OTROS holds `otros` (no record when null).
    void makePargen(const char* otros, const std::string& fileName = "Pargen.dbf") {
        const std::filesystem::path file = folder_ / fileName;
        ASSERT_TRUE(dbf::DbServer::createTable(file, pargenStructure()));
        if (!otros) return;
        dbf::DbServer server(file);
        ASSERT_TRUE(server.append());
        server.fieldPut(Value("PASS"), Value("clave"));
        server.fieldPut(Value("OTROS"), Value(otros));
        ASSERT_TRUE(server.close());
    }

    void expectPair(const RParGen& r, const std::string& m0, const std::string& m2, double rate) {
        EXPECT_EQ(r.moneda0, m0);
        EXPECT_EQ(r.moneda2, m2);
        EXPECT_DOUBLE_EQ(r.cambio02.value, rate);
        EXPECT_EQ(util::nombreMoneda0(), m0);
        EXPECT_EQ(util::nombreMoneda2(), m2);
        EXPECT_DOUBLE_EQ(util::cambioMonedas(), rate);
    }

    tk::headless::HeadlessToolkit toolkit_;
    testsupport::TempFolder folder_;
};

TEST_F(PargenTable, WithoutTableTheDefaultsHoldAndTheErrorIsKept) {
    RParGen r;
    r.leer(folder_.path());
    expectPair(r, "Pesetas", "Euros", 166.386);
    EXPECT_EQ(r.cambio02.decimals, 3);
    EXPECT_EQ(r.lastError().genCode, dbf::GenCode::kOpen);
    EXPECT_TRUE(toolkit_.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Pargen.dbf"));
}

TEST_F(PargenTable, EmptyTableOrEmptyOtrosKeepTheDefaults) {
    for (const char* otros : {static_cast<const char*>(nullptr), "", " \r\n "}) {
        testsupport::TempFolder folder;
        const std::filesystem::path file = folder / "Pargen.dbf";
        ASSERT_TRUE(dbf::DbServer::createTable(file, pargenStructure()));
        if (otros) {
            dbf::DbServer server(file);
            ASSERT_TRUE(server.append());
            server.fieldPut(Value("OTROS"), Value(otros));
        }
        util::monedas("", "", 0);
        RParGen r;
        r.leer(folder.path());
        expectPair(r, "Pesetas", "Euros", 166.386);
        EXPECT_EQ(r.lastError().genCode, dbf::GenCode::kNone) << r.lastError().description;
    }
}

TEST_F(PargenTable, OtrosCommandsSetTheCurrencyPair) {
    makePargen("IMPRESORA=lp0\r\nMONEDA0=Francos\r\nMONEDA2=Euros\r\nCAMBIO02=6,55957\r\n");
    RParGen r;
    r.leer(folder_.path());
    expectPair(r, "Francos", "Euros", 6.55957);
    EXPECT_EQ(r.cambio02.decimals, 5);
    EXPECT_EQ(r.leerComando("IMPRESORA"), "lp0");
    dbf::DbServer again(folder_ / "Pargen.dbf");  // opened exclusively: leer closed it
    EXPECT_TRUE(again.isOpen()) << again.lastError().description;
}

TEST_F(PargenTable, MissingCommandsTakeTheirDefaultsOneByOne) {
    makePargen("MONEDA2=Dolares\r\nCAMBIO02=no es numero");
    RParGen r;
    r.leer(folder_.path());
    expectPair(r, "Pesetas", "Dolares", 0.0);  // a text with no number gives 0
}

TEST_F(PargenTable, AnUpperCaseTableOfTheSuiteIsFound) {
    makePargen("MONEDA0=Liras", "PARGEN.DBF");
    RParGen r;
    r.leer(folder_.path());
    EXPECT_EQ(r.moneda0, "Liras");
}

TEST_F(PargenTable, ADamagedTableGivesDefaultsAndTheEnginesError) {
    std::ofstream(folder_ / "Pargen.dbf", std::ios::binary) << std::string("\xF5\x7A\x01\x01\x09\x00\x00\x00", 8);
    RParGen r;
    r.leer(folder_.path());
    expectPair(r, "Pesetas", "Euros", 166.386);
    EXPECT_NE(r.lastError().genCode, dbf::GenCode::kNone);
    EXPECT_TRUE(toolkit_.shown.empty());
}

TEST_F(PargenTable, PropertiesWriteOnlyRealChanges) {
    makePargen("");
    {
        FParGen server(folder_.path());
        ASSERT_TRUE(server.isOpen()) << server.lastError().description;
        ASSERT_TRUE(server.goTop());
        EXPECT_EQ(server.pass(), "clave     ");
        EXPECT_TRUE(server.setPass("nueva"));
        EXPECT_TRUE(server.setSiglo(true));
        EXPECT_TRUE(server.setFondoRed(200));
        EXPECT_TRUE(server.setDestinoCs(""));  // both empty: not written
        EXPECT_TRUE(server.setOtros(""));      // both empty: not written as a blank
        EXPECT_TRUE(server.setImpExpor("c:\\exporta"));
        EXPECT_EQ(server.lastError().genCode, dbf::GenCode::kNone) << server.lastError().description;
    }
    {
        FParGen server(folder_.path());
        ASSERT_TRUE(server.goTop());
        EXPECT_EQ(server.pass(), "nueva     ");
        EXPECT_TRUE(server.siglo());
        EXPECT_EQ(server.fondoRed(), 200);
        EXPECT_EQ(server.otros(), "");
        EXPECT_EQ(server.impExpor().substr(0, 10), "c:\\exporta");
        EXPECT_TRUE(server.setOtros("MONEDA0=Marcos"));
        EXPECT_TRUE(server.setOtros("MONEDA0=Marcos   "));  // equal but for trailing blanks
    }
    {
        FParGen server(folder_.path());
        ASSERT_TRUE(server.goTop());
        EXPECT_EQ(server.otros(), "MONEDA0=Marcos");
        EXPECT_TRUE(server.setOtros(""));  // clearing writes one blank
    }
    FParGen server(folder_.path());
    ASSERT_TRUE(server.goTop());
    EXPECT_EQ(server.otros(), " ");
}

TEST_F(PargenTable, ASetterTheDiskRefusesAnswersFalse) {
    makePargen("");
    FParGen server(folder_.path());
    ASSERT_TRUE(server.goTop());
    dbf::setFileFault([](dbf::FileOp op, const std::filesystem::path&) { return op == dbf::FileOp::kWrite ? ENOSPC : 0; });
    const bool stored = server.setOtros("MONEDA0=Marcos");  // a memo: written at once
    dbf::setFileFault({});
    EXPECT_FALSE(stored);
    EXPECT_EQ(server.lastError().osCode, static_cast<std::uint32_t>(ENOSPC));
    EXPECT_EQ(server.otros(), "");
}

TEST_F(PargenTable, AReadOnlyServerIgnoresEveryAssignment) {
    makePargen("MONEDA0=Francos");
    {
        FParGen server(folder_.path(), true);
        ASSERT_TRUE(server.goTop());
        EXPECT_FALSE(server.setPass("otra"));
        EXPECT_FALSE(server.setSiglo(true));
        EXPECT_FALSE(server.setFondoBlue(9));
        EXPECT_FALSE(server.setOtros(""));
        EXPECT_EQ(server.lastError().genCode, dbf::GenCode::kNone) << "nothing reached the engine";
    }
    FParGen server(folder_.path());
    ASSERT_TRUE(server.goTop());
    EXPECT_EQ(server.pass(), "clave     ");
    EXPECT_FALSE(server.siglo());
    EXPECT_EQ(server.fondoBlue(), 0);
    EXPECT_EQ(server.otros(), "MONEDA0=Francos");
}

}  // namespace
}  // namespace zaro::params
