#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "dbf/db_server.h"
#include "dbf/open_servers.h"
#include "error_texts.h"
#include "errors/def_error.h"
#include "errors/exception_bridge.h"
#include "errors/platform_texts.h"
#include "errors/run_time.h"
#include "support/temp_folder.h"
#include "toolkit/error_boundary.h"
#include "toolkit/headless/headless_dialog.h"
#include "toolkit/headless/post_queue.h"
#include "toolkit/headless/scripted_error_dialog.h"

namespace zaro::errors {
namespace {

namespace fs = std::filesystem;
using testing::kSampleEntry;
using testing::kSampleMessage;
using testing::sampleContext;
using testing::sampleError;
using testing::sampleStack;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DefErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        useFolder(folder.path());
        previous_ = setErrorHandler([](const Error& e, const CallStack& stack) { return defError(e, stack); });
        tk::setErrorDialog(&dialog);
        tk::setUnexpectedHandler(defErrorFor);
        setDebugOutput([this](std::string_view text) { debug.emplace_back(text); });
        dbf::setOpenFailureHandler(answerOpenFailure);
        dbf::setNetErr(false);
    }
    void TearDown() override {
        dbf::setOpenFailureHandler({});
        (void)setErrorHandler(previous_);
        tk::setErrorDialog(nullptr);
        tk::setUnexpectedHandler({});
        setDebugOutput({});
    }
    void useFolder(const fs::path& working, bool beep = false) {
        setDefErrorSettings(DefErrorSettings{working, true, beep, sampleContext});
    }
    std::string log() const { return readFile(folder / "QXERROR.LOG"); }
    std::string debugText() const {
        std::string all;
        for (const auto& d : debug) all += d + "\n";
        return all;
    }

    testsupport::TempFolder folder;
    tk::headless::ScriptedErrorDialog dialog;
    std::vector<std::string> debug;

private:
    ErrorHandler previous_;
};

