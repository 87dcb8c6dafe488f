#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "error_texts.h"
#include "errors/def_error.h"
#include "errors/log_file.h"
#include "errors/run_time.h"
#include "support/temp_folder.h"

namespace zaro::errors {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDebugOutput([this](std::string_view text) { debug.emplace_back(text); });
        setDefErrorSettings(DefErrorSettings{folder.path(), true, false, testing::sampleContext});
    }
    void TearDown() override {
        setDebugOutput({});
        setDefErrorSettings({});
    }
    fs::path exe() const { return folder / "calculadora"; }
    std::string in(const std::string& name) const { return (folder / name).string(); }

    testsupport::TempFolder folder;
    std::vector<std::string> debug;
};

TEST_F(LogFileTest, NamesOfTheLog) {
    struct Case {
        std::optional<std::string> name;
        bool serverFolder;
        std::string fName;
    } cases[] = {
        {std::nullopt, false, in("calculadora.log")},
        {std::string(), false, in("calculadora.log")},
        {"trace.txt", false, in("trace.log")},
        {"trace", false, in("trace.log")},
        {in("otra.dat"), false, in("otra.log")},
        {"trace.txt", true, in("trace.log")},  // no web server folder here: beside the program
    };
    for (const Case& c : cases) {
        LogFile log(exe(), c.name, c.serverFolder, true);
        EXPECT_EQ(log.fName(), c.fName) << c.name.value_or("(none)");
        EXPECT_EQ(log.serverPath(), folder.path().string() + "/");
        EXPECT_TRUE(log.log2File());
    }
    EXPECT_EQ(LogFile(fs::path("/opt/a.b/prog.bin"), std::nullopt, false, true).fName(), "/opt/a.b/prog.log");
    // A "." in a folder's name is no extension.
    EXPECT_EQ(replaceExtension("/opt/a.b/prog", "log"), "/opt/a.b/prog.log");
}

TEST_F(LogFileTest, StartingAnewBacksTheOldLogUpAndAppendingKeepsIt) {
    writeFile(folder / "trace.log", "viejo\r\n");
    LogFile fresh(exe(), "trace.txt", false, false);
    EXPECT_EQ(fresh.backupName(), in("trace.bak"));
    EXPECT_EQ(readFile(folder / "trace.bak"), "viejo\r\n");
    EXPECT_EQ(readFile(folder / "trace.log"), "");
    EXPECT_TRUE(fresh.debugMsg("uno"));

    LogFile appending(exe(), "trace.txt", false, true);
    EXPECT_TRUE(appending.debugMsg("dos"));
    EXPECT_EQ(readFile(folder / "trace.log"), "uno\r\ndos\r\n");
    EXPECT_EQ(appending.backupName(), "");
}

TEST_F(LogFileTest, DumpErrorWritesTheEntryWithoutTheMessage) {
    LogFile log(exe(), "trace", false, false);
    EXPECT_TRUE(log.debugMsg("antes"));
    log.dumpError(testing::sampleError());
    EXPECT_EQ(readFile(folder / "trace.log"), "antes\r\n" + testing::kSampleDumpEntry);
}

TEST_F(LogFileTest, AFileThatCannotBeMadeSendsLinesToTheDebugOutput) {
    LogFile missing(exe(), in("no-such-folder/trace"), false, true);
    EXPECT_FALSE(missing.log2File());
    EXPECT_TRUE(missing.debugMsg("al depurador"));
    EXPECT_FALSE(missing.debugMsg(""));
    EXPECT_EQ(debug, (std::vector<std::string>{"al depurador", ""}));

    fs::create_directory(folder / "carpeta.log");  // the log is a folder
    LogFile folderLog(exe(), "carpeta", false, false);
    EXPECT_FALSE(folderLog.log2File());
    EXPECT_TRUE(folderLog.debugMsg("x"));
    folderLog.dumpError(testing::sampleError());  // nothing happens
    EXPECT_TRUE(fs::is_directory(folder / "carpeta.log"));
}

TEST_F(LogFileTest, AFileInUseIsTriedTenTimesThenGivenUp) {
    LogFile log(exe(), "trace", false, true);
    const int holder = ::open(in("trace.log").c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &lock), 0);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(log.debugMsg("ocupado"));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(9));
    // Created while another holds the file: it is still a file log.
    EXPECT_TRUE(LogFile(exe(), "trace", false, true).log2File());
    // Starting anew does not empty a file another holds.
    writeFile(folder / "trace.log", "ajeno\r\n");
    (void)LogFile(exe(), "trace", false, false);
    EXPECT_EQ(readFile(folder / "trace.log"), "ajeno\r\n");

    ::close(holder);
    EXPECT_TRUE(log.debugMsg("libre"));
    EXPECT_EQ(readFile(folder / "trace.log"), "ajeno\r\nlibre\r\n");
}

}  // namespace
}  // namespace zaro::errors
