#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace zaro::app {
namespace {

// The whole file, to write: what the holder takes and the command asks about.
struct flock wholeFileLock() {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return lock;
}

using Clock = std::chrono::steady_clock;

constexpr std::string_view kAnswer = "ok\n";
constexpr auto kRetry = std::chrono::milliseconds(10);
constexpr std::size_t kMaxHeaderBytes = 20;

// FNV-1a, 64 bits, from a given start: two starts give a 128-bit name.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

void appendHex(std::string& out, std::uint64_t value) {
    char digits[16];
    for (int i = 15; i >= 0; --i) {
        digits[i] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    }
    out.append(digits, 16);
}

struct Address {
    sockaddr_un addr{};
    socklen_t length = 0;
};

// The socket file's address; nullopt when its path is too long for one.
std::optional<Address> addressFor(const std::filesystem::path& file) {
    const std::string& path = file.native();
    Address a;
    if (path.empty() || path.size() >= sizeof a.addr.sun_path) return std::nullopt;
    a.addr.sun_family = AF_UNIX;
    std::memcpy(a.addr.sun_path, path.data(), path.size());
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return a;
}

int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until the deadline; false when the time ran out
// or the wait failed.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, millisecondsLeft(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

bool sendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Reads until `done` says the bytes are complete, the peer closes, the
// limit is passed or the time runs out; false in the last two cases.
bool receive(int fd, std::string& bytes, std::size_t limit, Clock::time_point deadline,
             const std::function<bool(const std::string&)>& done) {
    char buffer[4096];
    while (!done(bytes)) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
            if (bytes.size() > limit) return false;
        } else if (got == 0) {
            return done(bytes);
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd, POLLIN, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The payload's length from a request's first line; nullopt while the line
// is incomplete or when it is not a number within the limit.
struct Header {
    std::size_t headerBytes;
    std::size_t payloadBytes;
};
std::optional<Header> headerOf(const std::string& bytes) {
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string::npos || newline == 0 || newline > kMaxHeaderBytes) return std::nullopt;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + newline, length);
    if (error != std::errc() || end != bytes.data() + newline || length > SingleInstance::kMaxRequestBytes)
        return std::nullopt;
    return Header{newline + 1, length};
}

bool peerIs(int fd, uid_t user) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == user;
}

// One connection: its request, the arrival, the answer.
bool serveConnection(int fd, uid_t user, const std::function<void(const SingleInstance::Arguments&)>& arrived) {
    if (!peerIs(fd, user)) return false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(SingleInstance::kRequestTimeoutMs);
    std::string bytes;
    bool malformed = false;
    const bool complete = receive(fd, bytes, kMaxHeaderBytes + 1 + SingleInstance::kMaxRequestBytes, deadline,
                                  [&malformed](const std::string& b) {
                                      const auto header = headerOf(b);
                                      if (!header) {
                                          // A full first line that does not read is no request.
                                          malformed = b.find('\n') != std::string::npos || b.size() > kMaxHeaderBytes;
                                          return malformed;
                                      }
                                      return b.size() >= header->headerBytes + header->payloadBytes;
                                  });
    if (!complete || malformed) return false;
    const Header header = *headerOf(bytes);
    const auto arguments =
        SingleInstance::decodePayload(std::string_view(bytes).substr(header.headerBytes, header.payloadBytes));
    if (!arguments) return false;
    if (arrived) arrived(*arguments);
    return sendAll(fd, kAnswer, deadline);
}

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& sharedFolder, std::filesystem::path runtimeFolder,
                               uid_t user)
    : runtime_(std::move(runtimeFolder)), name_(nameFor(sharedFolder)), user_(user) {}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketFile().c_str());  // still under the lock: nobody else has bound it
    }
    listenFd_ = -1;
    if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
    lockFd_ = -1;
}

