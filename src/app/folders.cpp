#include "app/folders.h"

#include <cctype>
#include <cstdlib>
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
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string workingFolderText() {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (ec || folder.empty()) return "./";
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

bool isBinFolder(std::string_view workingFolder) {
    std::string_view folder = workingFolder;
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    const std::size_t slash = folder.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    return last.size() == 3 && std::tolower(static_cast<unsigned char>(last[0])) == 'b' &&
           std::tolower(static_cast<unsigned char>(last[1])) == 'i' &&
           std::tolower(static_cast<unsigned char>(last[2])) == 'n';
}

std::string userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string dataHome;
    if (xdg != nullptr && xdg[0] == '/') {
        dataHome = xdg;
    } else {
        const char* home = std::getenv("HOME");
        dataHome = std::string(home != nullptr ? home : "") + "/.local/share";
    }
    if (dataHome.back() != '/') dataHome += '/';
    return dataHome + "calculadora/";
}

void setFolders(std::string_view workingFolder, std::string_view userData) {
    if (isBinFolder(workingFolder)) {
        base() = baseFolderOf(workingFolder);
        shared() = sharedFolderOf(workingFolder);
    } else {
        base() = std::string(userData);
        if (!base().empty() && base().back() != '/') base() += '/';
        shared() = base() + "Comun/";
    }
}

void setNumberSeparators() { util::setSeparators(util::NumberSeparators{'.', ','}); }

}  // namespace zaro::app