TEST_F(DefErrorTest, LogsEachErrorWithAnEmptyLineBetweenEntriesAndShowsTheMessage) {
    const mode_t previous = ::umask(077);
    EXPECT_EQ(defError(sampleError(), sampleStack()), util::Value(false));
    ::umask(previous);
    EXPECT_EQ(defError(sampleError(), sampleStack()), util::Value(false));
    EXPECT_EQ(log(), kSampleEntry + "\r\n" + kSampleEntry);
    struct stat st {};
    ASSERT_EQ(::stat((folder / "QXERROR.LOG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the log has the mode the user's umask gave it";
    ASSERT_EQ(dialog.shown.size(), 2u);
    const tk::ErrorDialogRequest& r = dialog.shown[0];
    EXPECT_EQ(r.title, "ERROR");
    EXPECT_EQ(r.message, kSampleMessage);
    EXPECT_TRUE(r.allowDefault);
    EXPECT_EQ(r.retryChoice, tk::kErrorAnswerRetry);
    EXPECT_EQ(r.breakFlags, 0x80000000u);
    EXPECT_TRUE(dialog.tones.empty()) << "the beep setting is off by default";
}

TEST_F(DefErrorTest, SharingOrLockViolationAtAnOpeningSetsTheNetworkFlagAndShowsNothing) {
    const fs::path table = folder / "datos.dbf";
    ASSERT_TRUE(dbf::DbServer::createTable(table, {{"NOMBRE", 'C', 10, 0}}));
    dbf::DbServer holder(table, dbf::ShareMode::kExclusive);
    ASSERT_TRUE(holder.isOpen());
    dbf::DbServer second(table, dbf::ShareMode::kExclusive);
    ASSERT_FALSE(second.isOpen());
    // The engine handed the refusal to the handler, which answered it quietly.
    EXPECT_TRUE(dbf::netErr());
    EXPECT_TRUE(dialog.shown.empty());
    dbf::setNetErr(false);
    const Error refused = errorFromDb(second.lastError(), second.driver());
    ASSERT_EQ(refused.genCode, 21u);
    ASSERT_EQ(refused.osCode, 32u);

    EXPECT_EQ(defError(refused), util::Value(false));
    EXPECT_TRUE(dbf::netErr());
    Error lock = refused;
    lock.osCode = 33;
    dbf::setNetErr(false);
    EXPECT_EQ(defError(lock), util::Value(false));
    EXPECT_TRUE(dbf::netErr());
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_FALSE(fs::exists(folder / "QXERROR.LOG"));

    // One that may not default is an error like any other; a retry is offered.
    dbf::setNetErr(false);
    Error mustNotFail = refused;
    mustNotFail.canDefault = false;
    dialog.answers = {tk::kErrorAnswerRetry};
    EXPECT_EQ(defError(mustNotFail), util::Value(true));
    EXPECT_FALSE(dbf::netErr());
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_TRUE(contains(dialog.shown[0].message, "Error Code:  21 [ OPEN ERROR ]\r\n"));
    EXPECT_TRUE(contains(log(), "OsCode          :32\r\n"));

    // The engine's registry follows openings and closings; a new opening clears the flag.
    dbf::setNetErr(true);
    EXPECT_EQ(dbf::openServerCount(), 1u);
    EXPECT_TRUE(holder.close());
    EXPECT_EQ(dbf::openServerCount(), 0u);
    dbf::DbServer reopened(table);
    EXPECT_TRUE(reopened.isOpen());
    EXPECT_FALSE(dbf::netErr());
    EXPECT_EQ(dbf::openServerCount(), 1u);
}

TEST_F(DefErrorTest, OtherFailedOpeningsStayWithTheCodeThatOpened) {
    dbf::DbServer missing(folder / "no_existe.dbf");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.lastError().genCode, dbf::GenCode::kOpen);
    EXPECT_FALSE(dbf::netErr());
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_FALSE(fs::exists(folder / "QXERROR.LOG"));
}

TEST(TableOpenFailureHandler, ARetryOpensAgainOnceTheHolderHasClosed) {
    testsupport::TempFolder folder;
    const fs::path table = folder.path() / "datos.dbf";
    ASSERT_TRUE(dbf::DbServer::createTable(table, {{"NOMBRE", 'C', 10, 0}}));
    auto holder = std::make_unique<dbf::DbServer>(table, dbf::ShareMode::kExclusive);
    ASSERT_TRUE(holder->isOpen());
    int asked = 0;
    dbf::setOpenFailureHandler([&](const dbf::DbError& error, std::string_view driver) {
        ++asked;
        EXPECT_EQ(error.osCode, dbf::kOsSharingViolation);
        EXPECT_EQ(driver, "DBFCDX");
        EXPECT_TRUE(holder->close());
        return dbf::OpenFailureAnswer::kRetry;
    });
    dbf::DbServer second(table, dbf::ShareMode::kExclusive);
    dbf::setOpenFailureHandler({});
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(second.isOpen());
}

TEST_F(DefErrorTest, AValueThatIsNotAnErrorBecomesGeneralCode28) {
    EXPECT_EQ(defError(util::Value("no es un error")), util::Value(false));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].message,
              "Error Code:  28 [ WRONG CLASS ]\r\n"
              "Function: DEFERROR\r\n"
              "Argument: no es un error\r\n"
              "Argument Number: 1\r\n");
    const std::string entry = log();
    for (const char* line : {"GenCode         :Wrong class\r\n", "ArgNum          :1\r\n", "FuncSym         :DEFERROR\r\n",
                             "Severity        :2\r\n", "CanDefault      :.T.\r\n", "Arg             :no es un error\r\n"})
        EXPECT_TRUE(contains(entry, line)) << line;
}

TEST_F(DefErrorTest, AnswersFollowTheChoiceAndWhatTheErrorAllows) {
    struct Case {
        const char* what;
        bool canDefault, canRetry, canSubstitute;
        std::uint32_t genCode, substituteType;
        int answer;
        bool allowDefault;
        int retryChoice;
        util::Value result;
    } cases[] = {
        {"substitute text", false, false, true, 1, kTypeString, 1, true, 0, util::Value(std::string())},
        {"substitute number", false, false, true, 1, kTypeLong, 1, true, 0, util::Value(0)},
        {"default only", true, false, false, 1, 0, 1, true, 0, util::Value(false)},
        {"retry", false, true, false, 1, 0, 2, false, 2, util::Value(true)},
        {"retry and default, default chosen", true, true, false, 1, 0, 1, true, 2, util::Value(false)},
        {"general code 14 never retries", true, true, false, 14, 0, 1, true, 0, util::Value(false)},
    };
    for (const Case& c : cases) {
        Error e;
        e.genCode = c.genCode;
        e.canDefault = c.canDefault;
        e.canRetry = c.canRetry;
        e.canSubstitute = c.canSubstitute;
        e.substituteType = c.substituteType;
        dialog.answers = {c.answer};
        EXPECT_EQ(defError(e), c.result) << c.what;
        EXPECT_EQ(dialog.shown.back().allowDefault, c.allowDefault) << c.what;
        EXPECT_EQ(dialog.shown.back().retryChoice, c.retryChoice) << c.what;
    }
    EXPECT_TRUE(contains(log(), "GenCode         :Variable does not exist\r\n"
                                "OsCode          :0\r\n"
                                "ArgType         :NIL\r\n"
                                "FuncPtr         :00000000\r\n"
                                "ArgNum          :0\r\n"
                                "FuncSym         :\r\n"
                                "Severity        :0\r\n"
                                "CanDefault      :.T.\r\n"
                                "CanRetry        :.F.\r\n"));
}

