#include "app/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/settings_guard.h"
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

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) old_ = old;
        had_ = old != nullptr;
        ::setenv(name, value, 1);
    }
    ~EnvGuard() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(Folders, UserDataFolderFollowsXdgDataHome) {
    const EnvGuard home("HOME", "/home/ana");
    {
        const EnvGuard xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(userDataFolder(), "/xdg/data/calculadora/");
    }
    const EnvGuard xdg("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(userDataFolder(), "/home/ana/.local/share/calculadora/");
}

TEST(Folders, WorkingFolderIsTheCurrentFolderWithATrailingSlash) {
    const std::string text = workingFolderText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '/');
    EXPECT_EQ(std::filesystem::path(text), std::filesystem::current_path() / "");
}

TEST(Folders, StartSettings) {
    const testsupport::SettingsGuard settings;
    util::setSeparators(util::NumberSeparators{',', '.'});
    setNumberSeparators();
    EXPECT_EQ(util::separators().thousands, '.');
    EXPECT_EQ(util::separators().decimal, ',');
}

}  // namespace
}  // namespace zaro::app
