#include "app/folders.h"

#include <gtest/gtest.h>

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
    setFolders("/Suite/Bin/");
    EXPECT_EQ(carpetaBase(), "/Suite/");
    EXPECT_EQ(carpetaComun(), "/Suite/Comun/");
    EXPECT_EQ(carpetaComun() + "Calcu.dat", "/Suite/Comun/Calcu.dat");
}

TEST(Folders, WorkingFolderIsTheCurrentFolderWithATrailingSlash) {
    const std::string text = workingFolderText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '/');
    EXPECT_EQ(std::filesystem::path(text), std::filesystem::current_path() / "");
}

TEST(Folders, StartSettings) {
    setTableFileDefaults();
    EXPECT_TRUE(tableFileDefaults().exclusive);
    EXPECT_EQ(tableFileDefaults().driver, "DBFCDX");
    util::setSeparators(util::NumberSeparators{',', '.'});
    setNumberSeparators();
    EXPECT_EQ(util::separators().thousands, '.');
    EXPECT_EQ(util::separators().decimal, ',');
}

}  // namespace
}  // namespace zaro::app
