// One calculator per shared folder and user, in plain POSIX so that a
// second start can hand its command line over before any windowing library
// is loaded.
//
// The lock and the socket live in the user's private runtime folder
// (privateRuntimeFolder(), mode 0700), named after the shared folder:
// "<name>.lck" and "<name>.sock", where <name> is nameFor(shared folder).
// Nobody else can take the lock or the socket's name, and a second user or
// host that shares the folder runs a calculator of its own.
//
// The first process takes an open-file-description lock on "<name>.lck"
// and listens on "<name>.sock"; a later one finds the lock taken, connects,
// sends its arguments and waits for the answer before it leaves. The lock
// goes with the process that held it, and a socket file left by a process
// that died is replaced by the next holder of the lock: nothing a crash
// leaves behind blocks a start.
//
// A hand-over on the socket, both ways bytes:
//   request: the payload's length in decimal, "\n", then the payload, each
//            argument followed by a zero byte (arguments may hold any other
//            byte, new lines included);
//   answer:  "ok\n" once the first process has acted on it.
// Each side deals only with a process of its user (the peer's credentials):
// the first serves no other user, the second sends to no other user.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zaro::app {

class SingleInstance {
public:
    static constexpr int kAnswerTimeoutMs = 3000;  // a first process that is slower is taken as hung
    static constexpr int kRequestTimeoutMs = 1000;  // a second one that sends nothing in this time is dropped
    static constexpr std::size_t kMaxRequestBytes = 64 * 1024;

    enum class Claim {
        First,      // this process holds the lock
        Running,    // another process holds it
        Unguarded,  // the runtime folder or the lock file could not be made: nothing to guard with
    };

    using Arguments = std::vector<std::string>;

    // `sharedFolder`: the folder guarded; `runtimeFolder`: where the lock
    // and the socket live (made private when missing); `user`: the user
    // whose processes this one serves or hands over to.
    SingleInstance(const std::filesystem::path& sharedFolder, std::filesystem::path runtimeFolder,
                   uid_t user = ::getuid());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    [[nodiscard]] Claim claim();
    // Whether another process holds the lock, asked without taking it and
    // without making a folder or a file: the command's question before it
    // hands over or starts the window program, which then claims.
    [[nodiscard]] bool heldElsewhere() const;
    // Gives up a lock taken by claim() (and the socket, if listening).
    void release();
    // Running: gives `arguments` to the first process; true once it answered.
    // The first process may still be starting, so a refused connection is
    // tried again until the time is up.
    [[nodiscard]] bool handOver(const Arguments& arguments, int timeoutMs = kAnswerTimeoutMs) const;

    // First: opens the socket; false when it could not be opened.
    [[nodiscard]] bool listen();
    // The listening socket (-1 before listen): readable when a hand-over waits.
    int socket() const { return listenFd_; }
    // Serves every hand-over waiting on the socket: `arrived` runs for each,
    // before its answer goes back. Returns how many were served.
    int serve(const std::function<void(const Arguments&)>& arrived);

    // The name of a shared folder's lock and socket: the same for every
    // spelling of the folder.
    static std::string nameFor(const std::filesystem::path& sharedFolder);
    std::filesystem::path lockFile() const { return runtime_ / (name_ + ".lck"); }
    std::filesystem::path socketFile() const { return runtime_ / (name_ + ".sock"); }

    // The request's bytes for `arguments`, and the arguments of a complete
    // payload (nullopt for one that does not end with a zero byte).
    static std::string encodeRequest(const Arguments& arguments);
    static std::optional<Arguments> decodePayload(std::string_view payload);

private:
    std::filesystem::path runtime_;
    std::string name_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    uid_t user_;
};

// The user's private folder for the guard: "calculadora" under
// $XDG_RUNTIME_DIR when it names an absolute folder, else "calculadora/run"
// under the user's cache ($XDG_CACHE_HOME when absolute, else ~/.cache).
std::filesystem::path privateRuntimeFolder();

// Makes `folder` (and any missing parent) and leaves it a folder of this
// user with mode 0700; false when that cannot be had (it is not a folder,
// or it belongs to someone else).
[[nodiscard]] bool makePrivateFolder(const std::filesystem::path& folder);

}  // namespace zaro::app
