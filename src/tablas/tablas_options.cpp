#include "tablas/tablas_options.h"

#include <cstdlib>
#include <filesystem>

namespace zaro::tablas {

Options parseOptions(const std::vector<std::string_view>& args) {
    Options o;
    std::vector<std::string_view> files;
    for (std::string_view a : args) {
        if (a == "--help" || a == "-h") {
            o.action = Options::Action::kHelp;
            return o;
        }
        if (a == "--read-only") {
            o.readOnly = true;
        } else if (a.size() > 1 && a[0] == '-') {
            o.error = "unknown option " + std::string(a);
            return o;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 1) {
        o.error = files.empty() ? "no table named" : "only one table at a time";
        return o;
    }
    o.file = withTableExtension(files.front());
    o.action = Options::Action::kBrowse;
    return o;
}

std::string usageText() {
    return "Uso: tablas [--read-only] FICHERO[.dbf]\n"
           "     tablas --help\n"
           "\n"
           "Muestra y edita una tabla dBASE.\n"
           "  --read-only  abre la tabla compartida y solo para leer\n"
           "\n"
           "Teclas:\n"
           "  Intro, un caracter  edita la celda\n"
           "  Insert              añade un registro en blanco\n"
           "  Supr                marca o recupera el registro\n"
           "  F3                  elige las columnas\n"
           "  F4                  elige el orden\n"
           "  Esc                 cierra la ventana\n";
}

std::string withTableExtension(std::string_view file) {
    std::string out(file);
    if (!std::filesystem::path(out).has_extension()) out += ".dbf";
    return out;
}

std::string sharedDataFolder() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.local/share";
    }
    if (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/calculadora/Comun/";
}

}  // namespace zaro::tablas
