#include "params/command_line.h"

#include <gtest/gtest.h>

namespace zaro::params {
namespace {

TEST(CommandLine, CutsQuotedAndBlankSeparatedTokens) {
    const struct {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"\"C:\\Suite\\Bin\\Calcu.exe\"", {"\"C:\\Suite\\Bin\\Calcu.exe\""}},
        {"  calcu.exe uno dos  ", {"calcu.exe", "uno", "dos"}},
        {"calcu.exe a  b", {"calcu.exe", "a", "", "b"}},  // two blanks: an empty token
        {"\"mi prog.exe\"   \"con blanco\" x", {"\"mi prog.exe\"", "\"con blanco\"", "x"}},
        {"prog \"sin cierre y mas", {"prog", "\"sin cierre y mas"}},  // the rest of the line
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(alineaComandos(c.line), c.tokens) << c.line;
}

TEST(CommandLine, CountsAndReadsTheArguments) {
    EXPECT_EQ(numComandos("\"C:\\Bin\\Calcu.exe\""), 0);
    EXPECT_EQ(leeComando("\"C:\\Bin\\Calcu.exe\"", 1), "");
    EXPECT_EQ(leeComando("\"C:\\Bin\\Calcu.exe\"", 0), "\"C:\\Bin\\Calcu.exe\"");
    EXPECT_EQ(numComandos("calcu /a /b"), 2);
    EXPECT_EQ(leeComando("calcu /a /b", 2), "/b");
    EXPECT_EQ(leeComando("calcu /a /b", 3), "");
    EXPECT_EQ(leeComando("calcu /a /b", -1), "");
    EXPECT_EQ(numComandos(""), 0);
}

TEST(CommandLine, TheProcesssLineComesFromArgv) {
    const char* argv[] = {"/opt/calcu/Bin/calculadora", "uno", "dos tres", ""};
    setLineaComandos(lineaComandosDe(4, argv));
    EXPECT_EQ(lineaComandos(), "/opt/calcu/Bin/calculadora uno \"dos tres\" \"\"");
    EXPECT_EQ(numComandos(), 3);
    EXPECT_EQ(leeComando(2), "\"dos tres\"");
    EXPECT_EQ(alineaComandos().size(), 4u);
    setLineaComandos("");
}

}  // namespace
}  // namespace zaro::params
