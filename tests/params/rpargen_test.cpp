#include "params/rpargen.h"

#include <gtest/gtest.h>

#include "util/pick_result.h"

namespace zaro::params {
namespace {

TEST(RParGenCommands, ReadsKeyValueLinesInOrder) {
    RParGen r;
    r.comandosLeer("MONEDA0=Francos\r\nCAMBIO02=6.55957");
    ASSERT_EQ(r.comandos().size(), 2u);
    EXPECT_EQ(r.leerComando("moneda0"), "Francos");
    EXPECT_EQ(r.leerComando("  CAMBIO02 "), "6.55957");
    EXPECT_EQ(r.leerComando("MONEDA2"), "");
    EXPECT_EQ(r.buscarComando("cambio02"), 2);
    EXPECT_EQ(r.buscarComando("MONEDA2"), 0);
}

TEST(RParGenCommands, KeysAreUpperCasedButNotTrimmedAndBadLinesSkipped) {
    RParGen r;
    r.comandosLeer("MONEDA0 = Francos\r\nsin igual\r\n=Valor\r\nclave=  a=b  \r\nCLAVE=segunda\r\nVACIA=");
    const std::vector<RParGen::Command> expected{
        {"MONEDA0 ", "Francos"}, {"CLAVE", "a=b"}, {"CLAVE", "segunda"}, {"VACIA", ""}};
    EXPECT_EQ(r.comandos(), expected);
    EXPECT_EQ(r.leerComando("MONEDA0"), "");  // the blank before "=" is part of the key
    EXPECT_EQ(r.leerComando("clave"), "a=b");  // the first of two

    r.comandosLeer("");
    EXPECT_TRUE(r.comandos().empty());
}

TEST(RParGenCommands, WritingReplacesOrAddsAndEmptyValuesAreLeftOut) {
    RParGen r;
    r.comandosLeer("MONEDA0=Francos\r\nMONEDA2=Euros");
    r.escribirComando(" moneda2", "");
    r.escribirComando("CAMBIO02", "6,55957");
    r.escribirComando("nueva", "x");  // kept as given: lookups do not find it
    EXPECT_EQ(r.comandosGrabar(), "MONEDA0=Francos\r\nCAMBIO02=6,55957\r\nnueva=x\r\n");
    EXPECT_EQ(r.buscarComando("nueva"), 0);
    EXPECT_EQ(r.comandos().size(), 4u);

    RParGen again;
    again.comandosLeer(r.comandosGrabar());
    EXPECT_EQ(again.leerComando("CAMBIO02"), "6,55957");
    EXPECT_EQ(again.leerComando("NUEVA"), "x");
}

TEST(RParGenLabels, NameAndValueOfALabel) {
    RParGen r;
    r.comandosLeer("_G01=Pesetas\xB7PTS\r\n_G07=Sin nombre\r\n_G99=Ultima\xB7" "99\xB7" "x");
    EXPECT_EQ(r.leerClaveEtiqueta("_G01"), "Pesetas");
    EXPECT_EQ(r.leerEtiqueta("_G01"), "PTS");
    EXPECT_EQ(r.leerClaveEtiqueta("_G07"), "Etiqueta 07");
    EXPECT_EQ(r.leerEtiqueta("_G07"), "Sin nombre");
    EXPECT_EQ(r.leerClaveEtiqueta("_G05"), "Etiqueta 05");
    EXPECT_EQ(r.leerEtiqueta("_G05"), "");
    EXPECT_EQ(r.leerEtiqueta("_G99"), "99\xB7x");

    const std::vector<std::pair<std::string, std::string>> expected{
        {"Pesetas", "_G01"}, {"Etiqueta 7", "_G07"}, {"Ultima", "_G99"}};
    EXPECT_EQ(r.etiquetas(), expected);
    const std::vector<std::string>& all = r.todasEtiquetas();
    ASSERT_EQ(all.size(), 99u);
    EXPECT_EQ(all[0], "Pesetas\xB7PTS");
    EXPECT_EQ(all[1], "");
    EXPECT_EQ(all[98], "Ultima\xB7" "99\xB7x");
    EXPECT_EQ(RParGen::etiquetaKey(7), "_G07");
    EXPECT_EQ(RParGen::etiquetaKey(42), "_G42");
}

TEST(RParGenLabels, BuscarClaveEtiquetaMatchesTheBeginningOfTheValue) {
    RParGen r;
    r.comandosLeer("_G02=Pesetas\xB7PTS\r\n_G03=Dolares\xB7USD");
    const auto picked = [&](std::string_view name) -> std::string {
        util::grLimpia();
        if (!r.buscarClaveEtiqueta(name)) return util::grConDatos() ? "register changed" : "none";
        const util::Value& result = util::grResultado();
        return result.isList() && result.list()->size() == 1 ? (*result.list())[0].text() : "not one text";
    };
    EXPECT_EQ(picked("DOLARES"), "USD");
    EXPECT_EQ(picked("PES"), "tas\xB7PTS");  // one character skipped after the name
    EXPECT_EQ(picked("pesetas"), "none");     // the name is not upper-cased
    EXPECT_EQ(picked("FRANCOS"), "none");
    EXPECT_EQ(picked("PESETAS\xB7PTS"), "");
}

}  // namespace
}  // namespace zaro::params