TEST_F(DefErrorTest, WarningTitleGraveSubstituteAndBeep) {
    useFolder(folder.path(), true);
    Error warning;
    warning.severity = kSeverityWarning;
    warning.canDefault = true;
    warning.description = "cuidado";
    (void)defError(warning);
    EXPECT_EQ(dialog.shown.back().title, "WARNING");
    EXPECT_EQ(dialog.tones, (std::vector<std::pair<int, int>>{{440, 55}, {494, 55}, {523, 55}}));

    Error pointer;
    pointer.canSubstitute = true;
    pointer.substituteType = kTypePointer;
    pointer.severity = kSeverityError;
    (void)defError(pointer);
    EXPECT_EQ(dialog.shown.back().title, "ERROR");
    EXPECT_TRUE(contains(log(), "Severity        :3\r\n"));
}

TEST_F(DefErrorTest, TheEndUnwindsToARecoveryPoint) {
    Error e;
    e.genCode = 5;
    dialog.answers = {tk::kErrorAnswerEnd};
    try {
        RecoveryPoint point;
        (void)defError(e);
        FAIL() << "the handler returned";
    } catch (const ErrorException& unwound) {
        EXPECT_EQ(unwound.error().genCode, 5u);
    }
    EXPECT_EQ(dialog.shown.back().breakFlags, 0x80000003u);
    EXPECT_FALSE(RecoveryPoint::active());
}

int raiseLine = 0, callLine = 0;
[[gnu::noinline]] util::Value raiseHere(const Error& e) {
    raiseLine = __LINE__ + 1;
    return e.raise();
}
[[gnu::noinline]] util::Value callRaise(const Error& e) {
    callLine = __LINE__ + 1;
    return raiseHere(e);
}
[[gnu::noinline]] util::Value nested(const Error& e, int depth) {
    if (depth == 0) return e.raise();
    return nested(e, depth - 1);
}

// The message and the log show the call stack where the error is raised:
// the raising routine and its callers with their lines, five at most.
TEST_F(DefErrorTest, RaiseHandsTheRecordToTheHandlerWithTheCallStack) {
    Error e;
    e.genCode = 2;
    e.canDefault = true;
    EXPECT_EQ(callRaise(e), util::Value(false));
    const std::string frames = "CallStack: \r\nzaro::errors::(anonymous namespace)::raiseHere (Line: " +
                               std::to_string(raiseLine) + ")\r\nzaro::errors::(anonymous namespace)::callRaise (Line: " +
                               std::to_string(callLine) + ")\r\n";
    EXPECT_TRUE(contains(dialog.shown.back().message, frames)) << dialog.shown.back().message;
    EXPECT_TRUE(contains(log(), frames)) << log();

    EXPECT_EQ(nested(e, 8), util::Value(false));
    const std::string& message = dialog.shown.back().message;
    const std::size_t at = message.find("CallStack: \r\n");
    ASSERT_NE(at, std::string::npos) << message;
    std::size_t lines = 0;
    for (std::size_t i = message.find("nested (Line: ", at); i != std::string::npos; i = message.find("nested (Line: ", i + 1))
        ++lines;
    EXPECT_EQ(lines, 5u) << message;
}

TEST_F(DefErrorTest, ALogThatCannotBeWrittenStillShowsTheDialog) {
    fs::create_directory(folder / "QXERROR.LOG");  // the log is a folder
    EXPECT_EQ(defError(sampleError(), sampleStack()), util::Value(false));
    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_TRUE(contains(debugText(), "cannot be written")) << debugText();

    const fs::path gone = folder / "no-such-folder";
    useFolder(gone);
    EXPECT_EQ(defError(sampleError(), sampleStack()), util::Value(false));
    EXPECT_EQ(dialog.shown.size(), 2u);
    EXPECT_TRUE(contains(debugText(), "SetDefaultDir: " + gone.string())) << debugText();
    EXPECT_FALSE(fs::exists(gone));
}

