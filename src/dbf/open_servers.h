// The engine's process-wide state beside its servers: the servers that hold a
// table open, so that an ending program can store and close every one, and
// the network-error flag that an opening refused by another holder leaves set.
#pragma once

#include <cstddef>

namespace zaro::dbf {

class DbServer;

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

}  // namespace zaro::dbf
