// The display settings every grid starts from, and their one shared instance.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/types.h"

namespace zaro::grid {

// A plain record: a grid copies these values when it is made, then its owner
// changes what it needs on the grid itself.
struct QobConfDefecto {
    tk::COLORREF colorTexto = 0;
    tk::COLORREF colorFondo = 0;
    tk::COLORREF colorTextoCa = 0;
    tk::COLORREF colorFondoCa = 0;
    tk::COLORREF colorTextoH = 0;
    tk::COLORREF colorFondoH = 0;
    tk::COLORREF colorRecuadroH = 0;
    std::string tipoLetra;
    std::int32_t tamLetra = 0;
    bool siNegrita = false;
    bool siCursiva = false;
    bool siBuscaArriba = false;       // carried along; no grid reads it
    bool siGrabarAutomatico = false;  // carried along; no grid reads it
    std::int32_t alturaLinea = 0;

    // Every member to the program's default. Returns the record.
    QobConfDefecto& porDefecto();
    QobConfDefecto& ponTipoLetra(std::string face, std::int32_t size, bool bold, bool italic);
};

// The shared instance: made and filled with porDefecto() on the first call,
// kept for the life of the process. Grids read it; nothing changes it.
const QobConfDefecto& defectosGrid();
// True once defectosGrid() has made the record.
bool defectosGridCreated();

}  // namespace zaro::grid