TEST_F(DefErrorTest, ADialogThatFailsTakesTheDefaultWhenThereIsOne) {
    struct BrokenDialog : tk::ErrorDialog {
        int show(const tk::ErrorDialogRequest&) override { throw std::runtime_error("no display"); }
        void tone(int, int) override {}
    } broken;
    tk::setErrorDialog(&broken);
    EXPECT_EQ(defError(sampleError(), sampleStack()), util::Value(false));
    EXPECT_EQ(log(), kSampleEntry);
}

TEST_F(DefErrorTest, AReadOnlyWorkingFolderStillShowsTheDialog) {
    if (::geteuid() == 0) GTEST_SKIP() << "cannot run as root: root writes into read-only folders";
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    useFolder(locked);
    EXPECT_EQ(defError(sampleError(), sampleStack()), util::Value(false));
    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_FALSE(fs::exists(locked / "QXERROR.LOG"));
    ::chmod(locked.c_str(), 0755);
}

TEST_F(DefErrorTest, PostedMessageHandlersThatThrowReachTheHandler) {
    auto alive = std::make_shared<int>(0);
    int after = 0, attempts = 0;
    tk::headless::postQueue().post(alive, [] { throw std::runtime_error("un manejador roto"); });
    tk::headless::postQueue().post(alive, [&] { ++after; });
    tk::headless::postQueue().post(alive, [&] {
        if (++attempts == 1) {
            Error e;
            e.genCode = 23;
            e.canRetry = true;
            throw ErrorException(e);
        }
    });
    dialog.answers = {tk::kErrorAnswerDefault, tk::kErrorAnswerRetry};
    EXPECT_EQ(tk::headless::postQueue().drain(), 3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(attempts, 2);
    ASSERT_EQ(dialog.shown.size(), 2u);
    // A C++ exception carries no stack: the message shows where the
    // handler boundary caught it.
    EXPECT_TRUE(contains(dialog.shown[0].message,
                         "Error Code:  un manejador roto\r\nSubsystem: std::runtime_error\r\nDescription: un manejador "
                         "roto\r\nCallStack: \r\nzaro::errors::defErrorFor (Line: "))
        << dialog.shown[0].message;
    EXPECT_TRUE(contains(dialog.shown[0].message, "zaro::tk::handleUnexpected (Line: ")) << dialog.shown[0].message;
    EXPECT_TRUE(contains(dialog.shown[1].message, "Error Code:  23 [ READ ERROR ]\r\nCallStack: \r\n"));
}

using DefErrorDeathTest = DefErrorTest;

TEST_F(DefErrorDeathTest, TheEndStoresEveryOpenTableAndExitsWithTheGeneralCode) {
    const fs::path table = folder / "datos.dbf";
    ASSERT_TRUE(dbf::DbServer::createTable(table, {{"NOMBRE", 'C', 10, 0}}));
    auto endWithPendingRecord = [&] {
        dbf::DbServer server(table);
        if (!server.append()) std::abort();
        server.fieldPut(util::Value("NOMBRE"), util::Value("pendiente"));
        Error e;
        e.genCode = 24;
        dialog.answers = {tk::kErrorAnswerEnd};
        (void)defError(e);
    };
    EXPECT_EXIT(endWithPendingRecord(), ::testing::ExitedWithCode(24), "");
    dbf::DbServer after(table);
    ASSERT_TRUE(after.isOpen());
    ASSERT_EQ(after.recCount(), 1);
    EXPECT_EQ(after.fieldGet(util::Value("NOMBRE")), util::Value("pendiente "));
    EXPECT_TRUE(after.close());

    // An error without a general code never ends as a success.
    EXPECT_EXIT((void)defError(Error{}), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(exitStatusOf(0), 1);
    EXPECT_EQ(exitStatusOf(256), 1);
    EXPECT_EQ(exitStatusOf(21), 21);
}

TEST_F(DefErrorDeathTest, AnErrorRaisedWhileLoggingShowsAPlainBoxAndEnds) {
    auto reenter = [&] {
        tk::headless::HeadlessToolkit toolkit;
        tk::setToolkit(&toolkit);
        setDefErrorSettings(DefErrorSettings{folder.path(), true, false, [] {
                                                 Error inner;
                                                 inner.genCode = 7;
                                                 inner.description = "error dentro del registro";
                                                 (void)inner.raise();
                                                 return sampleContext();
                                             }});
        (void)defError(sampleError());
    };
    EXPECT_EXIT(reenter(), ::testing::ExitedWithCode(7), "raised inside the error handler(.|\n)*error dentro del registro");
}

}  // namespace
}  // namespace zaro::errors
