#include "dbf/open_servers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "dbf/db_server.h"

namespace zaro::dbf {
namespace {

std::vector<DbServer*>& openServers() {
    static std::vector<DbServer*> servers;
    return servers;
}

bool gNetErr = false;

OpenFailureHandler& openFailureHandler() {
    static OpenFailureHandler handler;
    return handler;
}

}  // namespace

void registerOpenServer(DbServer* server) {
    auto& servers = openServers();
    if (std::find(servers.begin(), servers.end(), server) == servers.end()) servers.push_back(server);
}

void unregisterOpenServer(DbServer* server) { std::erase(openServers(), server); }

std::size_t openServerCount() { return openServers().size(); }

std::size_t closeAllServers() {
    std::size_t closed = 0;
    // close() unregisters the server, so take them one at a time from the end.
    while (!openServers().empty()) {
        DbServer* server = openServers().back();
        if (server->close()) ++closed;
        unregisterOpenServer(server);  // a server whose close failed still leaves
    }
    return closed;
}

bool netErr() { return gNetErr; }
void setNetErr(bool value) { gNetErr = value; }

void setOpenFailureHandler(OpenFailureHandler handler) { openFailureHandler() = std::move(handler); }
bool hasOpenFailureHandler() { return static_cast<bool>(openFailureHandler()); }

OpenFailureAnswer reportOpenFailure(const DbError& error, std::string_view driver) {
    const OpenFailureHandler& handler = openFailureHandler();
    return handler ? handler(error, driver) : OpenFailureAnswer::kFail;
}

}  // namespace zaro::dbf
