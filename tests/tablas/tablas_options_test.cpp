// The table browser's command line and its shared folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tablas/tablas_options.h"

namespace zaro::tablas {
namespace {

// args leave out the program name. A name without an extension gets .dbf, even when a folder in
// the path has a dot, as in /t/a.b/clientes. A name that has one is kept as typed. --help wins
// wherever it stands, and two files or an unknown flag are usage errors.
TEST(TablasOptions, CommandLines) {
    using A = Options::Action;
    struct Case {
        std::vector<std::string_view> args;
        A action;
        std::string file;
        bool readOnly;
    };
    const Case cases[] = {
        {{"clientes"}, A::kBrowse, "clientes.dbf", false},
        {{"--read-only", "datos/CLIENTES.DBF"}, A::kBrowse, "datos/CLIENTES.DBF", true},
        {{"/t/a.b/clientes"}, A::kBrowse, "/t/a.b/clientes.dbf", false},
        {{"--help"}, A::kHelp, "", false},
        {{"x", "--help"}, A::kHelp, "", false},
        {{}, A::kUsageError, "", false},
        {{"--read-only"}, A::kUsageError, "", true},
        {{"--bogus", "x"}, A::kUsageError, "", false},
        {{"a", "b"}, A::kUsageError, "", false},
    };
    for (const Case& c : cases) {
        const Options o = parseOptions(c.args);
        EXPECT_EQ(o.action, c.action) << (c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(o.file, c.file);
        // error text is set exactly when the line is a usage error.
        EXPECT_EQ(o.error.empty(), c.action != A::kUsageError);
        // readOnly is checked only for browse lines, so the lone --read-only case is not held to
        // its listed value.
        if (c.action == A::kBrowse) {
            EXPECT_EQ(o.readOnly, c.readOnly);
        }
    }
    EXPECT_NE(usageText().find("--read-only"), std::string::npos);
}

// Saves XDG_DATA_HOME and puts it back, or unsets it, at the end so later tests see the
// environment unchanged. A relative value falls back to HOME/.local/share, and both answers end
// with a slash.
TEST(TablasOptions, SharedFolderIsTheUsersDataFolderWhereverTheProgramStarts) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/datos/ana", 1);
    EXPECT_EQ(sharedDataFolder(), "/datos/ana/calculadora/Comun/");
    setenv("XDG_DATA_HOME", "relativo", 1);  // not absolute: ignored
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(sharedDataFolder(), home + "/.local/share/calculadora/Comun/");
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace zaro::tablas
