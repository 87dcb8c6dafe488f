// One calculator per shared folder: the lock, the hand-over to the first
// process, and real second starts of the program.
#include <QLocalSocket>
#include <QProcess>
#include <atomic>
#include <thread>

#include "toolkit/qt/qt_single_instance.h"
#include "window_fixture.h"

namespace zaro::window::testing {
namespace {

using tk::qt::SingleInstance;

TEST_F(CalculatorWindow, SecondClaimHandsOverAndTheFirstWindowComesToTheFront) {
    start();
    SingleInstance first(comun());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    QStringList received;
    QWidget* window = dialog().widget();
    ASSERT_TRUE(first.listen([&](const QStringList& arguments) {
        received = arguments;
        tk::qt::bringToFront(window);
    }));
    window->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMinimized());

    SingleInstance second(comun() / "." / "");  // the same folder, spelt otherwise
    ASSERT_EQ(second.claim(), SingleInstance::Claim::Running);
    std::atomic<bool> delivered{false}, done{false};
    std::thread hand([&] {
        delivered = second.handOver({"calculadora", "--campo", "año"});
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    hand.join();
    EXPECT_TRUE(delivered.load());
    EXPECT_EQ(received, (QStringList{"calculadora", "--campo", QString::fromUtf8("año")}));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(CalculatorWindow, LockOfADeadProcessOrWithGarbageDoesNotBlock) {
    std::filesystem::create_directories(comun());
    writeFile(comun() / SingleInstance::kLockFileName, "\x01\xFFgarbage 99999999\n");
    {
        SingleInstance a(comun());
        EXPECT_EQ(a.claim(), SingleInstance::Claim::First);
        SingleInstance b(comun());
        EXPECT_EQ(b.claim(), SingleInstance::Claim::Running);
        EXPECT_FALSE(b.handOver({"calculadora"}, 200)) << "a holder that does not listen never answers";
    }
    SingleInstance c(comun());
    EXPECT_EQ(c.claim(), SingleInstance::Claim::First) << "the lock went with its holder";
}

// Real processes: a first calculator, then a second start on the same folder.
TEST_F(CalculatorWindow, SecondProgramLeavesWithStatusZeroAndCalcuDatWhole) {
    const std::string tape = "-1\r\n0\r\n\r\n\r\n\r\n\r\n\r\n+\xB7" "12\xB7" "12";
    std::filesystem::create_directories(comun());
    writeFile(comun() / "Calcu.dat", tape);
    const QString program = QStringLiteral(CALCULADORA_BINARY);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(QString::fromStdString((root_ / "Bin").string()));
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // Started once its socket answers. The wait only connects: a probe that
    // took the lock itself could meet the starting program's own claim.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(SingleInstance::serverNameFor(comun()));
            return probe.waitForConnected(100);
        },
        10000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(first.workingDirectory());
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the first window stays";
    EXPECT_EQ(readFile(comun() / "Calcu.dat"), tape);

    first.kill();  // dies holding the lock
    ASSERT_TRUE(first.waitForFinished(5000));
    SingleInstance next(comun());
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
}

}  // namespace
}  // namespace zaro::window::testing
