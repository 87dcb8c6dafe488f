#include "resources/calcu_template.h"

#include "resources/calcu_ids.h"

namespace zaro::resources {
namespace {

using tk::ControlKind;
using tk::ControlTemplate;
using tk::FontSpec;
namespace id = calcu;

const FontSpec kDialogFont{};  // the dialog's own
const FontSpec kKeypadFont{"MS Sans Serif", 8, true};
const FontSpec kDisplayFont{"MS Sans Serif", 12, true};

ControlTemplate button(int number, const char* symbol, const char* caption, int x, int y, int w, int h,
                       const FontSpec& font) {
    // Only the entry line is a tab stop: Tab never takes the focus to a key.
    std::uint32_t style = tk::WS_VISIBLE | tk::BS_FLAT;
    if (w == 16) style |= BS_CENTER | BS_VCENTER;  // the square keys
    return ControlTemplate{number, ControlKind::PushButton, symbol, caption, x, y, w, h, style, font};
}

ControlTemplate line(int number, const char* symbol, std::uint32_t align, int x, int y, int w, int h,
                     const FontSpec& font) {
    ControlTemplate c{number, ControlKind::StaticText, symbol, "", x, y, w, h,
                      tk::WS_VISIBLE | tk::WS_BORDER | tk::SS_SUNKEN | align, font};
    c.backgroundColor = kCalcuLineBackground;
    return c;
}

ControlTemplate formulaEdit(int key, int y, int h) {
    ControlTemplate c{id::formulaEdit(key), ControlKind::Edit, "EF" + std::to_string(key), "", 2, y, 302, h,
                      tk::WS_BORDER | tk::ES_UPPERCASE | tk::ES_AUTOHSCROLL, kDisplayFont};
    c.exStyle = tk::WS_EX_CLIENTEDGE;
    return c;
}

ControlTemplate entryLine() {
    ControlTemplate c{id::kEntrada, ControlKind::Edit, "ENTRADA", "", 2, 126, 208, 19,
                      tk::WS_VISIBLE | tk::WS_TABSTOP | tk::ES_AUTOHSCROLL, kDisplayFont};
    c.exStyle = tk::WS_EX_CLIENTEDGE;
    return c;
}

tk::DialogTemplate make() {
    tk::DialogTemplate t;
    t.name = "CALCU";
    t.caption = "";
    t.x = 27;
    t.y = 25;
    t.width = 323;
    t.height = 144;
    t.font = FontSpec{"MS Sans Serif", 8};
    t.icon = "ICOCALC";
    t.backgroundColor = kCalcuBackground;
    const auto& K = kKeypadFont;
    const auto& D = kDialogFont;
    t.controls = {
        ControlTemplate{id::kHistorico, ControlKind::Custom, "HISTORICO", "", 2, 3, 208, 105,
                        tk::WS_VISIBLE | tk::WS_BORDER, FontSpec{}},
        entryLine(),
        button(id::kMMenos, "MMENOS", "M-", 270, 18, 16, 15, D),
        button(id::kOcho, "OCHO", "8", 234, 35, 16, 14, K),
        button(id::kNueve, "NUEVE", "9", 252, 35, 16, 14, K),
        button(id::kDividir, "DIVIDIR", "/", 270, 35, 16, 14, K),
        button(id::kDecimales, "DECIMALES", "D:?", 288, 84, 16, 15, D),
        button(id::kSiete, "SIETE", "7", 216, 35, 16, 14, K),
        button(id::kMR, "MR", "MR", 288, 18, 16, 15, D),
        button(id::kMultiplicar, "MULTIPLICAR", "x", 288, 35, 16, 14, K),
        button(id::kSeis, "SEIS", "6", 252, 51, 16, 15, K),
        button(id::kCinco, "CINCO", "5", 234, 51, 16, 15, K),
        button(id::kCuatro, "CUATRO", "4", 216, 51, 16, 15, K),
        button(id::kBorrarActual, "BORRARACTUAL", "C", 216, 124, 16, 21, K),
        button(id::kRestar, "RESTAR", "-", 270, 51, 16, 15, K),
        button(id::kTres, "TRES", "3", 252, 68, 16, 15, K),
        button(id::kDos, "DOS", "2", 234, 68, 16, 15, K),
        button(id::kUno, "UNO", "1", 216, 68, 16, 15, K),
        button(id::kIgual, "IGUAL", "=", 270, 84, 16, 15, K),
        button(id::kSumar, "SUMAR", "+", 288, 51, 16, 15, K),
        button(id::kPunto, "PUNTO", ".", 252, 84, 16, 15, K),
        button(id::kSigno, "SIGNO", "+/-", 216, 84, 16, 15, K),
        button(id::kCero, "CERO", "0", 234, 84, 16, 15, K),
        button(id::kMMas, "MMAS", "M+", 252, 18, 16, 15, D),
        button(id::kGrabar, "GRABAR", "Grabar", 234, 124, 42, 21, K),
        button(id::kSalir, "SALIR", "Salir", 279, 124, 43, 21, K),
        button(id::kPorcentaje, "PORCENTAJE", "%", 270, 68, 16, 15, K),
        button(id::kMC, "MC", "MC", 234, 18, 16, 15, D),
        line(id::kMemoria, "MEMORIA", tk::SS_RIGHT, 216, 3, 88, 12, D),
        button(id::kInicializar, "INICIALIZAR", "AC", 216, 101, 16, 20, K),
        button(id::kBorrarHistorico, "BORRARHISTORICO", "HE", 216, 18, 16, 15, K),
        button(id::kPesetas, "PESETAS", "Pesetas", 234, 101, 42, 20, D),
        button(id::kEuros, "EUROS", "Euros", 279, 101, 43, 20, D),
        button(id::kIncremento, "INCREMENTO", "Inc", 288, 68, 16, 15, K),
        line(id::kResultado, "RESULTADO", tk::SS_RIGHT, 2, 110, 188, 14, kDisplayFont),
        line(id::kOperacion, "OPERACION", tk::SS_CENTER, 190, 110, 20, 14, kDisplayFont),
        button(id::kF6, "F6", "F6", 306, 84, 16, 15, D),
        button(id::kF5, "F5", "F5", 306, 68, 16, 15, D),
        button(id::kF4, "F4", "F4", 306, 51, 16, 15, D),
        button(id::kF2, "F2", "F2", 306, 18, 16, 15, D),
        button(id::kF3, "F3", "F3", 306, 35, 16, 14, D),
        button(id::kFDef, "FDEF", "DeF", 306, 3, 16, 12, D),
        formulaEdit(2, 18, 15),
        formulaEdit(3, 35, 14),
        formulaEdit(4, 51, 15),
        formulaEdit(5, 68, 15),
        formulaEdit(6, 84, 15),
    };
    return t;
}

}  // namespace

const tk::DialogTemplate& calcuTemplate() {
    static const tk::DialogTemplate t = make();
    return t;
}

}  // namespace zaro::resources
