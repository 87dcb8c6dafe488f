// The command line of the table browser: `tablas [--read-only] FILE` and
// `tablas --help`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zaro::tablas {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the table could not be opened
constexpr int kExitUsage = 2;

struct Options {
    enum class Action { kBrowse, kHelp, kUsageError };
    Action action = Action::kUsageError;
    std::string file;  // ".dbf" added when it has no extension
    bool readOnly = false;
    std::string error;  // what was wrong, for kUsageError
};

// The arguments after the program's name.
Options parseOptions(const std::vector<std::string_view>& args);

// The usage and the keys, as --help prints them.
std::string usageText();

// FILE with ".dbf" added when its name has no extension.
std::string withTableExtension(std::string_view file);

// The shared folder the installed calculator uses: $XDG_DATA_HOME (when
// absolute, else $HOME/.local/share) followed by "/calculadora/Comun/".
std::string sharedDataFolder();

}  // namespace zaro::tablas
