// calculadora-ventana: the calculator's window program (window_program.h).
// The command `calculadora` (launcher.cpp) starts it when no calculator is
// open on the folder; it can also be run by itself.
#include "window_program.h"

int main(int argc, char** argv) { return calculadoraVentana(argc, argv); }
