// Control numbers of the calculator window "CALCU".
#pragma once

namespace zaro::resources::calcu {

constexpr int kHistorico = 100;  // the tape grid
constexpr int kEntrada = 101;    // the entry line
constexpr int kMMenos = 102;
constexpr int kOcho = 103;
constexpr int kNueve = 104;
constexpr int kDividir = 105;
constexpr int kDecimales = 106;
constexpr int kSiete = 107;
constexpr int kMR = 108;
constexpr int kMultiplicar = 109;
constexpr int kSeis = 110;
constexpr int kCinco = 111;
constexpr int kCuatro = 112;
constexpr int kBorrarActual = 113;
constexpr int kRestar = 114;
constexpr int kTres = 115;
constexpr int kDos = 116;
constexpr int kUno = 117;
constexpr int kIgual = 118;
constexpr int kSumar = 119;
constexpr int kPunto = 120;
constexpr int kSigno = 121;
constexpr int kCero = 122;
constexpr int kMMas = 123;
constexpr int kGrabar = 124;
constexpr int kSalir = 125;
constexpr int kPorcentaje = 126;
constexpr int kMC = 127;
constexpr int kMemoria = 128;  // the memory line
constexpr int kInicializar = 129;
constexpr int kBorrarHistorico = 130;
constexpr int kPesetas = 131;
constexpr int kEuros = 132;
constexpr int kIncremento = 133;
constexpr int kResultado = 134;  // the result line
constexpr int kOperacion = 135;  // the operation line
constexpr int kF6 = 136;
constexpr int kF5 = 137;
constexpr int kF4 = 138;
constexpr int kF2 = 139;
constexpr int kF3 = 140;
constexpr int kFDef = 141;
constexpr int kEF2 = 142;  // .. kEF6 = 146, the formula edits
constexpr int kEF6 = 146;

// The controls that the formula-editing mode hides: the tape, the entry
// line, the keypad and the three display lines.
constexpr int kFirstKeypadControl = 100;
constexpr int kLastKeypadControl = 135;

// Button numbers of the function keys F2 .. F6, by key number.
constexpr int functionButton(int key) {
    constexpr int ids[] = {kF2, kF3, kF4, kF5, kF6};
    return key >= 2 && key <= 6 ? ids[key - 2] : 0;
}
constexpr int formulaEdit(int key) { return key >= 2 && key <= 6 ? kEF2 + key - 2 : 0; }

}  // namespace zaro::resources::calcu
