// RParGen: the suite's general-parameters record. Its loose settings travel
// as command text, CR LF separated KEY=value lines, kept here as an ordered
// list of (key, value) pairs; labels are the commands _G01 to _G99 whose
// value is a name, "·" and a value. leer() reads the table "Pargen" and sets
// the process's currency pair from the commands MONEDA0, MONEDA2, CAMBIO02.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbf/db_server.h"
#include "util/value.h"

namespace zaro::params {

class RParGen {
public:
    // The suite's fields; this program sets only moneda0, moneda2 and cambio02.
    std::string pass;
    bool siglo = false;
    std::string destinoCs;
    std::uint16_t fondoRed = 0;
    std::uint16_t fondoGreen = 0;
    std::uint16_t fondoBlue = 0;
    std::string impExpor;
    util::ValueList diasIva;
    bool factNuePagos = false;
    bool pregEntSucesivas = false;
    bool recNueFecha = false;
    std::string recAjuste;
    std::string recAjusteIrpf;
    std::string emiAjuste;
    bool erVencimientos = false;
    std::string moneda0;          // name of the first currency
    std::string moneda2;          // name of the second currency
    util::Float cambio02{0.0, 0};  // units of the first currency per unit of the second
    std::int32_t ajVidCabeceras = 0;
    std::int32_t ajVidAnchura = 0;
    std::int32_t ajVidUnicos = 0;
    bool advVtosPagados = false;
    bool advBancosEnExtras = false;
    std::int16_t csDias = 0;
    std::int16_t csCopias = 0;
    std::string paramControl;

    using Command = std::pair<std::string, std::string>;  // key, value

    // Loads the commands from the field OTROS of the first record of "Pargen"
    // in `sharedFolder` (when it holds any), then sets the currency pair from
    // them, "Pesetas", "Euros" and 166.386 standing in for missing ones. A
    // table that cannot be opened or read leaves its error in lastError().
    RParGen& leer(const std::filesystem::path& sharedFolder);

    // Replaces the command list with the commands of `text`.
    RParGen& comandosLeer(std::string_view text);
    // The command text of the list; commands with an empty value are left out.
    std::string comandosGrabar() const;
    // 1-based position of the key (trimmed, upper-cased) in the list; 0 when absent.
    int buscarComando(std::string_view key) const;
    std::string leerComando(std::string_view key) const;
    // Replaces the key's value, or adds (key as given, value) at the end.
    RParGen& escribirComando(std::string_view key, std::string value);

    // (name, key) of the labels present, in label order.
    const std::vector<std::pair<std::string, std::string>>& etiquetas();
    // The values of the 99 labels (empty text for a missing one).
    const std::vector<std::string>& todasEtiquetas();
    std::string leerEtiqueta(std::string_view key) const;       // the part after "·"
    std::string leerClaveEtiqueta(std::string_view key) const;  // the part before "·"
    // The first label whose value begins with `name` (given in upper case):
    // the pick-result register becomes {the text after the name and one
    // separator} and the answer is true. False, register untouched, when none does.
    bool buscarClaveEtiqueta(std::string_view name) const;

    static std::string etiquetaKey(int number);  // "_G01" .. "_G99"

    const std::vector<Command>& comandos() const { return commands_; }
    const dbf::DbError& lastError() const { return error_; }

private:
    std::vector<Command> commands_;
    std::vector<std::pair<std::string, std::string>> labels_;
    std::vector<std::string> allLabels_;
    dbf::DbError error_;
};

}  // namespace zaro::params
