// The program's folders and the start-up settings that go with them: the
// base folder (the working folder less its last four characters) and the
// shared folder beside it, where every shared file lives. A program started
// outside an install's "Bin" folder uses the per-user data folder instead.
#pragma once

#include <string>
#include <string_view>

namespace zaro::app {

// The working folder as text: the process's current folder with a trailing "/".
std::string workingFolderText();

// The working folder's text less its last four characters (UTF-8 characters,
// so that a cut never splits one). A text of fewer than four characters is
// kept whole: there is nothing sensible to cut.
std::string baseFolderOf(std::string_view workingFolder);
// The base folder followed by "Comun/". The cut is textual: "/s/Bin/" gives
// "/s/Comun/", "/p/Calculadora/" gives "/p/CalculadComun/".
std::string sharedFolderOf(std::string_view workingFolder);

// True when the working folder's last component is "Bin", in any case.
bool isBinFolder(std::string_view workingFolder);

// The per-user data folder for this program: $XDG_DATA_HOME (when absolute,
// else $HOME/.local/share) followed by "/calculadora/".
std::string userDataFolder();

// CARPETABASE and CARPETACOMUN: empty until setFolders; set once at start.
const std::string& carpetaBase();
const std::string& carpetaComun();
// From a "Bin" working folder, the textual rule above (an install laid out as
// ".../Bin/" shares ".../Comun/"). From any other folder, such as a terminal
// in the home folder, the cut would make a stray folder ("/home/ana/" gives
// "/home/Comun/"), so the base is `userData` and the shared folder its "Comun/".
void setFolders(std::string_view workingFolder, std::string_view userData);

// Thousands separator "." and decimal separator ",".
void setNumberSeparators();

}  // namespace zaro::app
