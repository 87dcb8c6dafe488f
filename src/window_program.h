// The calculator's window program, calculadora-ventana: what its main()
// runs (main.cpp), and what the tests run in their own process.
#pragma once

// Runs the calculator window on the working folder's shared folder until
// it closes; the program's exit status. Run with `--guarda-portapapeles
// <text>` it is instead the windowless keeper of the clipboard's text that
// "Grabar" left (toolkit/qt/qt_clipboard_keeper.h).
int calculadoraVentana(int argc, char** argv);
