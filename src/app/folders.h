// The program's folders and the start-up settings that go with them: the
// base folder (the working folder less its last four characters) and the
// shared folder beside it, where every shared file lives.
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

// CARPETABASE and CARPETACOMUN: empty until setFolders; set once at start.
const std::string& carpetaBase();
const std::string& carpetaComun();
void setFolders(std::string_view workingFolder);

// Defaults for opening table files: exclusive, driver "DBFCDX".
struct TableFileDefaults {
    bool exclusive = false;
    std::string driver;
};
const TableFileDefaults& tableFileDefaults();
void setTableFileDefaults();

// Thousands separator "." and decimal separator ",".
void setNumberSeparators();

}  // namespace zaro::app
