// The program's command line cut into tokens: a token that begins with a
// double quote runs to the next one (both kept), any other to the next blank.
// The first token is the program itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zaro::params {

// Tokens of `commandLine` (trimmed first). A blank ends a token and is
// dropped, so two blanks in a row give an empty token; an opening quote with
// no closing one takes the rest of the line.
std::vector<std::string> alineaComandos(std::string_view commandLine);
// The number of tokens after the program's (0 for an empty line).
int numComandos(std::string_view commandLine);
// Token n + 1 (0 is the program, 1 the first argument); empty text when there
// is none.
std::string leeComando(std::string_view commandLine, int n);

// The process's command line, as the start routine sets it.
void setLineaComandos(std::string commandLine);
const std::string& lineaComandos();
// argv joined by blanks, an argument with a blank (or none at all) quoted.
std::string lineaComandosDe(int argc, const char* const* argv);

std::vector<std::string> alineaComandos();
int numComandos();
std::string leeComando(int n);

}  // namespace zaro::params
