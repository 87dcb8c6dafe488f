#include "toolkit/qt/qt_single_instance.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>
#include <cerrno>
#include <string>

namespace zaro::tk::qt {
namespace {

constexpr char kArgumentSeparator = '\x1f';
constexpr QByteArrayView kAnswer = "ok\n";
constexpr int kRetryMs = 25;

}  // namespace

SingleInstance::SingleInstance(std::filesystem::path folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    server_.reset();
    if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

QString SingleInstance::serverNameFor(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
    if (ec) canonical = folder;
    const QByteArray key = QByteArray::fromStdString(canonical.lexically_normal().string() + "|" +
                                                     std::to_string(::getuid()));
    return "calculadora-" + QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
}

SingleInstance::Claim SingleInstance::claim() {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path lockPath = folder_ / kLockFileName;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Claim::Unguarded;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EAGAIN || error == EACCES ? Claim::Running : Claim::Unguarded;
    }
    lockFd_ = fd;
    // For people who look: the holder's process number. Never read back.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds without the note.
    }
    return Claim::First;
}

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const QString name = serverNameFor(folder_);
    QByteArray message = arguments.join(QChar(kArgumentSeparator)).toUtf8();
    message += '\n';
    // The first process may still be starting: its socket comes after its lock.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            QThread::msleep(kRetryMs);
            continue;
        }
        socket.write(message);
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
        QByteArray answer;
        while (!answer.contains('\n') && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            answer += socket.readAll();
        return answer == kAnswer;
    }
    return false;
}

bool SingleInstance::listen(std::function<void(const QStringList&)> arrived) {
    if (lockFd_ < 0) return false;
    arrived_ = std::move(arrived);
    const QString name = serverNameFor(folder_);
    QLocalServer::removeServer(name);  // a socket left by a process that died: the lock says it is ours
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) return;
                const QString line = QString::fromUtf8(socket->readLine()).chopped(1);
                if (arrived_) arrived_(line.split(QChar(kArgumentSeparator)));
                socket->write(kAnswer.data(), kAnswer.size());
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

void bringToFront(QWidget* window) {
    if (!window) return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace zaro::tk::qt