std::string SingleInstance::nameFor(const std::filesystem::path& sharedFolder) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(sharedFolder, ec);
    if (ec) canonical = sharedFolder;
    std::string key = canonical.lexically_normal().string();
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    std::string name;
    appendHex(name, fnv1a(key, 0xcbf29ce484222325ULL));
    appendHex(name, fnv1a(key, 0x84222325cbf29ce4ULL));
    return name;
}

std::string SingleInstance::encodeRequest(const Arguments& arguments) {
    std::string payload;
    for (const std::string& a : arguments) {
        payload += a;
        payload += '\0';
    }
    return std::to_string(payload.size()) + "\n" + payload;
}

std::optional<SingleInstance::Arguments> SingleInstance::decodePayload(std::string_view payload) {
    if (!payload.empty() && payload.back() != '\0') return std::nullopt;
    Arguments arguments;
    while (!payload.empty()) {
        const std::size_t end = payload.find('\0');
        arguments.emplace_back(payload.substr(0, end));
        payload.remove_prefix(end + 1);
    }
    return arguments;
}

SingleInstance::Claim SingleInstance::claim() {
    if (lockFd_ >= 0) return Claim::First;
    if (!makePrivateFolder(runtime_)) return Claim::Unguarded;
    const int fd = ::open(lockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return Claim::Unguarded;
    struct flock lock = wholeFileLock();
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EAGAIN || error == EACCES ? Claim::Running : Claim::Unguarded;
    }
    lockFd_ = fd;
    // For people who look: the holder's process number. Never read back.
    // Written over the old one, and the file cut only when that was longer:
    // one change of the file instead of two. The lock holds without it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    struct stat st {};
    if (::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size()) && ::fstat(fd, &st) == 0 &&
        st.st_size > static_cast<off_t>(pid.size()))
        (void)::ftruncate(fd, static_cast<off_t>(pid.size()));
    return Claim::First;
}

bool SingleInstance::heldElsewhere() const {
    const int fd = ::open(lockFile().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // no file: no holder
    struct flock lock = wholeFileLock();
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool SingleInstance::handOver(const Arguments& arguments, int timeoutMs) const {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::optional<Address> address = addressFor(socketFile());
    if (!address) return false;
    const std::string request = encodeRequest(arguments);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        // A local connect does not wait: it is made or refused at once.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address->addr), address->length) == 0) {
            // The folder is private, but the command line goes only to a
            // process of ours all the same.
            if (!peerIs(fd, user_)) {
                ::close(fd);
                return false;
            }
            std::string answer;
            const bool answered =
                sendAll(fd, request, deadline) &&
                receive(fd, answer, kAnswer.size(), deadline,
                        [](const std::string& b) { return b.find('\n') != std::string::npos; });
            ::close(fd);
            return answered && answer == kAnswer;
        }
        ::close(fd);
        // Refused or not there yet: the first process may still be starting.
        if (millisecondsLeft(deadline) == 0) return false;
        std::this_thread::sleep_for(kRetry);
    }
}

bool SingleInstance::listen() {
    if (lockFd_ < 0) return false;
    if (listenFd_ >= 0) return true;
    const std::optional<Address> address = addressFor(socketFile());
    if (!address) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A socket file left here is a dead holder's: the lock is ours.
    ::unlink(socketFile().c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address->addr), address->length) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    return true;
}

int SingleInstance::serve(const std::function<void(const Arguments&)>& arrived) {
    int served = 0;
    while (listenFd_ >= 0) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;  // one that went away: the next
            break;                                                  // nothing more waiting
        }
        if (serveConnection(fd, user_, arrived)) ++served;
        ::close(fd);
    }
    return served;
}

std::filesystem::path privateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::filesystem::path(runtime) / "calculadora";
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path home;
    if (cache != nullptr && cache[0] == '/') {
        home = cache;
    } else {
        const char* user = std::getenv("HOME");
        home = std::filesystem::path(user != nullptr ? user : "") / ".cache";
    }
    return home / "calculadora" / "run";
}

bool makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    // Ours but open to others (made by hand, or by an older program): closed.
    if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

}  // namespace zaro::app
