// Each test lets a child process crash on purpose and reads the entry it left.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "errors/fatal_signals.h"
#include "support/temp_folder.h"
#include "util/settings.h"

namespace zaro::errors {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The crashes, each as the processor or the library really produces it
// where that can be done.
[[gnu::noinline]] void writeToAddress16() { *reinterpret_cast<volatile int*>(16) = 1; }
// The sanitizer would report the division itself instead of letting it trap.
[[gnu::noinline, gnu::no_sanitize_undefined]] void divideByZero() {
    volatile int zero = 0;
    volatile int n = 7 / zero;
    (void)n;
}
[[gnu::noinline]] void illegalInstruction() { __builtin_trap(); }

void crashWith(const fs::path& folder, int signal) {
    if (!installFatalSignalHandlers(folder)) std::_Exit(99);
    switch (signal) {
    case SIGSEGV: writeToAddress16(); break;
    case SIGFPE: divideByZero(); break;
    case SIGILL: illegalInstruction(); break;
    case SIGABRT: std::abort();
    default: std::raise(signal); break;
    }
    std::_Exit(98);  // not reached
}

std::string expectedEntry(const std::string& what, const std::string& code, const std::string& addressPattern) {
    return "\\*{23}ERROR\\*{32}\r\n"
           "[^\r\n]+\r\n"
           "[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n"
           "Application: /[^\r\n]*errors_tests\r\n"
           " \r\n"
           "Error message:\r\n"
           "-{14}\r\n"
           "Error Code:  " + what + "\r\n"
           "Subsystem: Signal\r\n"
           "Error Subcode: 5333\r\n"
           "Description: " + what + "\r\n"
           "Error Object created:\r\n"
           "-{20}\r\n"
           "SubSystem       :Signal\r\n"
           "SubCode         :5333\r\n"
           "GenCode         :[^\r\n]*\r\n"
           "ExceptionCode   :" + code + "\r\n"
           "ExceptionFlags  :[0-9A-F]{8}\r\n"
           "ExceptionAddress:" + addressPattern + "\r\n"
           "ParamNumber     :0\r\n"
           "ExceptionInfo   :\r\n"
           "Severity        :2\r\n"
           "CanDefault      :.F.\r\n"
           "CanRetry        :.F.\r\n"
           "CanSubstitute   :.F.\r\n"
           "Operation       :\r\n"
           "Description     :" + what + "\r\n"
           "FileName        :\r\n"
           "Tries           :0\r\n"
           "FileHandle      :0\r\n"
           "SubCodeText     :\r\n"
           "Arg             :\r\n"
           "ArgTypeReq      :[^\r\n]*\r\n"
           "MaxSize         :0\r\n"
           "SubstituteType  :[^\r\n]*\r\n"
           "CallFuncSym     :\r\n"
           "-{20}\r\n";
}

// The entry has every label of an ordinary entry; what a crash cannot know
// is left empty.
TEST(FatalSignalsDeathTest, EachCrashLeavesAnEntryAndEndsWithItsSignal) {
    util::setDateFormat("DD/MM/YYYY");
    struct Case {
        int signal;
        std::string what, code, address;
    } cases[] = {
        {SIGSEGV, "Segmentation fault \\(SIGSEGV\\): invalid memory access", "0000000B", "00000010"},
        {SIGFPE, "Arithmetic exception \\(SIGFPE\\)", "00000008", "[0-9A-F]{8,16}"},
        {SIGILL, "Illegal instruction \\(SIGILL\\)", "00000004", "[0-9A-F]{8,16}"},
        {SIGABRT, "Abort \\(SIGABRT\\)", "00000006", "[0-9A-F]{8,16}"},
        {SIGBUS, "Bus error \\(SIGBUS\\): invalid memory access", "00000007", "[0-9A-F]{8,16}"},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder folder;
        EXPECT_EXIT(crashWith(folder.path(), c.signal), ::testing::KilledBySignal(c.signal), "") << c.what;
        const std::string log = readFile(folder / "QXERROR.LOG");
        EXPECT_TRUE(std::regex_match(log, std::regex(expectedEntry(c.what, c.code, c.address)))) << log;
    }
}

TEST(FatalSignalsDeathTest, ASecondCrashAppendsAfterAnEmptyLine) {
    testsupport::TempFolder folder;
    EXPECT_EXIT(crashWith(folder.path(), SIGABRT), ::testing::KilledBySignal(SIGABRT), "");
    const std::string first = readFile(folder / "QXERROR.LOG");
    EXPECT_EXIT(crashWith(folder.path(), SIGSEGV), ::testing::KilledBySignal(SIGSEGV), "");
    const std::string both = readFile(folder / "QXERROR.LOG");
    ASSERT_GT(both.size(), first.size() + 2);
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_EQ(both.substr(first.size(), 4), "\r\n**");
}

}  // namespace
}  // namespace zaro::errors
