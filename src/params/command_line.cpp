#include "params/command_line.h"

#include "util/text.h"

namespace zaro::params {
namespace {
std::string& processLine() {
    static std::string line;
    return line;
}
}  // namespace

std::vector<std::string> alineaComandos(std::string_view commandLine) {
    std::vector<std::string> tokens;
    std::string_view rest = util::trim(commandLine);
    while (!rest.empty()) {
        if (rest.front() == '"') {
            const std::size_t close = rest.find('"', 1);
            if (close == std::string_view::npos) {
                tokens.emplace_back(rest);
                break;
            }
            tokens.emplace_back(rest.substr(0, close + 1));
            rest = util::trimLeft(rest.substr(close + 1));
        } else {
            const std::size_t blank = rest.find(' ');
            if (blank == std::string_view::npos) {
                tokens.emplace_back(rest);
                break;
            }
            tokens.emplace_back(rest.substr(0, blank));
            rest = rest.substr(blank + 1);
        }
    }
    return tokens;
}

int numComandos(std::string_view commandLine) {
    const int tokens = static_cast<int>(alineaComandos(commandLine).size());
    return tokens > 0 ? tokens - 1 : 0;
}

std::string leeComando(std::string_view commandLine, int n) {
    const std::vector<std::string> tokens = alineaComandos(commandLine);
    if (n < 0 || n >= static_cast<int>(tokens.size())) return {};
    return tokens[static_cast<std::size_t>(n)];
}

void setLineaComandos(std::string commandLine) { processLine() = std::move(commandLine); }
const std::string& lineaComandos() { return processLine(); }

std::string lineaComandosDe(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (i > 0) line += ' ';
        if (arg.empty() || arg.find(' ') != std::string_view::npos)
            line += "\"" + std::string(arg) + "\"";
        else
            line += arg;
    }
    return line;
}

std::vector<std::string> alineaComandos() { return alineaComandos(processLine()); }
int numComandos() { return numComandos(processLine()); }
std::string leeComando(int n) { return leeComando(processLine(), n); }

}  // namespace zaro::params
