// The one-calculator-per-folder guard without Qt: the lock, the hand-over
// through the socket, and what the first process does with requests that do
// not read.
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace zaro::app {
namespace {

// Serves `first` until `done`, recording what arrived.
void serveUntil(SingleInstance& first, const std::atomic<bool>& done, std::vector<SingleInstance::Arguments>& seen) {
    while (!done) {
        pollfd p{first.socket(), POLLIN, 0};
        if (::poll(&p, 1, 20) > 0)
            (void)first.serve([&](const SingleInstance::Arguments& a) { seen.push_back(a); });
    }
}

sockaddr_un addressOf(const std::filesystem::path& file) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, file.c_str(), std::min(file.native().size(), sizeof addr.sun_path - 1));
    return addr;
}

// A client that writes `bytes` raw to `first`'s socket and returns what it was answered.
std::string rawRequest(const SingleInstance& first, const std::string& bytes, bool closeAfterWrite) {
    const sockaddr_un addr = addressOf(first.socketFile());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return "<no connection>";
    }
    if (!bytes.empty()) (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (closeAfterWrite) ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[64];
    ssize_t got;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return answer;
}

// A shared folder and a user's runtime folder beside it.
struct Folders {
    testsupport::TempFolder root;
    std::filesystem::path shared = root / "Comun";
    std::filesystem::path runtime = root / "run";
};

TEST(SingleInstance, SecondStartHandsItsArgumentsToTheFirst) {
    Folders folder;
    SingleInstance first(folder.shared, folder.runtime);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    ASSERT_TRUE(first.listen());

    std::atomic<bool> done{false};
    std::vector<SingleInstance::Arguments> seen;
    std::thread server([&] { serveUntil(first, done, seen); });
    SingleInstance second(folder.shared / "." / "", folder.runtime);  // the same folder, spelt otherwise
    EXPECT_EQ(second.claim(), SingleInstance::Claim::Running);
    // Any byte but the zero one: new lines, separators, UTF-8, empty arguments.
    const SingleInstance::Arguments arguments{"calculadora", "--texto=a\nb\x1F" "c", "a\xC3\xB1o", "", std::string(5000, 'x')};
    EXPECT_TRUE(second.handOver(arguments));
    EXPECT_TRUE(second.handOver({"calculadora"}));
    done = true;
    server.join();
    EXPECT_EQ(seen, (std::vector<SingleInstance::Arguments>{arguments, {"calculadora"}}));
}

TEST(SingleInstance, NeitherSideDealsWithAProcessOfAnotherUser) {
    Folders folder;
    const uid_t someoneElse = ::getuid() + 1;
    std::atomic<bool> done{false};
    std::vector<SingleInstance::Arguments> seen;
    {
        // The socket is held by a process that is not of the second's user.
        SingleInstance first(folder.shared, folder.runtime);
        ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
        ASSERT_TRUE(first.listen());
        std::thread server([&] { serveUntil(first, done, seen); });
        SingleInstance second(folder.shared, folder.runtime, someoneElse);
        EXPECT_EQ(second.claim(), SingleInstance::Claim::Running);
        EXPECT_FALSE(second.handOver({"calculadora", "--texto=secreto"}, 300));
        done = true;
        server.join();
        EXPECT_TRUE(seen.empty()) << "nothing was sent to it";
    }
    // The first serves only its own user's processes.
    SingleInstance first(folder.shared, folder.runtime, someoneElse);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    ASSERT_TRUE(first.listen());
    done = false;
    std::thread server([&] { serveUntil(first, done, seen); });
    SingleInstance second(folder.shared, folder.runtime);
    EXPECT_FALSE(second.handOver({"calculadora"}, 300));
    done = true;
    server.join();
    EXPECT_TRUE(seen.empty());
}

