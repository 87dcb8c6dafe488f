// One calculator per shared folder. The first process takes a lock on a file
// in the folder and listens on a local socket named after the folder; a
// later one finds the lock taken, hands its command line over the socket and
// waits for the first's answer before it leaves. The lock is the kernel's
// (an open-file-description lock), so it goes with the process that held it:
// a process that died leaves no lock behind, whatever the file holds.
#pragma once

#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>

class QLocalServer;
class QWidget;

namespace zaro::tk::qt {

class SingleInstance {
public:
    static constexpr const char* kLockFileName = "Calcu.lck";
    static constexpr int kAnswerTimeoutMs = 3000;  // a first process that is slower is taken as hung

    enum class Claim {
        First,      // this process holds the lock
        Running,    // another process holds it
        Unguarded,  // the lock file could not be made: nothing to guard with
    };

    explicit SingleInstance(std::filesystem::path folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    [[nodiscard]] Claim claim();
    // Running: gives `arguments` to the first process; true once it answered.
    [[nodiscard]] bool handOver(const QStringList& arguments, int timeoutMs = kAnswerTimeoutMs);
    // First: serves hand-overs from now on; `arrived` runs for each on the
    // GUI thread, before the answer goes back. False when the socket could
    // not be opened.
    [[nodiscard]] bool listen(std::function<void(const QStringList&)> arrived);

    // The socket's name for a folder: the same for every spelling of it.
    static QString serverNameFor(const std::filesystem::path& folder);

private:
    std::filesystem::path folder_;
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const QStringList&)> arrived_;
};

// Shown, no longer minimised, raised and active.
void bringToFront(QWidget* window);

}  // namespace zaro::tk::qt
