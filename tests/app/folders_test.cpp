#include "app/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "util/settings.h"

namespace zaro::app {
namespace {

TEST(Folders, SharedFolderIsTheWorkingFolderLessFourCharactersAndComun) {
    struct Case {
        const char* working;
        const char* base;
        const char* shared;
    };
    const Case cases[] = {
        {"/Suite/Bin/", "/Suite/", "/Suite/Comun/"},
        {"/Bin/", "/", "/Comun/"},
        {"/Programas/Calculadora/", "/Programas/Calculad", "/Programas/CalculadComun/"},
        {"/home/ana/.local/share/calculadora/Bin/", "/home/ana/.local/share/calculadora/",
         "/home/ana/.local/share/calculadora/Comun/"},
        {"/x/Año/", "/x/", "/x/Comun/"},      // "ñ" is one character of two bytes
        {"/datos/Añós/", "/datos/A", "/datos/AComun/"},
        {"/a/", "/a/", "/a/Comun/"},          // too short to cut: kept whole
        {"/", "/", "/Comun/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(baseFolderOf(c.working), c.base) << c.working;
        EXPECT_EQ(sharedFolderOf(c.working), c.shared) << c.working;
    }
}

TEST(Folders, SetFoldersKeepsBothValuesAndTheTapeFileLivesInTheSharedOne) {
    setFolders("/Suite/Bin/", "/home/ana/.local/share/calculadora/");
    EXPECT_EQ(carpetaBase(), "/Suite/");
    EXPECT_EQ(carpetaComun(), "/Suite/Comun/");
    EXPECT_EQ(carpetaComun() + "Calcu.dat", "/Suite/Comun/Calcu.dat");
}

TEST(Folders, StartedOutsideABinFolderTheUserDataFolderIsShared) {
    struct Case {
        const char* working;
        const char* shared;
    };
    const Case cases[] = {
        {"/home/ana/", "/data/calculadora/Comun/"},  // not "/homeComun/"
        {"/home/ana/proyectos/", "/data/calculadora/Comun/"},
        {"/opt/Suite/BIN/", "/opt/Suite/Comun/"},
        {"/opt/Suite/bin/", "/opt/Suite/Comun/"},
        {"/opt/Cabin/", "/data/calculadora/Comun/"},
        {"/", "/data/calculadora/Comun/"},
    };
    for (const Case& c : cases) {
        setFolders(c.working, "/data/calculadora/");
        EXPECT_EQ(carpetaComun(), c.shared) << c.working;
    }
}

TEST(Folders, UserDataFolderFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedText = saved != nullptr ? saved : "";
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(userDataFolder(), "/xdg/data/calculadora/");
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(userDataFolder(), std::string(std::getenv("HOME")) + "/.local/share/calculadora/");
    if (saved != nullptr) ::setenv("XDG_DATA_HOME", savedText.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST(Folders, WorkingFolderIsTheCurrentFolderWithATrailingSlash) {
    const std::string text = workingFolderText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '/');
    EXPECT_EQ(std::filesystem::path(text), std::filesystem::current_path() / "");
}

TEST(Folders, StartSettings) {
    util::setSeparators(util::NumberSeparators{',', '.'});
    setNumberSeparators();
    EXPECT_EQ(util::separators().thousands, '.');
    EXPECT_EQ(util::separators().decimal, ',');
}

}  // namespace
}  // namespace zaro::app
