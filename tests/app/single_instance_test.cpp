// The one-calculator-per-folder guard without Qt: the lock, the hand-over
// through the socket, and what the first process does with requests that do
// not read.
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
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

// A client that writes `bytes` raw and returns what it was answered.
std::string rawRequest(const std::filesystem::path& folder, const std::string& bytes, bool closeAfterWrite) {
    const std::string name = SingleInstance::socketNameFor(folder);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr),
                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) != 0) {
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

TEST(SingleInstance, SecondStartHandsItsArgumentsToTheFirst) {
    testsupport::TempFolder folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    ASSERT_TRUE(first.listen());

    std::atomic<bool> done{false};
    std::vector<SingleInstance::Arguments> seen;
    std::thread server([&] { serveUntil(first, done, seen); });
    SingleInstance second(folder.path() / "." / "");  // the same folder, spelt otherwise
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
    testsupport::TempFolder folder;
    const uid_t someoneElse = ::getuid() + 1;
    std::atomic<bool> done{false};
    std::vector<SingleInstance::Arguments> seen;
    {
        // The socket is held by a process that is not of the second's user.
        SingleInstance first(folder.path());
        ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
        ASSERT_TRUE(first.listen());
        std::thread server([&] { serveUntil(first, done, seen); });
        SingleInstance second(folder.path(), someoneElse);
        EXPECT_EQ(second.claim(), SingleInstance::Claim::Running);
        EXPECT_FALSE(second.handOver({"calculadora", "--texto=secreto"}, 300));
        done = true;
        server.join();
        EXPECT_TRUE(seen.empty()) << "nothing was sent to it";
    }
    // The first serves only its own user's processes.
    SingleInstance first(folder.path(), someoneElse);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    ASSERT_TRUE(first.listen());
    done = false;
    std::thread server([&] { serveUntil(first, done, seen); });
    SingleInstance second(folder.path());
    EXPECT_FALSE(second.handOver({"calculadora"}, 300));
    done = true;
    server.join();
    EXPECT_TRUE(seen.empty());
}

TEST(SingleInstance, LockOfADeadProcessOrWithGarbageDoesNotBlock) {
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder.path());
    std::ofstream(folder.path() / SingleInstance::kLockFileName, std::ios::binary) << "\x01\xFFgarbage 99999999\n";
    {
        SingleInstance a(folder.path());
        EXPECT_EQ(a.claim(), SingleInstance::Claim::First);
        SingleInstance b(folder.path());
        EXPECT_EQ(b.claim(), SingleInstance::Claim::Running);
        EXPECT_FALSE(b.handOver({"calculadora"}, 200)) << "a holder that does not listen never answers";
    }
    SingleInstance c(folder.path());
    EXPECT_EQ(c.claim(), SingleInstance::Claim::First) << "the lock went with its holder";
    c.release();
    SingleInstance d(folder.path());
    EXPECT_EQ(d.claim(), SingleInstance::Claim::First) << "and with release()";
}

TEST(SingleInstance, HeldElsewhereOnlyAsksAndTheNoteIsTheHoldersNumber) {
    testsupport::TempFolder folder;
    const std::filesystem::path shared = folder.path() / "Comun";
    SingleInstance asker(shared);
    EXPECT_FALSE(asker.heldElsewhere());
    EXPECT_FALSE(std::filesystem::exists(shared)) << "asking makes neither the folder nor the file";

    std::filesystem::create_directories(shared);
    std::ofstream(shared / SingleInstance::kLockFileName, std::ios::binary) << "a note much longer than a number\n";
    EXPECT_FALSE(asker.heldElsewhere()) << "a file nobody holds";
    {
        SingleInstance holder(shared);
        ASSERT_EQ(holder.claim(), SingleInstance::Claim::First);
        EXPECT_TRUE(asker.heldElsewhere());
        std::ifstream note(shared / SingleInstance::kLockFileName, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(note)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, std::to_string(::getpid()) + "\n") << "the old, longer note is cut";
        EXPECT_EQ(asker.claim(), SingleInstance::Claim::Running) << "asking took nothing";
    }
    EXPECT_FALSE(asker.heldElsewhere()) << "the lock went with its holder";
}

TEST(SingleInstance, RequestsThatDoNotReadAreDroppedUnanswered) {
    testsupport::TempFolder folder;
    SingleInstance first(folder.path());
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
        EXPECT_EQ(rawRequest(folder.path(), c.bytes, c.close), "");
    }
    // A well-formed one is served after them.
    EXPECT_EQ(rawRequest(folder.path(), SingleInstance::encodeRequest({"uno", "dos"}), true), "ok\n");
    done = true;
    server.join();
    EXPECT_EQ(seen, (std::vector<SingleInstance::Arguments>{{"uno", "dos"}}));
}

}  // namespace
}  // namespace zaro::app
