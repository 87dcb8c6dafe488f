// Command text from the parameters table and the command line: any bytes
// must be read without a crash, and what is written must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "params/command_line.h"
#include "params/rpargen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zaro::params::RParGen record;
    record.comandosLeer(text);
    record.etiquetas();
    record.todasEtiquetas();
    record.leerClaveEtiqueta("_G01");
    record.leerEtiqueta("_G01");
    record.buscarClaveEtiqueta("A");

    const std::string written = record.comandosGrabar();
    zaro::params::RParGen again;
    again.comandosLeer(written);
    if (again.comandosGrabar() != written) std::abort();

    std::size_t consumed = 0;
    for (const std::string& token : zaro::params::alineaComandos(text)) consumed += token.size();
    if (consumed > size) std::abort();
    return 0;
}