TEST(SingleInstance, LockOfADeadProcessOrWithGarbageDoesNotBlock) {
    Folders folder;
    const std::string name = SingleInstance::nameFor(folder.shared);
    std::filesystem::create_directories(folder.runtime);
    std::ofstream(folder.runtime / (name + ".lck"), std::ios::binary) << "\x01\xFFgarbage 99999999\n";
    // The socket file a holder that died left behind.
    {
        const sockaddr_un addr = addressOf(folder.runtime / (name + ".sock"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    {
        SingleInstance a(folder.shared, folder.runtime);
        EXPECT_EQ(a.claim(), SingleInstance::Claim::First);
        SingleInstance b(folder.shared, folder.runtime);
        EXPECT_EQ(b.claim(), SingleInstance::Claim::Running);
        EXPECT_FALSE(b.handOver({"calculadora"}, 200)) << "a holder that does not listen never answers";
        EXPECT_TRUE(a.listen()) << "in place of the dead holder's socket";
    }
    EXPECT_FALSE(std::filesystem::exists(folder.runtime / (name + ".sock"))) << "a holder leaves no socket file";
    SingleInstance c(folder.shared, folder.runtime);
    EXPECT_EQ(c.claim(), SingleInstance::Claim::First) << "the lock went with its holder";
    c.release();
    SingleInstance d(folder.shared, folder.runtime);
    EXPECT_EQ(d.claim(), SingleInstance::Claim::First) << "and with release()";
}

TEST(SingleInstance, HeldElsewhereOnlyAsksAndTheNoteIsTheHoldersNumber) {
    Folders folder;
    SingleInstance asker(folder.shared, folder.runtime);
    EXPECT_FALSE(asker.heldElsewhere());
    EXPECT_FALSE(std::filesystem::exists(folder.runtime)) << "asking makes neither the folder nor the file";

    std::filesystem::create_directories(folder.runtime);
    std::ofstream(asker.lockFile(), std::ios::binary) << "a note much longer than a number\n";
    EXPECT_FALSE(asker.heldElsewhere()) << "a file nobody holds";
    {
        SingleInstance holder(folder.shared, folder.runtime);
        ASSERT_EQ(holder.claim(), SingleInstance::Claim::First);
        EXPECT_TRUE(asker.heldElsewhere());
        std::ifstream note(holder.lockFile(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(note)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, std::to_string(::getpid()) + "\n") << "the old, longer note is cut";
        EXPECT_EQ(asker.claim(), SingleInstance::Claim::Running) << "asking took nothing";
    }
    EXPECT_FALSE(asker.heldElsewhere()) << "the lock went with its holder";
}

// Whoever can read the shared folder could once hold the guard's lock there
// and keep every later start waiting. The guard lives in each user's
// private folder: a second user or host sharing the folder runs a
// calculator of its own, and nothing in the shared folder stands in the way.
TEST(SingleInstance, AnotherUserOfTheSharedFolderNeitherBlocksNorIsBlocked) {
    Folders folder;
    std::filesystem::create_directories(folder.shared);
    // A lock held on a file of the shared folder by another process.
    const int foreign = ::open((folder.shared / "Calcu.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(foreign, 0);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(foreign, F_OFD_SETLK, &lock), 0);

    SingleInstance ours(folder.shared, folder.runtime);
    SingleInstance theirs(folder.shared, folder.root / "other-user-run");
    EXPECT_EQ(ours.claim(), SingleInstance::Claim::First);
    EXPECT_EQ(theirs.claim(), SingleInstance::Claim::First);
    ASSERT_TRUE(ours.listen());
    ASSERT_TRUE(theirs.listen());
    // Each user's second start reaches that user's own calculator.
    std::atomic<bool> done{false};
    std::vector<SingleInstance::Arguments> seenOurs, seenTheirs;
    std::thread a([&] { serveUntil(ours, done, seenOurs); });
    std::thread b([&] { serveUntil(theirs, done, seenTheirs); });
    EXPECT_TRUE(SingleInstance(folder.shared, folder.runtime).handOver({"nuestro"}));
    EXPECT_TRUE(SingleInstance(folder.shared, folder.root / "other-user-run").handOver({"suyo"}));
    done = true;
    a.join();
    b.join();
    ::close(foreign);
    EXPECT_EQ(seenOurs, (std::vector<SingleInstance::Arguments>{{"nuestro"}}));
    EXPECT_EQ(seenTheirs, (std::vector<SingleInstance::Arguments>{{"suyo"}}));
    std::vector<std::string> shared;
    for (const auto& entry : std::filesystem::directory_iterator(folder.shared))
        shared.push_back(entry.path().filename().string());
    EXPECT_EQ(shared, std::vector<std::string>{"Calcu.lck"}) << "the guard writes nothing in the shared folder";
}

// Sets an environment variable for the scope, or unsets it with null.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

TEST(SingleInstance, TheRuntimeFolderIsTheUsersAndPrivate) {
    testsupport::TempFolder root;
    {
        const ScopedVariable runtime("XDG_RUNTIME_DIR", (root.path() / "xdg").c_str());
        EXPECT_EQ(privateRuntimeFolder(), root.path() / "xdg" / "calculadora");
    }
    {
        // Without a runtime folder: a folder of the user's cache.
        const ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
        const ScopedVariable home("HOME", root.path().c_str());
        {
            const ScopedVariable cache("XDG_CACHE_HOME", nullptr);
            EXPECT_EQ(privateRuntimeFolder(), root.path() / ".cache" / "calculadora" / "run");
        }
        const ScopedVariable cache("XDG_CACHE_HOME", (root.path() / "cache").c_str());
        EXPECT_EQ(privateRuntimeFolder(), root.path() / "cache" / "calculadora" / "run");

        const mode_t previous = ::umask(0);  // whatever the umask, the folder is the user's alone
        SingleInstance instance(root.path() / "Comun", privateRuntimeFolder());
        EXPECT_EQ(instance.claim(), SingleInstance::Claim::First);
        ::umask(previous);
        EXPECT_EQ(modeOf(root.path() / "cache" / "calculadora" / "run"), 0700u);
    }
    // One left open to others is closed; a file in its place guards nothing.
    const std::filesystem::path open = root.path() / "open";
    std::filesystem::create_directories(open);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    EXPECT_TRUE(makePrivateFolder(open));
    EXPECT_EQ(modeOf(open), 0700u);
    const std::filesystem::path file = root.path() / "file";
    std::ofstream(file) << "x";
    EXPECT_FALSE(makePrivateFolder(file));
    SingleInstance unguarded(root.path() / "Comun", file);
    EXPECT_EQ(unguarded.claim(), SingleInstance::Claim::Unguarded);
    const std::filesystem::path link = root.path() / "link";
    std::filesystem::create_directory_symlink(open, link);
    EXPECT_FALSE(makePrivateFolder(link)) << "a link could lead anywhere";
}

TEST(SingleInstance, RequestsThatDoNotReadAreDroppedUnanswered) {
    Folders folder;
    SingleInstance first(folder.shared, folder.runtime);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    ASSERT_TRUE(first.listen());
    std::atomic<bool> done{false};
    std::vector<SingleInstance::Arguments> seen;
    std::thread server([&] { serveUntil(first, done, seen); });

    const std::string tooLong = std::to_string(SingleInstance::kMaxRequestBytes + 1) + "\n";
    const struct {
        const char* what;
        std::string bytes;
        bool close;
    } cases[] = {
        {"a length that is no number", "zz\nabc\0", true},
        {"a length over the limit", tooLong + std::string(10, 'a'), true},
        {"a payload without its closing zero byte", std::string("3\nabc"), true},
        {"fewer bytes than the length, then the end", std::string("9\nab\0", 5), true},
        {"a first line that never ends", std::string(40, '7'), true},
        {"nothing at all, the connection kept open", "", false},  // dropped after the request time-out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rawRequest(first, c.bytes, c.close), "");
    }
    // A well-formed one is served after them.
    EXPECT_EQ(rawRequest(first, SingleInstance::encodeRequest({"uno", "dos"}), true), "ok\n");
    done = true;
    server.join();
    EXPECT_EQ(seen, (std::vector<SingleInstance::Arguments>{{"uno", "dos"}}));
}

}  // namespace
}  // namespace zaro::app
