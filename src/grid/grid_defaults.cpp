#include "grid/grid_defaults.h"

#include <memory>

namespace zaro::grid {
namespace {
std::unique_ptr<QobConfDefecto>& sharedDefaults() {
    static std::unique_ptr<QobConfDefecto> instance;
    return instance;
}
}  // namespace

QobConfDefecto& QobConfDefecto::porDefecto() {
    colorTexto = tk::rgb(64, 0, 0);
    colorFondo = tk::rgb(255, 255, 255);
    colorTextoCa = tk::rgb(255, 255, 255);
    colorFondoCa = tk::rgb(0, 75, 150);
    colorTextoH = tk::rgb(255, 255, 255);
    colorFondoH = tk::rgb(128, 128, 128);
    colorRecuadroH = tk::rgb(255, 255, 255);
    tipoLetra = "MS Sans Serif";
    tamLetra = 8;
    siNegrita = false;
    siCursiva = false;
    siBuscaArriba = false;
    siGrabarAutomatico = true;
    alturaLinea = 18;
    return *this;
}

QobConfDefecto& QobConfDefecto::ponTipoLetra(std::string face, std::int32_t size, bool bold, bool italic) {
    tipoLetra = std::move(face);
    tamLetra = size;
    siNegrita = bold;
    siCursiva = italic;
    return *this;
}

const QobConfDefecto& defectosGrid() {
    auto& instance = sharedDefaults();
    if (!instance) {
        instance = std::make_unique<QobConfDefecto>();
        instance->porDefecto();
    }
    return *instance;
}

bool defectosGridCreated() { return sharedDefaults() != nullptr; }

}  // namespace zaro::grid
