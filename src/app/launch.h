// What the command `calculadora` and the window program it starts agree on.
#pragma once

namespace zaro::app {

// The window program: found beside the command (the build tree), else in
// the installed programs' library folder (ZARO_WINDOW_PROGRAM_DIR, from
// the command's folder).
inline constexpr char kWindowProgram[] = "calculadora-ventana";
// Set by the command when a calculator holds the folder but did not answer
// its hand-over: the window program then says so at once instead of asking
// again.
inline constexpr char kNoAnswerVariable[] = "CALCULADORA_SIN_RESPUESTA";

}  // namespace zaro::app
