#include "app/folders.h"

#include <filesystem>
#include <system_error>

#include "util/settings.h"

namespace zaro::app {
namespace {
std::string& base() {
    static std::string value;
    return value;
}
std::string& shared() {
    static std::string value;
    return value;
}
TableFileDefaults& defaults() {
    static TableFileDefaults value;
    return value;
}
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string workingFolderText() {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (ec || folder.empty()) folder = ".";
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string baseFolderOf(std::string_view workingFolder) {
    std::size_t end = workingFolder.size();
    for (int cut = 0; cut < 4; ++cut) {
        if (end == 0) return std::string(workingFolder);
        --end;
        while (end > 0 && isContinuationByte(workingFolder[end])) --end;
    }
    return std::string(workingFolder.substr(0, end));
}

std::string sharedFolderOf(std::string_view workingFolder) { return baseFolderOf(workingFolder) + "Comun/"; }

const std::string& carpetaBase() { return base(); }
const std::string& carpetaComun() { return shared(); }

void setFolders(std::string_view workingFolder) {
    base() = baseFolderOf(workingFolder);
    shared() = sharedFolderOf(workingFolder);
}

const TableFileDefaults& tableFileDefaults() { return defaults(); }

void setTableFileDefaults() {
    defaults().exclusive = true;
    defaults().driver = "DBFCDX";
}

void setNumberSeparators() { util::setSeparators(util::NumberSeparators{'.', ','}); }

}  // namespace zaro::app
