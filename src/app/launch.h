// What the command `calculadora` and the window program it starts agree on.
#pragma once

namespace zaro::app {

// The window program: a module the command loads into its own process
// (main.cpp), found beside the command or in the installed library folder,
// and the function that runs it with the command's arguments.
inline constexpr char kWindowModule[] = "calculadora-ventana.so";
inline constexpr char kWindowEntry[] = "calculadoraVentana";
// What the command hands the window program beside its arguments.
struct WindowStart {};
using WindowEntry = int (*)(int argc, char** argv, const WindowStart* start);
// Set by the command when a calculator holds the folder but did not answer
// its hand-over: the window program then says so at once instead of asking
// again.
inline constexpr char kNoAnswerVariable[] = "CALCULADORA_SIN_RESPUESTA";

}  // namespace zaro::app
