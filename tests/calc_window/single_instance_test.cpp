// One calculator per shared folder on real widgets: a hand-over that brings
// the first window to the front beside the target it names, and real
// second starts of the command `calculadora`.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "app/second_starts.h"
#include "app/single_instance.h"
#include "toolkit/qt/qt_program.h"
#include "window_fixture.h"

namespace zaro::window::testing {
namespace {

using app::SingleInstance;

// A screen tall enough for the window to go beside its target.
class TallScreen : public tk::qt::QtToolkit {
public:
    int systemMetric(int index) const override {
        if (index == tk::SM_CXSCREEN) return 1024;
        if (index == tk::SM_CYSCREEN) return 768;
        return QtToolkit::systemMetric(index);
    }
};

// True when a first process listens on `instance`'s socket; only connects.
bool listening(const SingleInstance& instance) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = instance.socketFile().string();
    std::memcpy(addr.sun_path, path.data(), std::min(path.size(), sizeof addr.sun_path - 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return connected;
}

TEST_F(CalculatorWindow, HandOverBringsTheWindowToTheFrontBesideTheNamedTarget) {
    toolkit_ = std::make_unique<TallScreen>();
    tk::setToolkit(toolkit_.get());
    start();
    QWidget* window = dialog().widget();
    const tk::RECT before = dialog().windowRect();

    // Served as the program serves it: on the socket's notifier.
    SingleInstance first(comun(), runtime());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    ASSERT_TRUE(first.listen());
    QSocketNotifier notifier(first.socket(), QSocketNotifier::Read);
    SingleInstance::Arguments received;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        (void)first.serve([&](const SingleInstance::Arguments& given) {
            received = given;
            calculadora_->takeCommandLine(given);
            tk::qt::bringToFront(window);
        });
    });
    window->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMinimized());

    const SingleInstance::Arguments arguments{"calculadora", "--destino=300,700,120,20",
                                              "--texto=1.234,5 a\xC3\xB1o"};
    SingleInstance second(comun() / "." / "", runtime());  // the same folder, spelt otherwise
    ASSERT_EQ(second.claim(), SingleInstance::Claim::Running);
    std::atomic<bool> delivered{false}, done{false};
    std::thread hand([&] {
        delivered = second.handOver(arguments);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    hand.join();
    EXPECT_TRUE(delivered.load());
    EXPECT_EQ(received, arguments);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    // Above the field (700 is more than the window's height), at its left.
    const tk::RECT placed = dialog().windowRect();
    EXPECT_EQ(placed.left, 300);
    EXPECT_EQ(placed.top, 700 - before.height());
    EXPECT_EQ(placed.width(), before.width());
    EXPECT_EQ(placed.height(), before.height());
    EXPECT_EQ(text(id::kEntrada), "1.234,5 a\xF1o");

    // A later start without a target leaves the window where it is.
    std::thread again([&] { delivered = second.handOver({"calculadora"}); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000));
    again.join();
    EXPECT_TRUE(delivered.load());
    EXPECT_EQ(dialog().windowRect(), placed);
}

TEST_F(CalculatorWindow, TargetOnTheFirstCommandLineIsTakenAtTheFirstPaint) {
    toolkit_ = std::make_unique<TallScreen>();
    tk::setToolkit(toolkit_.get());
    calculadora_ = app::start();  // shown, not painted yet
    calculadora_->takeCommandLine({"calculadora", "--texto=42", "--destino=980,100,40,20"});
    const tk::RECT size = dialog().windowRect();
    QWidget* w = dialog().widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(id::kEntrada) == "42"; }, 2000));
    // No room above the field: below it, kept inside the screen's width.
    EXPECT_EQ(dialog().windowRect(), (tk::RECT{1024 - size.width(), 120, 1024, 120 + size.height()}));
}

// A second start while a message holds the start (before the window
// exists) is answered at once, and its command line reaches the window once
// it opens.
TEST_F(CalculatorWindow, SecondStartDuringAStartUpMessageIsAnsweredAndTakenLater) {
    toolkit_ = std::make_unique<TallScreen>();
    tk::setToolkit(toolkit_.get());
    SingleInstance first(comun(), runtime());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    ASSERT_TRUE(first.listen());
    app::SecondStarts secondStarts(first);
    int broughtForward = 0;
    const std::unique_ptr<QObject> watch(tk::qt::watchReadable(first.socket(), [&] {
        secondStarts.serve([&](tk::Dialog* window) {
            EXPECT_EQ(window, nullptr) << "no window yet";
            ++broughtForward;
            // The start goes on once its message is answered.
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
    }));

    std::atomic<bool> delivered{false}, done{false};
    std::thread second([&] {
        delivered = SingleInstance(comun(), runtime()).handOver({"calculadora", "--destino=300,700,120,20", "--texto=77"});
        done = true;
    });
    // A start-up message, as the start shows one, while the second start waits.
    (void)tk::toolkit().messageBox("Calculadora ZARO", "Un aviso al empezar", tk::MB_OK);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    second.join();
    EXPECT_TRUE(delivered.load()) << "answered while the message was up";
    EXPECT_EQ(broughtForward, 1);

    start();
    secondStarts.open(calculadora_.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(id::kEntrada) == "77"; }, 2000));
    EXPECT_EQ(dialog().windowRect().left, 300);
    secondStarts.open(nullptr);
}

// Real processes: a first calculator, then the command again on the same folder.
TEST_F(CalculatorWindow, SecondCommandLeavesWithStatusZeroAndCalcuDatWhole) {
    const std::string tape = "-1\r\n0\r\n\r\n\r\n\r\n\r\n\r\n+\xB7" "12\xB7" "12";
    std::filesystem::create_directories(comun());
    writeFile(comun() / "Calcu.dat", tape);
    const QString program = QStringLiteral(CALCULADORA_BINARY);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((root_ / "xdg").string()));
    const SingleInstance guard(comun(), root_ / "xdg" / "calculadora");
    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(QString::fromStdString((root_ / "Bin").string()));
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // Started once its socket answers. The wait only connects: a probe that
    // took the lock itself could meet the starting program's own claim.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listening(guard); }, 10000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(first.workingDirectory());
    second.start(program, {"--destino=10,10,50,20"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the first window stays";
    EXPECT_EQ(readFile(comun() / "Calcu.dat"), tape);

    first.kill();  // dies holding the lock and the socket
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_FALSE(listening(guard));
    SingleInstance next(comun(), root_ / "xdg" / "calculadora");
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
}

}  // namespace
}  // namespace zaro::window::testing
