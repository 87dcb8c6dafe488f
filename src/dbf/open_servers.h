// The engine's process-wide state beside its servers: the servers that hold a
// table open, so that an ending program can store and close every one, and
// the network-error flag that an opening refused by another holder leaves set.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace zaro::dbf {

class DbServer;
struct DbError;

// A server enters when its table opens and leaves when it closes.
void registerOpenServer(DbServer* server);
void unregisterOpenServer(DbServer* server);
std::size_t openServerCount();
// Stores and closes every open table, newest first; answers how many closed
// without a failed write.
std::size_t closeAllServers();

// Set by the error handler when an opening fails with a sharing or lock
// violation that may be answered quietly; cleared by every new opening.
bool netErr();
void setNetErr(bool value);

// What the program answers to an opening that failed: let it fail (the
// caller reads lastError()), or try the same opening again.
enum class OpenFailureAnswer { kFail, kRetry };
// The program's error handler for failed openings, set at start-up; the
// engine itself shows nothing. Without one every failed opening fails.
using OpenFailureHandler = std::function<OpenFailureAnswer(const DbError& error, std::string_view driver)>;
void setOpenFailureHandler(OpenFailureHandler handler);
bool hasOpenFailureHandler();
[[nodiscard]] OpenFailureAnswer reportOpenFailure(const DbError& error, std::string_view driver);

}  // namespace zaro::dbf
